#pragma once
// Key scripts, recordings included: one key a line, "MS CODE", "MS 0 SCAN" or "MS break"; before
// the first key a recording's header, "seed N" and "size WxH"; after the last key at most one
// "MS end", the moment the recording ended. "#" starts a comment.
#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "recording/scripted_key.h"

struct KeyScript {
  std::optional<std::uint32_t> Seed;
  std::optional<int> Width;
  std::optional<int> Height;  // set together with Width
  std::vector<ScriptedKey> Keys;
  std::optional<std::int64_t> EndMs;
};

// Returns the script, or nullopt with a message naming the offending line (numbered from
// `firstLine`, which only tests change). A stream that fails to read is refused too.
std::optional<KeyScript> ParseScript(std::istream& input, std::string& error,
                                     std::uint64_t firstLine = 1);

// The rules the runner's options share with a recording's header.
bool ParseScreenSize(std::string_view text, int& width, int& height);
inline constexpr const char* ScreenSizeRule = "WxH from 320x200 to 4096x4096";
