#include "runner/script.h"

#include <charconv>
#include <sstream>

namespace {

bool ParseNumber(const std::string& word, long long max, long long& value) {
  const char* end = word.data() + word.size();
  auto [stop, failure] = std::from_chars(word.data(), end, value);
  return failure == std::errc() && stop == end && value >= 0 && value <= max;
}

std::string Describe(int lineNumber, const std::string& what) {
  return "script line " + std::to_string(lineNumber) + ": " + what;
}

}  // namespace

std::optional<std::vector<ScriptedKey>> ParseScript(std::istream& input, std::string& error) {
  constexpr long long MaxMs = 1'000'000'000'000LL;
  std::vector<ScriptedKey> keys;
  std::string line;
  long long previousMs = 0;
  for (int lineNumber = 1; std::getline(input, line); ++lineNumber) {
    if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::vector<std::string> fields;
    for (std::string word; words >> word;) fields.push_back(word);
    if (fields.empty()) continue;

    ScriptedKey key;
    long long ms = 0;
    if (!ParseNumber(fields[0], MaxMs, ms)) {
      error = Describe(lineNumber, "'" + fields[0] + "' is not a time in milliseconds");
      return std::nullopt;
    }
    if (ms < previousMs) {
      error = Describe(lineNumber, "time " + fields[0] + " is earlier than the line before");
      return std::nullopt;
    }
    key.AtMs = previousMs = ms;

    long long code = 0;
    long long scan = 0;
    if (fields.size() == 2 && fields[1] == "break") {
      key.Type = ScriptedKey::Kind::Break;
    } else if (fields.size() == 2 && ParseNumber(fields[1], 255, code)) {
      key.Type = ScriptedKey::Kind::Character;
      key.Char = static_cast<std::uint8_t>(code);
    } else if (fields.size() == 3 && fields[1] == "0" && ParseNumber(fields[2], 255, scan)) {
      key.Type = ScriptedKey::Kind::Extended;
      key.Scan = static_cast<std::uint8_t>(scan);
    } else {
      error = Describe(lineNumber, "expected 'MS CODE', 'MS 0 SCAN' or 'MS break' (codes 0-255)");
      return std::nullopt;
    }
    keys.push_back(key);
  }
  return keys;
}
