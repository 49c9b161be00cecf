#pragma once
// A key or Ctrl-Break at a moment of the game's clock, as a key script or a recording names it,
// and the one rule by which such keys reach the program.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "services/backend.h"

// The latest moment a script or a time limit may name (about 31 years): clocks count
// microseconds in 64 bits, so this converts with room to spare for the program's own delays.
inline constexpr std::int64_t MaxScriptMs = 1'000'000'000'000;

struct ScriptedKey {
  enum class Kind { Character, Extended, Break };
  std::int64_t AtMs = 0;
  Kind Type = Kind::Character;
  std::uint8_t Char = 0;  // Character
  std::uint8_t Scan = 0;  // Extended: comes as character 0, then this

  static constexpr ScriptedKey Of(PcKey key) {
    return key.Extended ? ScriptedKey{0, Kind::Extended, 0, key.Scan}
                        : ScriptedKey{0, Kind::Character, key.Char, 0};
  }
};

// TypeKey or TypeBreak, as the scripted key says (its time is the caller's business).
void TypeScriptedKey(const ScriptedKey& key);
// Types keys[next], keys[next + 1], ... while their time has come by `micros`, in script order;
// returns the index of the first key still to come. The one rule by which a script's keys reach
// the program, on the headless runner and in a replay alike. `recorder` (null: none) is told
// each key typed.
class KeyRecorder;
std::size_t TypeScriptedKeysDue(const std::vector<ScriptedKey>& keys, std::size_t next,
                                std::int64_t micros, KeyRecorder* recorder = nullptr);
