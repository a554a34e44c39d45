// Sample programs in the assembler's text, shared by the interpreter's tests and benchmark.
#pragma once

#include <cstdint>
#include <string>

namespace gamefile {

// sum = 0; i = 1; while (i <= n) { sum = sum + i; i = i + 1 } return sum; in the locals named
// "sum" and "i", as a compiler of the script language would emit it.
std::string SampleSumLoop(int32_t n);

// fib(n) = n < 2 ? n : fib(n - 1) + fib(n - 2): the body of a script that reads n through the
// built-in variable "argument0" and calls itself as `script`.
std::string SampleFibScript(const std::string& script);

} // namespace gamefile
