#pragma once
// A recording as the window writes it: a key script with a header, created new (an existing
// file, or a link in its place, is never written through), each line written whole with one
// write, so a crash or a lost display leaves a recording that replays up to that moment.
#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>

#include "recording/scripted_key.h"

class RecordingFile {
 public:
  // The file with its header written; null, with the reason in `error`, when it cannot be.
  static std::unique_ptr<RecordingFile> Create(const std::string& path, std::uint32_t seed,
                                               int width, int height, std::string& error);
  ~RecordingFile();
  RecordingFile(const RecordingFile&) = delete;
  RecordingFile& operator=(const RecordingFile&) = delete;

  // False, with errno saying why, once a line could not be written whole.
  bool WriteKey(const ScriptedKey& key);
  bool WriteEnd(std::int64_t ms);

 private:
  explicit RecordingFile(int fd) : Fd(fd) {}
  bool WriteLine(const std::string& line);

  int Fd;
  off_t Length = 0;  // of the whole lines written
};

// The script line that types `key` at its time: "MS CODE", "MS 0 SCAN" or "MS break".
std::string ScriptLine(const ScriptedKey& key);
