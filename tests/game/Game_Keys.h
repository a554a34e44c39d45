// The keys the game's tests press, by their Windows virtual-key codes (the codes the game reads).
#pragma once

constexpr int kBackspace = 8, kEnter = 13, kShift = 16, kCtrl = 17, kEscape = 27, kSpace = 32;
constexpr int kLeft = 37, kUp = 38, kRight = 39, kDown = 40;
constexpr int kOne = 49;
constexpr int kA = 65, kB = 66, kC = 67, kI = 73, kJ = 74, kL = 76, kN = 78, kP = 80, kR = 82, kS = 83, kU = 85,
              kX = 88, kZ = 90;
