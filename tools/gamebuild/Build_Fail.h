// The builder's one way out: a message naming what is wrong, then exit code 1, so that the build
// step fails and nothing half-written is embedded.
#pragma once

#include <string>

namespace gamebuild {

[[noreturn]] void Fail(const std::string& message);

} // namespace gamebuild
