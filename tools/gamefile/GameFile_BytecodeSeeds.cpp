// Writes the seed corpus of the interpreter's fuzz target (fuzz/vm_exec.cpp): small programs
// that reach loops, script calls (script 0 is the program itself), built-in calls, variables
// of every scope, arrays, strings, with-blocks and every operator. The first byte of each seed
// is the fuzz target's flag byte (bit 0: the older numbering, bit 1: dump the code).
//
//     bytecode_fuzz_seeds <folder>
#include "gamefile/GameFile_Bytecode.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Seed {
    const char* name;
    uint8_t flags;
    const char* program;
};

// Function ids of the fuzz target: 0 fixed(2 arguments), 1 variadic, 100000 the program itself.
const Seed kSeeds[] = {
    {"loop", 0, R"(
        push.e 0
        conv.i.v
        pop.v.v local.100000
    loop:
        push.l.v 100000
        push.d 20
        set.d.v lt
        bf done
        push.l.v 100000
        push.e 1
        add.i.v
        pop.v.v local.100000
        b loop
    done:
        push.l.v 100000
        ret.v
    )"},
    {"calls", 2, R"(
        push.s "text"
        conv.s.v
        push.d 2
        conv.d.v
        call.i 0 2
        call.i 1 1
        push.e 3
        conv.i.v
        call.i 100000 1
        add.v.v
        exit.i
    )"},
    {"variables", 0, R"(
        push.d 1.5
        conv.d.v
        pop.v.v global.100001
        push.g.v 100001
        push.e 2
        push.d 3
        conv.d.v
        pop.i.v self.100002[]
        push.e 2
        push.v self.100002[]
        mul.v.v
        pop.v.v other.100003
        push.v builtin.100003
        popz.v
        push.e -1
        push.v [stack].100003
        ret.v
    )"},
    {"with", 0, R"(
        push.e -1
        pushenv end
    body:
        push.v self.100000
        popz.v
        popenv exit
        b after
    end:
        popenv body
    after:
        push.e -3
        pushenv end2
    body2:
    end2:
        popenv body2
        exit.i
    )"},
    {"operators", 0, R"(
        push.e 7
        push.e 3
        rem.i.i
        push.l 9
        mod.l.i
        push.d 2.5
        shl.d.l
        push.b true
        and.b.d
        not.d
        neg.d
        conv.d.s
        push.s "more text"
        add.s.s
        conv.s.v
        dup.v 0
        set.v.v ne
        conv.b.i
        break -1
        push.f 1.5
        conv.f.l
        xor.l.i
        popz.l
        exit.i
    )"},
    {"older", 1, R"(
        push.d 1
        push.d 2
        set.d.d le
        bt yes
        exit.i
    yes:
        push.e 4
        conv.i.v
        ret.v
    )"},
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: bytecode_fuzz_seeds <folder>\n");
        return 2;
    }
    for (const Seed& seed : kSeeds) {
        gamefile::BytecodeSymbols symbols;
        symbols.oldNumbering = (seed.flags & 1) != 0;
        std::vector<uint8_t> bytes = gamefile::Assemble(seed.program, symbols).bytes;
        bytes.insert(bytes.begin(), seed.flags);
        const std::string path = std::string(argv[1]) + "/" + seed.name;
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
        std::fclose(file);
    }
    return 0;
}
