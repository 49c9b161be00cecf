/*
 * Writes a recording line by line to a newly created file, and builds the text of those lines for
 * other recorders too. Create writes the header first; WriteKey and WriteEnd then go through
 * WriteLine, which keeps Length at the end of the last whole line. The texts must stay in the form
 * ScriptReader reads.
 */
#include "recording/recording_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "recording/key_recorder.h"
#include "recording/key_script.h"
#include "recording/shown_argument.h"

std::unique_ptr<RecordingFile> RecordingFile::Create(const std::string& path, std::uint32_t seed,
                                                     int width, int height, std::string& error) {
  // O_EXCL: a great game recorded earlier is never overwritten, and no link is followed.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0644);
  if (fd < 0) {
    error = errno == EEXIST ? Shown(path) + " exists already; give a new name"
                            : "cannot create " + Shown(path) + ": " + std::strerror(errno);
    return nullptr;
  }
  std::unique_ptr<RecordingFile> file(new RecordingFile(fd, path));
  if (!file->WriteLine(RecordingHeader(seed, width, height))) {
    // The reason is put into words before Remove, whose own calls may change errno.
    error = "cannot write " + Shown(path) + ": " + std::strerror(errno);
    file->Remove();
    return nullptr;
  }
  return file;
}

bool RecordingFile::Lost() const {
  struct stat info = {};
  return fstat(Fd, &info) == 0 && info.st_nlink == 0;
}

void RecordingFile::Remove() {
  struct stat ours = {};
  struct stat named = {};
  // Device and inode together identify the file, so another file now under this name is left
  // alone. lstat looks at a link itself, not at its target.
  if (fstat(Fd, &ours) == 0 && lstat(Path.c_str(), &named) == 0 && ours.st_dev == named.st_dev &&
      ours.st_ino == named.st_ino) {
    unlink(Path.c_str());
  }
}

RecordingFile::~RecordingFile() {
  close(Fd);
}

bool RecordingFile::WriteKey(const ScriptedKey& key) {
  return WriteLine(ScriptLine(key) + "\n");
}

bool RecordingFile::WriteEnd(std::int64_t ms) {
  return WriteLine(EndLine(ms));
}

bool RecordingFile::WriteLine(const std::string& line) {
  // With 80 bytes of whole lines, a 10-byte line of which 4 are written is cut back to 80. A short
  // write sets no errno, so ENOSPC is set below, after ftruncate, which could change it.
  const ssize_t written = write(Fd, line.data(), line.size());
  if (written >= 0 && static_cast<std::size_t>(written) == line.size()) {
    Length += written;
    return true;
  }
  if (written >= 0) {
    // Short of room: the part written goes again, so only whole lines stay.
    (void)!ftruncate(Fd, Length);
    errno = ENOSPC;
  }
  return false;
}

std::string RecordingHeader(std::uint32_t seed, int width, int height) {
  // The reader knows a recording by this mark and needs 'version' ahead of the other header lines.
  return std::string(RecordingMark) + ": orvan --replay FILE or orvan-headless FILE\nversion " +
         std::to_string(RecordingVersion) + "\nseed " + std::to_string(seed) + "\nsize " +
         std::to_string(width) + "x" + std::to_string(height) + "\n";
}

std::string EndLine(std::int64_t ms) {
  return std::to_string(ms) + " end\n";
}

std::string ScriptLine(const ScriptedKey& key) {
  // At 1500 ms, character 65 gives "1500 65" and scan code 72 gives "1500 0 72".
  const std::string at = std::to_string(key.AtMs) + " ";
  switch (key.Type) {
    case ScriptedKey::Kind::Character:
      return at + std::to_string(key.Char);
    case ScriptedKey::Kind::Extended:
      return at + "0 " + std::to_string(key.Scan);
    case ScriptedKey::Kind::Break:
      return at + "break";
  }
  return {};
}

void KeptLines::Reached(const ScriptedKey& key) {
  Text += ScriptLine(key) + "\n";
}

void KeptLines::Ended(std::int64_t ms) {
  Text += EndLine(ms);
}
