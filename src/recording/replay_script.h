#pragma once
// A recording to show instead of reading the keyboard.
#include <cstdint>
#include <optional>
#include <vector>

#include "recording/scripted_key.h"

struct ReplayScript {
  std::vector<ScriptedKey> Keys;  // in order of time
  std::optional<std::int64_t> EndMs;
  bool CutOff = false;  // the recording has no end line: EndMs is its last key's moment
};
