// Extension packages ("EXTN") for the game-file writer: packages of library files, each file
// naming its init and final functions and the functions it exports.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gamefile {

struct ExtensionFunctionDef {
    std::string name{}; // the name scripts call it by
    int32_t id = 0;
    int32_t kind = 11;                     // 12 asks for the other call type, which the runner ignores
    int32_t result_type = 2;               // 1 text, anything else a number
    std::string external_name{};           // the export's name in the library
    std::vector<int32_t> argument_types{}; // 1 text, anything else a number; the count is their number
};

struct ExtensionFileDef {
    std::string file_name{};
    std::string final_function{};
    std::string init_function{};
    int32_t kind = 1;
    std::vector<ExtensionFunctionDef> functions{};
    bool present = true; // false writes a 0 offset for this file
};

struct ExtensionPackageDef {
    std::string name{};
    std::string text2{}, text3{};
    std::vector<ExtensionFileDef> files{};
    bool present = true; // false writes a 0 offset for this package
};

} // namespace gamefile
