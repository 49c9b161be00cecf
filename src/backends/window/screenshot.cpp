#include "backends/window/screenshot.h"

#include <fcntl.h>
#include <glib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "backends/shared/screen_png.h"
#include "recording/shown_argument.h"

namespace {

// Past this many shots in one second the folder is surely not ours to fill.
constexpr int MostNamesTried = 1000;
// A path is shown whole (escaped as any value is): the player must find the file.
constexpr std::size_t WholePath = 4096;

std::string NameOf(const std::tm& at, int number) {
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &at);
  // Appended piece by piece: gcc 12's -O2 takes a literal put before a string for an
  // overlapping copy (-Wrestrict).
  std::string name = "orvan-";
  name += stamp;
  if (number > 1) {
    name += '-';
    name += std::to_string(number);
  }
  return name + ".png";
}

std::string Refused(const std::string& folder, const std::string& why) {
  return "orvan: cannot save the screen in " + Shown(folder, WholePath) + ": " + why;
}

bool WriteWhole(int fd, const std::vector<std::uint8_t>& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t written = write(fd, bytes.data() + done, bytes.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written == 0) errno = ENOSPC;  // no room, though write says nothing
    if (written <= 0) return false;
    done += static_cast<std::size_t>(written);
  }
  return true;
}

}  // namespace

std::string PicturesFolderOf(const char* pictures, const char* home) {
  if (pictures != nullptr && *pictures != '\0') return pictures;
  return std::string(home != nullptr ? home : "") + "/Pictures";
}

std::string UserPicturesFolder() {
  // GLib reads user-dirs.dirs as the desktop writes it (quoting, $HOME), in
  // $XDG_CONFIG_HOME or ~/.config.
  return PicturesFolderOf(g_get_user_special_dir(G_USER_DIRECTORY_PICTURES), g_get_home_dir());
}

std::string SaveScreenshot(const FrameBuffer& screen, const std::string& folder,
                           const std::tm& at) {
  std::error_code failed;
  std::filesystem::create_directories(folder, failed);
  if (failed) return Refused(folder, failed.message());
  const std::vector<std::uint8_t> png = EncodeScreenPng(screen);
  for (int number = 1; number <= MostNamesTried; ++number) {
    const std::string path = (std::filesystem::path(folder) / NameOf(at, number)).string();
    // O_EXCL: an earlier shot of the same second, or any file of that name, is never written
    // over, and no link is followed.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0644);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return Refused(folder, std::strerror(errno));
    const bool written = WriteWhole(fd, png);
    const int writeError = errno;
    if (close(fd) != 0 || !written) {
      unlink(path.c_str());  // half a picture is no picture
      return Refused(folder, std::strerror(written ? errno : writeError));
    }
    return "orvan: the screen is saved as " + Shown(path, WholePath);
  }
  return Refused(folder, "every name for this second is taken");
}

ScreenshotTaker::~ScreenshotTaker() {
  Finish();
}

void ScreenshotTaker::Finish() {
  if (Saving.joinable()) Saving.join();
}

void ScreenshotTaker::Take(const FrameBuffer& screen) {
  const std::time_t now = std::time(nullptr);
  std::tm local = {};
  localtime_r(&now, &local);
  Finish();
  Saving = std::thread([screen, local] {
    const std::string told = SaveScreenshot(screen, UserPicturesFolder(), local);
    std::fprintf(stderr, "%s\n", told.c_str());
  });
}
