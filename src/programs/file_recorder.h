#pragma once
// A recorder that writes each key into its recording file as it is told it, a whole line with
// one write, so a crash or a kill leaves every key told before in the file: for --record alone
// and in a room alike.
#include <memory>
#include <string>

#include "recording/key_recorder.h"
#include "recording/recording_file.h"

// A write that fails (a full disk) is told once; the game goes on, and the recording keeps
// every line written before. A recording deleted during the game (its folder removed) is told
// at the end, when it is too late only for it.
class FileRecorder final : public KeyRecorder {
 public:
  FileRecorder(std::unique_ptr<RecordingFile> file, std::string path)
      : File(std::move(file)), Path(std::move(path)) {}

  void Reached(const ScriptedKey& key) override;
  void Ended(std::int64_t ms) override;
  void Discard() override;

 private:
  void Fail();

  std::unique_ptr<RecordingFile> File;
  std::string Path;
  bool Failed = false;
  bool Discarded = false;
};
