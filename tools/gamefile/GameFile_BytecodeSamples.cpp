/*
 * Splices one value into fixed assembler text and returns it as a string, ready for Assemble.
 */
#include "gamefile/GameFile_BytecodeSamples.h"

namespace gamefile {

std::string SampleSumLoop(int32_t n) {
    // n = 3 gives 1 + 2 + 3 = 6; n below 1 fails the first comparison, so the result is 0.
    return R"(
        push.e 0
        conv.i.v
        pop.v.v local.sum
        push.e 1
        conv.i.v
        pop.v.v local.i
    loop:
        push.l.v i
        push.i )" +
           std::to_string(n) + R"(
        set.i.v le
        bf done
        push.l.v sum
        push.l.v i
        add.v.v
        pop.v.v local.sum
        push.l.v i
        push.e 1
        add.i.v
        pop.v.v local.i
        b loop
    done:
        push.l.v sum
        ret.v
    )";
}

std::string SampleFibScript(const std::string& script) {
    // The 1 after each spliced name is the argument count; the spaces around the name keep the
    // operands apart.
    return R"(
        push.v builtin.argument0
        push.e 2
        set.i.v lt
        bf recurse
        push.v builtin.argument0
        ret.v
    recurse:
        push.v builtin.argument0
        push.e 1
        sub.i.v
        call.i )" +
           script + R"( 1
        push.v builtin.argument0
        push.e 2
        sub.i.v
        call.i )" +
           script + R"( 1
        add.v.v
        ret.v
    )";
}

} // namespace gamefile
