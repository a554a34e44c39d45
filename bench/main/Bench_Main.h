// The one main of the benchmark programs: it reads the benchmark library's switches, refuses
// any other argument, runs the benchmarks the switches select and shuts the library down. A
// program that needs more around the run says so with one BenchProgram object at namespace scope.
#pragma once

// What one program adds to the shared main; each step may be left out.
struct BenchProgramSteps {
    // Before the library reads the command line (benchmarks registered at run time, process
    // settings, a display); false ends the program with status 1.
    bool (*setUp)() = nullptr;
    // In place of the plain run of the selected benchmarks (a reporter of the program's own).
    void (*run)() = nullptr;
    // After the library is shut down (what the benchmarks left open).
    void (*tearDown)() = nullptr;
};

// Hands the program's steps to the shared main; one per program.
struct BenchProgram {
    explicit BenchProgram(const BenchProgramSteps& steps);
};
