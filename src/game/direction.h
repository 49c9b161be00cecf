#pragma once
// Headings written as numeric-keypad digits, seen from the middle key "5"; y grows downwards.

struct Step {
  int Dx;
  int Dy;
};

// The step of a heading digit ("5" and anything else stand still).
Step StepOf(char direction);

// The reverse heading: the digits of a heading and its opposite add up to 10.
constexpr char Opposite(char direction) {
  return static_cast<char>('0' + 10 - (direction - '0'));
}
