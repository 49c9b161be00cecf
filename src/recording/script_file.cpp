/*
 * Reads a script from a named file through a ScriptReader, a chunk at a time, and says in one line
 * why it cannot. The file's type is checked by name and again once open, before a byte is read.
 * Failures of the file system go through `cannot`, those of the contents through `refused`; both
 * name the path.
 */
#include "recording/script_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "recording/shown_argument.h"

namespace {

constexpr std::size_t ChunkBytes = 4096;

// Why a file of this type is not read; null for a regular file.
const char* NotARegularFile(mode_t mode) {
  if (S_ISREG(mode)) return nullptr;
  if (S_ISDIR(mode)) return std::strerror(EISDIR);
  if (S_ISFIFO(mode)) return "a named pipe, not a file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device, not a file";
  if (S_ISSOCK(mode)) return "a socket, not a file";
  return "not a regular file";
}

// Owns the descriptor, so every return below closes it; copying is barred because two owners would
// close it twice.
class Descriptor {
 public:
  explicit Descriptor(int fd) : Fd(fd) {}
  ~Descriptor() {
    if (Fd >= 0) close(Fd);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Fd;
};

}  // namespace

std::optional<KeyScript> ReadScriptFile(const std::string& path, std::string& error,
                                        const ScriptReading& how) {
  auto cannot = [&](const std::string& why) {
    error = std::string("cannot read ") + (how.Recording ? "the recording " : "script ") +
            Shown(path) + ": " + why;
    return std::nullopt;
  };
  // Looked at before it is opened: opening a device or a pipe may already do something.
  struct stat info = {};
  // stat follows links, so a link to a regular file is accepted.
  if (stat(path.c_str(), &info) != 0) return cannot(std::strerror(errno));
  if (const char* why = NotARegularFile(info.st_mode)) return cannot(why);
  // Non-blocking, should a pipe have taken the file's place since.
  const Descriptor file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (file.Fd < 0) return cannot(std::strerror(errno));
  // The name may lead to a different file by now, so the type is checked again on what was really
  // opened.
  if (fstat(file.Fd, &info) != 0) return cannot(std::strerror(errno));
  if (const char* why = NotARegularFile(info.st_mode)) return cannot(why);

  ScriptReader reader(how);
  auto refused = [&] {
    error = Shown(path) + ": " + reader.Error();
    return std::nullopt;
  };
  char chunk[ChunkBytes];
  for (;;) {
    const ssize_t got = read(file.Fd, chunk, sizeof chunk);
    // A signal came before any byte was read; nothing is lost by reading again.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return cannot(std::strerror(errno));
    if (got == 0) break;
    if (!reader.Feed(std::string_view(chunk, static_cast<std::size_t>(got)))) return refused();
  }
  auto script = reader.Finish();
  if (!script) return refused();
  return script;
}

// Pipes and terminals pass here, unlike in ReadScriptFile, since standard input is often one of
// them.
std::string StandardInputRefusal() {
  struct stat info = {};
  if (fstat(STDIN_FILENO, &info) != 0) {
    return errno == EBADF ? "standard input is closed" : std::strerror(errno);
  }
  if (S_ISDIR(info.st_mode)) return std::string("standard input: ") + std::strerror(EISDIR);
  return {};
}
