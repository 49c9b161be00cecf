/*
 * Reads a key script into a list of timed keys, stopping at the first bad line. Each line loses
 * its comment, is split at white space and is then told apart by its number of fields and their
 * values. The keys come out in time order because a line earlier than its predecessor is refused.
 * On failure the keys read so far are dropped and only the message is left.
 */
#include "runner/script.h"

#include <sstream>

#include "runner/number.h"
#include "shell/shown_argument.h"

namespace {

std::string Describe(std::uint64_t lineNumber, const std::string& what) {
  return "script line " + std::to_string(lineNumber) + ": " + what;
}

}  // namespace

std::optional<std::vector<ScriptedKey>> ParseScript(std::istream& input, std::string& error,
                                                    std::uint64_t firstLine) {
  std::vector<ScriptedKey> keys;
  std::string line;
  // Starting at 0 lets the first key have any valid time. Equal times are accepted, so several
  // keys can share a moment and keep their order.
  std::int64_t previousMs = 0;
  std::uint64_t lineNumber = firstLine;
  // The count advances on `continue` as well, so blank and comment lines are numbered and messages
  // match what an editor shows.
  for (; std::getline(input, line); ++lineNumber) {
    if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::vector<std::string> fields;
    for (std::string word; words >> word;) fields.push_back(word);
    if (fields.empty()) continue;

    ScriptedKey key;
    std::int64_t ms = 0;
    if (!ParseDigitsInto(fields[0], MaxVirtualMs, ms)) {
      error = Describe(lineNumber, Shown(fields[0]) + " is not a time from 0 to " +
                                       std::to_string(MaxVirtualMs) + " milliseconds");
      return std::nullopt;
    }
    if (ms < previousMs) {
      error = Describe(lineNumber, "time " + fields[0] + " is earlier than the line before");
      return std::nullopt;
    }
    key.AtMs = previousMs = ms;

    std::uint8_t code = 0;
    std::uint8_t scan = 0;
    // "120 65" is character 65 at 120 ms, and "120 0 72" is the extended key with scan code 72.
    // Two fields ending in 0, as in "120 0", make character 0. In the three-field form the upper
    // bound of 0 lets nothing but 0 pass as the middle field.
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
      error = Describe(lineNumber, "expected 'MS CODE', 'MS 0 SCAN' or 'MS break' (codes 0-255)");
      return std::nullopt;
    }
    keys.push_back(key);
  }
  // getline stops at the end of input and at a read error alike; only bad() tells them apart, and
  // without it a broken read would pass as a shorter script.
  if (input.bad()) {
    error = Describe(lineNumber, "cannot be read");
    return std::nullopt;
  }
  return keys;
}
