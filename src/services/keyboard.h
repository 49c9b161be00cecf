#pragma once
// Keys as a PC delivers them: one character, or character 0 followed by a scan code.
#include <cstdint>

// True at once when a key (or Ctrl-Break) waits; consumes nothing.
bool KeyPressed();
// Waits for a key and returns its next character. Acts on a pending Ctrl-Break.
std::uint8_t ReadKey();

// One typed key as the BIOS queues it: a character, or (Extended) character 0 and a scan code.
struct PcKey {
  std::uint8_t Char = 0;
  std::uint8_t Scan = 0;
  bool Extended = false;

  static constexpr PcKey Character(std::uint8_t c) { return {c, 0, false}; }
  static constexpr PcKey WithScan(std::uint8_t scan) { return {0, scan, true}; }
};

// How many keys the keyboard holds; a key typed while this many wait is dropped.
inline constexpr int KeyQueueCapacity = 15;

// Backends call these when a key is typed; safe from any thread.
void TypeKey(PcKey key);
void TypeBreak();
// Forget every waiting key and a pending Ctrl-Break (a fresh program run).
void ResetKeyboard();
// True while a key or Ctrl-Break waits to be read (a backend's wait condition).
bool InputWaiting();
