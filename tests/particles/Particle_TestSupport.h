// Shared by the particle tests: empty particle tables at the start and end of every test, a
// recording stand-in for the random generator, and the consoles captured.
#pragma once

#include "core/Error_Runtime.h"
#include "particles/Particle_Layers.h"
#include "particles/Particle_Random.h"
#include "particles/Particle_Shapes.h"
#include "particles/Particle_System.h"
#include "particles/Particle_Type.h"
#include "support/Console_Capture.h"
#include "support/Text_Count.h"
#include "world/Run_Main.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

// Stands in for the runner's generator: every draw is logged ("real 1", "int 10000") and
// answered from the queued values, then from the defaults. A queued real is the fraction f of
// the range: Random_Real(x) gives f * x. A queued integer is reduced modulo |n|.
class RecordingRandom {
public:
    static RecordingRandom& Get();
    void Install();
    void Remove();
    void Reset();
    void Reals(std::initializer_list<double> fractions) { reals_.insert(reals_.end(), fractions); }
    void Ints(std::initializer_list<uint32_t> values) { ints_.insert(ints_.end(), values); }
    size_t QueuedReals() const { return reals_.size(); }
    // Drawn so far, in order.
    std::vector<std::string> log;
    double defaultFraction = 0.0;
    uint32_t defaultInt = 0;

private:
    static double Real(double x);
    static uint32_t Int(int32_t n);
    std::deque<double> reals_;
    std::deque<uint32_t> ints_;
};

class ParticleTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    RecordingRandom& random = RecordingRandom::Get();
    // Text written to the debug console, and the error reports, during the test.
    const std::string& DebugText() const { return console_->debug.text; }
    const std::string& ErrorText() const { return console_->error.text; }

    // A system and a type whose every range is fixed, so that birth draws only the seed.
    static int32_t NewSystem() { return ParticleSystem_Create(-1, true); }
    static int32_t NewType() { return ParticleType_Create(); }
    static Particle& ParticleAt(int32_t system, size_t i) { return ParticleSystem_Get(system)->particles.at(i); }

private:
    std::unique_ptr<ConsoleCapture> console_;
};
