#pragma once
// The recording of a run in the page, line for line as the window's --record writes its file,
// so either replays the other's. Kept in the page's memory until the page is left.
#include <cstdint>
#include <string>

#include "recording/key_recorder.h"

class PageRecorder final : public KeyRecorder {
 public:
  // A recording of a run with this seed on a screen of this size.
  PageRecorder(std::uint32_t seed, int width, int height);

  void Reached(const ScriptedKey& key) override;
  void Ended(std::int64_t ms) override;

  // The recording so far; a run still going on ends there at `ms`, for this copy (a recording
  // without its end line is one cut off at its last key).
  std::string Text() const { return Lines; }
  std::string TextEndingAt(std::int64_t ms) const;
  // True once a key reached the program.
  bool HasKeys() const { return Keys > 0; }
  bool HasEnded() const { return Over; }

 private:
  std::string Lines;
  std::uint64_t Keys = 0;
  bool Over = false;
};
