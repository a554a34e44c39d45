/*
 * Prints the message to stderr and ends the process through std::exit.
 */
#include "Build_Fail.h"

#include <cstdio>
#include <cstdlib>

namespace gamebuild {

void Fail(const std::string& message) {
    std::fprintf(stderr, "game builder: %s\n", message.c_str());
    std::exit(1);
}

} // namespace gamebuild
