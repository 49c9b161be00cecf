#pragma once
// Keys as a PC delivers them: one character, or character 0 followed by a scan code.
#include <cstdint>

// True at once when a key (or Ctrl-Break) waits; consumes nothing.
bool KeyPressed();
// Waits for a key and returns its next character. Acts on a pending Ctrl-Break.
std::uint8_t ReadKey();
