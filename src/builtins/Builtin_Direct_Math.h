// Fast entries of the Math family: plain functions that compiled game code calls directly,
// without the call table, argument values or a running built-in. Each gives what its
// registered built-in gives for the same inputs, except where noted.
#pragma once

#include "core/Value_RValue.h"

#include <cstdint>

double Direct_abs(double x);
// -1, 0 or 1; a NaN gives -1 (the registered sign reads NaN as 0).
double Direct_sign(double x);
double Direct_degtorad(double degrees);
// Direction from (x1, y1) to (x2, y2) in degrees, [0, 360), counter-clockwise on screen.
float Direct_point_direction(float x1, float y1, float x2, float y2);
float Direct_lengthdir_x(float length, float direction);
float Direct_lengthdir_y(float length, float direction);
// The argument with the smallest / largest number copied into *result (the number 0 for no
// arguments); gives result.
RValue* Direct_min(RValue* result, int count, RValue** args);
RValue* Direct_max(RValue* result, int count, RValue** args);
double Direct_random_range(double a, double b);
// The byte at the 1-based position (clamped to the text) as a signed 8-bit number; 0 for an
// empty or null text.
double Direct_string_byte_at(const char* text, int32_t position);
