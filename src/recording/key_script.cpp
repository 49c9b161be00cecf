/*
 * Turns the bytes of a key script or recording into a KeyScript, or into one line saying why not.
 * Feed takes bytes in pieces of any size, cuts them into lines and passes them to TakeLine, which
 * sends a line's words to the header or the key reader; both fill the shared Script and return an
 * error text, empty for success. The first refusal sticks, so later Feed and Finish calls fail
 * too. Finish comes once, after the last Feed, since it moves the result out.
 */
#include "recording/key_script.h"

#include "recording/line_fields.h"
#include "recording/number.h"
#include "recording/seed.h"
#include "recording/shown_argument.h"

namespace {

constexpr int MinWidth = 320;
constexpr int MinHeight = 200;
constexpr int MaxSide = 4096;
constexpr std::size_t ChunkBytes = 4096;

// What a line of the file holds, quoted and cut short.
std::string Excerpt(std::string_view text) {
  return Shown(text, MaxExcerptCharacters);
}

}  // namespace

// "640x480" splits at its first 'x'; "640x480x2" fails because "480x2" is not all digits. The
// lower bounds are checked after parsing, so a false return may leave the outputs changed:
// "100x200" sets both and is refused for its width.
bool ParseScreenSize(std::string_view text, int& width, int& height) {
  const auto cross = text.find('x');
  if (cross == std::string::npos) return false;
  return ParseDigitsInto(text.substr(0, cross), MaxSide, width) &&
         ParseDigitsInto(text.substr(cross + 1), MaxSide, height) && width >= MinWidth &&
         height >= MinHeight;
}

ScriptReader::ScriptReader(const ScriptReading& how) : How(how), LineNumber(how.FirstLine) {
  Script.Recording = how.Recording;
}

bool ScriptReader::Refuse(const std::string& what) {
  Refused = true;
  Refusal = what;
  return false;
}

bool ScriptReader::RefuseLine(const std::string& what) {
  return Refuse((Script.Recording ? "recording line " : "script line ") +
                std::to_string(LineNumber) + ": " + what);
}

// The bytes up to the bound are read first, so a script is refused for the same first fault
// however its bytes come.
bool ScriptReader::Feed(std::string_view bytes) {
  if (Refused) return false;
  // Bytes never passes MaxBytes, as only what fits is counted below, so this cannot wrap round.
  const std::uint64_t room = How.MaxBytes - Bytes;
  const bool tooLong = bytes.size() > room;
  if (tooLong) bytes = bytes.substr(0, room);
  Bytes += bytes.size();
  if (!FeedLines(bytes)) return false;
  if (tooLong) {
    return Refuse("longer than " + std::to_string(How.MaxBytes) +
                  " bytes, more than the keys of any game");
  }
  return true;
}

bool ScriptReader::FeedLines(std::string_view bytes) {
  while (!bytes.empty()) {
    const std::size_t lineBreak = bytes.find('\n');
    const std::string_view piece = bytes.substr(0, lineBreak);
    // The line break is not counted: with a bound of 512, a line of 512 bytes passes and one of
    // 513 is refused. Checking before appending keeps Pending within the bound even when no break
    // ever comes.
    if (Pending.size() + piece.size() > How.MaxLineBytes) {
      return RefuseLine("longer than " + std::to_string(How.MaxLineBytes) + " bytes");
    }
    if (lineBreak == std::string_view::npos) {
      Pending += piece;
      return true;
    }
    bool taken = false;
    if (Pending.empty()) {
      taken = TakeLine(piece);
    } else {
      Pending += piece;
      // The fields TakeLine works on are views into Pending, so it is cleared only afterwards.
      taken = TakeLine(Pending);
      Pending.clear();
    }
    if (!taken) return false;
    // Counted up only once the line is taken, so a refusal names the line it is about.
    ++LineNumber;
    bytes.remove_prefix(lineBreak + 1);
  }
  return true;
}

std::optional<KeyScript> ScriptReader::Finish() {
  if (Refused) return std::nullopt;
  if (Bytes == 0 && Script.Recording) {
    Refuse("empty, so there is no recording in it");
    return std::nullopt;
  }
  // A recording is written a whole line at a time: a last line without its line break was cut
  // as it was written, and what it held never reached the game.
  if (!Pending.empty() && !Script.Recording && !TakeLine(Pending)) return std::nullopt;
  if (Script.Recording) {
    if (!Script.Seed) {
      Refuse("the recording has no 'seed' line, so its game cannot be drawn again");
      return std::nullopt;
    }
    // Keys at 100 and 250 without an end line give an EndMs of 250; without keys it is 0.
    if (!Script.EndMs) {
      Script.CutOff = true;
      Script.EndMs = Script.Keys.empty() ? 0 : Script.Keys.back().AtMs;
    }
  }
  return std::move(Script);
}

