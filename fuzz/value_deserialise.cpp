// Reads arbitrary bytes as a saved value. Whatever the input, reading must stop inside
// it; a value that reads back must write out as exactly the bytes it was read from.
//   cmake --preset fuzz && cmake --build --preset fuzz -j4 --target fuzz_value_deserialise
//   build/fuzz/fuzz/fuzz_value_deserialise -max_total_time=60
#include "Fuzz_Quiet.h"

#include "core/Error_Runtime.h"
#include "core/Value_Serialise.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz_QuietConsolesAndErrors();
    ValueByteStream input(data, size);
    RValue value = make_undefined();
    if (RValue_DeSerialise(value, input)) {
        size_t consumed = size - input.BytesLeft();
        ValueByteStream output;
        if (!RValue_Serialise(value, output) || output.Size() != consumed ||
            std::memcmp(output.Data(), data, consumed) != 0)
            std::abort();
    } else if (value.kind != VALUE_UNDEFINED) {
        std::abort();
    }
    RValue_Free(value);
    return 0;
}
