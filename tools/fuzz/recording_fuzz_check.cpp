/*
 * Reads the same bytes whole and in small pieces, first as a key script and then as a recording,
 * and requires both ways to agree. ReadInPieces feeds a fresh ScriptReader each time and watches
 * how much it holds. CheckScript then judges what was accepted and CheckMessage what was refused.
 * An accepted recording is read a third time without its unfinished last line and must yield the
 * same keys.
 */
#include "fuzz/recording_fuzz_check.h"

#include <iconv.h>

#include <algorithm>
#include <optional>
#include <regex>
#include <string_view>

#include "recording/key_script.h"

namespace {

// Small, so the fuzzer reaches both bounds with short inputs.
constexpr ScriptReading Bounds{.MaxLineBytes = 64, .MaxBytes = 2048};
// Counted in bytes, so a character of several bytes uses up more of it.
constexpr std::size_t MaxMessage = 200;

// What one reading came to: a script, an error, or a broken rule. Broken has to be looked at
// first, because Script and Error are both empty then and would pass for a refusal without a
// message.
struct Read {
  std::optional<KeyScript> Script;
  std::string Error;
  std::string Broken;
};

Read ReadInPieces(std::string_view bytes, std::size_t piece, const ScriptReading& how) {
  ScriptReader reader(how);
  Read read;
  // The piece must be at least 1 or the loop would not advance. Empty input feeds nothing and goes
  // straight to Finish.
  for (std::size_t at = 0; at < bytes.size(); at += piece) {
    const bool fed = reader.Feed(bytes.substr(at, piece));
    // Tested before the result of Feed, so the bound also holds for a piece the reader refuses.
    if (reader.HeldBytes() > how.MaxLineBytes) {
      read.Broken = "held " + std::to_string(reader.HeldBytes()) + " bytes of a line";
      return read;
    }
    if (!fed) {
      read.Error = reader.Error();
      return read;
    }
  }
  read.Script = reader.Finish();
  if (!read.Script) read.Error = reader.Error();
  return read;
}

bool SameKeys(const KeyScript& a, const KeyScript& b) {
  // Giving both ends makes lists of different lengths unequal. Seed and EndMs are not compared
  // here.
  return std::equal(a.Keys.begin(), a.Keys.end(), b.Keys.begin(), b.Keys.end(),
                    [](const ScriptedKey& x, const ScriptedKey& y) {
                      return x.AtMs == y.AtMs && x.Type == y.Type && x.Char == y.Char &&
                             x.Scan == y.Scan;
                    });
}

std::string CheckScript(const KeyScript& script) {
  for (std::size_t i = 1; i < script.Keys.size(); ++i) {
    // Keys at the same time are allowed; only a step backwards is an error.
    if (script.Keys[i].AtMs < script.Keys[i - 1].AtMs) return "keys out of order";
  }
  if (!script.Recording) return script.CutOff ? "a key script cut off" : "";
  if (!script.Seed) return "a recording without its seed";
  if (!script.EndMs) return "a recording without its end";
  const std::int64_t lastMs = script.Keys.empty() ? 0 : script.Keys.back().AtMs;
  if (*script.EndMs < lastMs) return "a recording ending before its last key";
  // With the last key at 900, a cut recording must end at 900, while a complete one may end at
  // 1200.
  if (script.CutOff && *script.EndMs != lastMs) return "a cut recording ends past its last key";
  return {};
}

// True when `text` is UTF-8 throughout.
bool IsUtf8(const std::string& text) {
  const iconv_t converter = iconv_open("UTF-32LE", "UTF-8");
  if (converter == reinterpret_cast<iconv_t>(-1)) return false;
  // iconv wants a pointer to non-const input, though it only moves the pointer along and leaves
  // the bytes as they are.
  char* in = const_cast<char*>(text.data());
  std::size_t inLeft = text.size();
  // UTF-32 takes at most four bytes for each input byte, so the output cannot run out of room: 3
  // bytes of text need at most 12 of the 16 reserved.
  std::string out(4 * text.size() + 4, '\0');
  char* outAt = out.data();
  std::size_t outLeft = out.size();
  const bool whole =
      iconv(converter, &in, &inLeft, &outAt, &outLeft) != static_cast<std::size_t>(-1);
  iconv_close(converter);
  return whole && inLeft == 0;
}

// One line a terminal shows as it is: no C0 control or DEL, no C1 control, no text-direction
// mark or override, no line or paragraph separator, nothing that is not UTF-8.
std::string CheckMessage(const std::string& error) {
  if (error.empty() || error.size() > MaxMessage)
    return "a refusal of " + std::to_string(error.size()) + " bytes";
  if (std::any_of(error.begin(), error.end(),
                  [](unsigned char c) { return c < 0x20 || c == 0x7F; }))
    return "a refusal with a control character: " + error;
  // Spelled as UTF-8 bytes because the search runs over a byte string: U+202E, for one, is E2 80
  // AE. Being static, the expression is built only once.
  static const std::regex acting(
      "\xC2[\x80-\x9F]|\xD8\x9C|\xE2\x80[\x8E\x8F\xA8-\xAE]|"
      "\xE2\x81[\xA6-\xA9]");
  if (std::regex_search(error, acting)) return "a refusal with a character that acts: " + error;
  if (!IsUtf8(error)) return "a refusal that is not UTF-8: " + error;
  return {};
}

}  // namespace

std::string CheckRecordingBytes(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // The input picks its own piece size, from 1 to 13: a first byte of 65 gives 1, one of 12 gives
  // 13. An empty input has no first byte to read.
  const std::size_t piece = size == 0 ? 1 : data[0] % 13 + 1;
  for (const bool recording : {false, true}) {
    ScriptReading how = Bounds;
    how.Recording = recording;
    const Read whole = ReadInPieces(bytes, std::max<std::size_t>(size, 1), how);
    const Read pieces = ReadInPieces(bytes, piece, how);
    // Each reading is judged alone before the two are compared, so two readings that agree on a
    // bad result still fail.
    for (const Read* read : {&whole, &pieces}) {
      if (!read->Broken.empty()) return read->Broken;
      const std::string broken =
          read->Script ? CheckScript(*read->Script) : CheckMessage(read->Error);
      if (!broken.empty()) return broken;
    }
    // The error texts must match as well, so a message may not depend on where the pieces were
    // split.
    if (whole.Script.has_value() != pieces.Script.has_value() || whole.Error != pieces.Error ||
        (whole.Script && !SameKeys(*whole.Script, *pieces.Script)))
      return "read otherwise in pieces of " + std::to_string(piece) + " bytes";
    // A recording's last line without its line break was never written whole.
    if (whole.Script && whole.Script->Recording) {
      // For "a\nb" the last break is at 1 and "a\n" is kept; with no break at all, nothing is
      // kept.
      const std::size_t lastBreak = bytes.rfind('\n');
      const std::string_view wholeLines =
          bytes.substr(0, lastBreak == std::string_view::npos ? 0 : lastBreak + 1);
      const Read cut = ReadInPieces(wholeLines, std::max<std::size_t>(size, 1), how);
      if (!cut.Script || !SameKeys(*cut.Script, *whole.Script))
        return "a key typed from a recording's last line without its line break";
    }
  }
  return {};
}
