#pragma once
// A game pad as one poll reads it, in the standard layout's terms (the Gamepad API's button
// indices; the window's controllers are read into the same shape).
#include <array>

enum PadButton {
  PadA = 0,
  PadB = 1,
  PadX = 2,
  PadY = 3,
  PadLeftShoulder = 4,
  PadRightShoulder = 5,
  PadLeftTrigger = 6,
  PadRightTrigger = 7,
  PadBack = 8,
  PadStart = 9,
  PadLeftStickPress = 10,
  PadRightStickPress = 11,
  PadUp = 12,
  PadDown = 13,
  PadLeft = 14,
  PadRight = 15,
  PadButtonCount = 16
};

struct PadState {
  // The left stick, each axis -1..1, x to the right, y downwards.
  float StickX = 0;
  float StickY = 0;
  std::array<bool, PadButtonCount> Pressed{};
};
