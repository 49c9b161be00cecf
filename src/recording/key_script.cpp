#include "recording/key_script.h"

#include <sstream>

#include "recording/number.h"
#include "recording/seed.h"
#include "recording/shown_argument.h"

namespace {

constexpr int MinWidth = 320;
constexpr int MinHeight = 200;
constexpr int MaxSide = 4096;

std::string Describe(std::uint64_t lineNumber, const std::string& what) {
  return "script line " + std::to_string(lineNumber) + ": " + what;
}

// A "seed" or "size" line into the header; empty, or what is wrong with it.
std::string ReadHeaderLine(const std::vector<std::string>& fields, KeyScript& script) {
  const std::string& name = fields[0];
  if (fields.size() != 2) return "expected '" + name + "' and one value";
  const std::string& value = fields[1];
  if (!script.Keys.empty()) return "'" + name + "' must come before the first key";
  if (name == "seed") {
    if (script.Seed) return "a second 'seed' line";
    std::uint32_t seed = 0;
    if (!ParseSeed(value, seed)) return "seed " + Shown(value) + " is not " + SeedRule;
    script.Seed = seed;
  } else {
    if (script.Width) return "a second 'size' line";
    int width = 0;
    int height = 0;
    if (!ParseScreenSize(value, width, height)) {
      return "size " + Shown(value) + " is not " + ScreenSizeRule;
    }
    script.Width = width;
    script.Height = height;
  }
  return {};
}

}  // namespace

bool ParseScreenSize(std::string_view text, int& width, int& height) {
  const auto cross = text.find('x');
  if (cross == std::string::npos) return false;
  return ParseDigitsInto(text.substr(0, cross), MaxSide, width) &&
         ParseDigitsInto(text.substr(cross + 1), MaxSide, height) && width >= MinWidth &&
         height >= MinHeight;
}

std::optional<KeyScript> ParseScript(std::istream& input, std::string& error,
                                     std::uint64_t firstLine) {
  KeyScript script;
  std::string line;
  std::int64_t previousMs = 0;
  std::uint64_t lineNumber = firstLine;
  for (; std::getline(input, line); ++lineNumber) {
    if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::vector<std::string> fields;
    for (std::string word; words >> word;) fields.push_back(word);
    if (fields.empty()) continue;

    if (script.EndMs) {
      error = Describe(lineNumber, "nothing may follow the 'MS end' line");
      return std::nullopt;
    }
    if (fields[0] == "seed" || fields[0] == "size") {
      error = ReadHeaderLine(fields, script);
      if (!error.empty()) {
        error = Describe(lineNumber, error);
        return std::nullopt;
      }
      continue;
    }

    ScriptedKey key;
    std::int64_t ms = 0;
    if (!ParseDigitsInto(fields[0], MaxScriptMs, ms)) {
      error = Describe(lineNumber, Shown(fields[0]) + " is not a time from 0 to " +
                                       std::to_string(MaxScriptMs) + " milliseconds");
      return std::nullopt;
    }
    if (ms < previousMs) {
      error = Describe(lineNumber, "time " + fields[0] + " is earlier than the line before");
      return std::nullopt;
    }
    key.AtMs = previousMs = ms;

    std::uint8_t code = 0;
    std::uint8_t scan = 0;
    if (fields.size() == 2 && fields[1] == "end") {
      script.EndMs = ms;
      continue;
    }
    if (fields.size() == 2 && fields[1] == "break") {
      key.Type = ScriptedKey::Kind::Break;
    } else if (fields.size() == 2 && ParseDigitsInto(fields[1], 255, code)) {
      key.Type = ScriptedKey::Kind::Character;
      key.Char = code;
    } else if (fields.size() == 3 && ParseDigitsInto(fields[1], 0, code) &&
               ParseDigitsInto(fields[2], 255, scan)) {
      key.Type = ScriptedKey::Kind::Extended;
      key.Scan = scan;
    } else {
      error = Describe(lineNumber,
                       "expected 'MS CODE', 'MS 0 SCAN', 'MS break' or 'MS end' (codes 0-255)");
      return std::nullopt;
    }
    script.Keys.push_back(key);
  }
  if (input.bad()) {
    error = Describe(lineNumber, "cannot be read");
    return std::nullopt;
  }
  return script;
}
