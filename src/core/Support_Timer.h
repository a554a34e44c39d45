// The runner's microsecond clock, the frame-pacing sleep and the frame timer that holds the
// game speed. The clock reads an injectable time source, so tests drive time by hand (the
// program keeps the system source, which reads the monotonic clock and sleeps with nanosleep).
// Main thread only.
#pragma once

#include <cstdint>

// Where the clock gets its time: a monotonic microsecond reading and a plain sleep.
class ITimingSource {
public:
    virtual ~ITimingSource() = default;
    virtual int64_t NowMicroseconds() = 0;
    virtual void SleepMicroseconds(int64_t microseconds) = 0;
};

// The monotonic system clock.
ITimingSource* Timing_SystemSource();
// Selects the clock's source (null selects the system clock) and returns the one it replaces;
// call Timing_Init afterwards.
ITimingSource* Timing_SetSource(ITimingSource* source);

// Starts the clock: Timing_Time counts from now.
void Timing_Init();
// Microseconds since Timing_Init.
int64_t Timing_Time();
// The source's raw reading taken by Timing_Init.
int64_t Timing_StartReading();

// Milliseconds of a wait spent spinning rather than sleeping (10 by default); a negative
// margin counts as 0.
void Timing_SetSleepMargin(int milliseconds);
int Timing_GetSleepMargin();

// Called on every turn of the spin at the end of a wait, to keep the window responsive: the
// program gives its message pump, core's hook `timing.messagePump` (null: the spin pumps nothing).
using TimingMessagePump = void (*)();

// Waits `microseconds` (at most three seconds; 0 or less returns at once): sleeps for the
// whole milliseconds of the wait less the sleep margin, then spins, pumping messages, until
// the clock reaches the end of the wait or reads earlier than its start.
void Timing_Sleep(int64_t microseconds);
// The main loop's frame wait: the same routine.
void Timing_Wait(int64_t microseconds);

// The frame timer. With a fixed rate above 0 every tick advances by one frame of that rate;
// otherwise ticks follow the clock.
class GameTimer {
public:
    int64_t elapsed = 0; // accumulated microseconds while not paused
    int64_t last = 0;    // time of the last tick
    bool paused = false; // when set, ticks do not accumulate
    double rate = 0.0;   // fixed frames per second; 0 or less follows the clock
    int64_t delta = 0;   // length of the last tick

    void Reset();
    void SetFPS(double framesPerSecond);
    void Tick();
    // The fixed rate when above 0; else 1,000,000 / delta when delta is above 0; else 30.
    double GetFPS() const;
};
