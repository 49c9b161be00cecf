#pragma once
// Key scripts, recordings included: one key a line, "MS CODE", "MS 0 SCAN" or "MS break"; before
// the first key a recording's header, "version N" first, then "seed N" and "size WxH"; after the
// last key at most one "MS end", the moment the recording ended. "#" starts a comment. A
// recording's first line says it is one (RecordingMark); it must name its seed, and one without
// its end line was cut off (a crash, a kill) at its last key. Read as a stream, within bounds:
// a script line is a few dozen bytes, a game's recording some kilobytes.
#include <cstddef>
#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "recording/scripted_key.h"

// The first line of every recording starts with this.
inline constexpr std::string_view RecordingMark = "# Kolvar Orvan recording";
// The version of the format written; a recording without a "version" line is of version 1.
inline constexpr int RecordingVersion = 1;

inline constexpr std::size_t MaxScriptLineBytes = 512;
// Hours of keys typed without a pause.
inline constexpr std::uint64_t MaxScriptBytes = 4 << 20;

struct KeyScript {
  std::optional<std::uint32_t> Seed;
  std::optional<int> Width;
  std::optional<int> Height;  // set together with Width
  std::vector<ScriptedKey> Keys;
  std::optional<std::int64_t> EndMs;  // a cut recording's: the moment of its last key
  bool Recording = false;
  bool CutOff = false;  // a recording without its end line (or with its last line cut mid-way)
};

// How a script is read.
struct ScriptReading {
  bool Recording = false;       // a recording whatever its first line says (orvan --replay)
  std::uint64_t FirstLine = 1;  // the number of the first line (only tests change it)
  std::size_t MaxLineBytes = MaxScriptLineBytes;
  std::uint64_t MaxBytes = MaxScriptBytes;
};

// A script fed as bytes come, holding at most one line of them.
class ScriptReader {
 public:
  explicit ScriptReader(const ScriptReading& how = {});
  // The next bytes of the script; false once it is refused (Error() says why).
  bool Feed(std::string_view bytes);
  // After the last bytes: the script, or nullopt with Error() set.
  std::optional<KeyScript> Finish();
  // One line, naming the offending line where there is one.
  const std::string& Error() const { return Refusal; }
  // The bytes held of the line begun: never more than the bound on a line.
  std::size_t HeldBytes() const { return Pending.size(); }

 private:
  bool FeedLines(std::string_view bytes);
  bool TakeLine(std::string_view line);
  std::string ReadHeaderLine(const std::vector<std::string_view>& fields);
  std::string ReadKeyLine(const std::vector<std::string_view>& fields);
  bool Refuse(const std::string& what);
  bool RefuseLine(const std::string& what);

  ScriptReading How;
  KeyScript Script;
  std::string Pending;  // the line begun, never longer than How.MaxLineBytes
  std::uint64_t Bytes = 0;
  std::uint64_t LineNumber;
  bool HeaderBegun = false;  // a "version", "seed" or "size" line read
  bool Refused = false;
  std::string Refusal;
};

// The whole stream through a ScriptReader. A stream that fails to read is refused too.
std::optional<KeyScript> ParseScript(std::istream& input, std::string& error,
                                     const ScriptReading& how = {});

// The rules the runner's options share with a recording's header.
bool ParseScreenSize(std::string_view text, int& width, int& height);
inline constexpr const char* ScreenSizeRule = "WxH from 320x200 to 4096x4096";
