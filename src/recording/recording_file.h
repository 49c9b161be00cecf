#pragma once
// A recording as the window writes it: a key script with a header, created new (an existing
// file, or a link in its place, is never written through), each line written whole with one
// write, so a crash or a lost display leaves a recording that replays up to that moment. A file
// that never held a run is removed again.
#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>

#include "recording/scripted_key.h"

class RecordingFile {
 public:
  // The file with its header written; null, with the reason in `error`, when it cannot be (and
  // then no file is left).
  static std::unique_ptr<RecordingFile> Create(const std::string& path, std::uint32_t seed,
                                               int width, int height, std::string& error);
  ~RecordingFile();
  RecordingFile(const RecordingFile&) = delete;
  RecordingFile& operator=(const RecordingFile&) = delete;

  // False, with errno saying why, once a line could not be written whole.
  bool WriteKey(const ScriptedKey& key);
  bool WriteEnd(std::int64_t ms);
  // True once the file has no name left (it or its folder deleted): all written is lost.
  bool Lost() const;
  // Removes the file, unless another has taken its name meanwhile: the run it was made for
  // never started.
  void Remove();

 private:
  RecordingFile(int fd, std::string path) : Fd(fd), Path(std::move(path)) {}
  bool WriteLine(const std::string& line);

  int Fd;
  std::string Path;
  off_t Length = 0;  // of the whole lines written
};

// The lines of a recording, for any recorder: its header (line breaks included), the line that
// types `key` at its time ("MS CODE", "MS 0 SCAN" or "MS break", without its line break) and
// its end line ("MS end", with its line break).
std::string RecordingHeader(std::uint32_t seed, int width, int height);
std::string ScriptLine(const ScriptedKey& key);
std::string EndLine(std::int64_t ms);
