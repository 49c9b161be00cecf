#pragma once
// The recording of a run in the page, written as the window's --record writes its file (the same
// RecordingFile, in the page's memory), so either replays the other's.
#include <cstdint>
#include <memory>
#include <string>

#include "recording/key_recorder.h"
#include "recording/recording_file.h"

class PageRecorder final : public KeyRecorder {
 public:
  // A recording of a run with this seed on a screen of this size.
  PageRecorder(std::uint32_t seed, int width, int height);
  ~PageRecorder() override;

  void Reached(const ScriptedKey& key) override;
  void Ended(std::int64_t ms) override;

  // The recording so far, as its file holds it.
  std::string Text() const;
  // True once a key reached the program.
  bool HasKeys() const { return Keys > 0; }

 private:
  std::string Path;
  std::unique_ptr<RecordingFile> File;
  std::uint64_t Keys = 0;
};