bool ScriptReader::TakeLine(std::string_view line) {
  // Tested before the comment is cut off, because the mark itself begins with '#'.
  if (LineNumber == How.FirstLine && line.starts_with(RecordingMark)) Script.Recording = true;
  if (const auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
  const std::vector<std::string_view> fields = LineFields(line);
  // Blank and comment lines leave here, before the end check, so they may still follow 'MS end'.
  if (fields.empty()) return true;
  if (Script.EndMs) return RefuseLine("nothing may follow the 'MS end' line");
  const std::string error = fields[0] == "version" || fields[0] == "seed" || fields[0] == "size"
                                ? ReadHeaderLine(fields)
                                : ReadKeyLine(fields);
  return error.empty() || RefuseLine(error);
}

// A "version", "seed" or "size" line into the header; empty, or what is wrong with it.
std::string ScriptReader::ReadHeaderLine(const std::vector<std::string_view>& fields) {
  const std::string name(fields[0]);
  if (fields.size() != 2) return "expected '" + name + "' and one value";
  const std::string_view value = fields[1];
  if (!Script.Keys.empty()) return "'" + name + "' must come before the first key";
  if (name == "version") {
    // Later versions may read the lines after it otherwise.
    if (HeaderBegun) return "'version' must come first";
    int version = 0;
    if (!ParseDigitsInto(value, 1'000'000, version)) {
      return "version " + Excerpt(value) + " is not a version number";
    }
    if (version != RecordingVersion) {
      return "version " + std::to_string(version) +
             " is a recording format this program does not know (it reads version " +
             std::to_string(RecordingVersion) + ")";
    }
  } else if (name == "seed") {
    if (Script.Seed) return "a second 'seed' line";
    std::uint32_t seed = 0;
    if (!ParseSeed(value, seed)) return "seed " + Excerpt(value) + " is not " + SeedRule;
    Script.Seed = seed;
  } else {
    if (Script.Width) return "a second 'size' line";
    int width = 0;
    int height = 0;
    if (!ParseScreenSize(value, width, height)) {
      return "size " + Excerpt(value) + " is not " + ScreenSizeRule;
    }
    Script.Width = width;
    Script.Height = height;
  }
  // Set by 'seed' and 'size' too, so a 'version' after either, or a second 'version', is refused.
  HeaderBegun = true;
  return {};
}

// "MS CODE", "MS 0 SCAN", "MS break" or "MS end"; empty, or what is wrong with it.
std::string ScriptReader::ReadKeyLine(const std::vector<std::string_view>& fields) {
  ScriptedKey key;
  std::int64_t ms = 0;
  if (!ParseDigitsInto(fields[0], MaxScriptMs, ms)) {
    return Excerpt(fields[0]) + " is not a time from 0 to " + std::to_string(MaxScriptMs) +
           " milliseconds";
  }
  const std::int64_t previousMs = Script.Keys.empty() ? 0 : Script.Keys.back().AtMs;
  // Equal times pass, so several keys may share a moment. The end line goes through this check too
  // and cannot come before the last key.
  if (ms < previousMs) {
    return "time " + std::string(fields[0]) + " is earlier than the line before";
  }
  key.AtMs = ms;
  std::uint8_t code = 0;
  std::uint8_t scan = 0;
  if (fields.size() == 2 && fields[1] == "end") {
    Script.EndMs = ms;
    return {};
  }
  // The number of fields tells the codes apart: "100 0" is character 0, "100 0 72" is scan code
  // 72, and "100 5 72" is refused because the middle field may only be zero.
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
    return "expected 'MS CODE', 'MS 0 SCAN', 'MS break' or 'MS end' (codes 0-255)";
  }
  Script.Keys.push_back(key);
  return {};
}

std::optional<KeyScript> ParseScript(std::istream& input, std::string& error,
                                     const ScriptReading& how) {
  ScriptReader reader(how);
  char chunk[ChunkBytes];
  while (input) {
    // A short last read ends the loop, yet gcount() still counts its bytes, so they are fed as
    // well.
    input.read(chunk, sizeof chunk);
    if (!reader.Feed(std::string_view(chunk, static_cast<std::size_t>(input.gcount())))) {
      error = reader.Error();
      return std::nullopt;
    }
  }
  if (input.bad()) {
    error = "cannot be read";
    return std::nullopt;
  }
  auto script = reader.Finish();
  if (!script) error = reader.Error();
  return script;
}
