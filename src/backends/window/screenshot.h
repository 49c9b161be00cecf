#pragma once
// The screenshot key's file: the screen as shown, one image pixel a game pixel, saved as a PNG
// named by the moment into the user's pictures folder, never over a file already there.
#include <ctime>
#include <string>
#include <thread>

#include "services/backend.h"

// The folder screenshots go to: `pictures` (the user's own pictures folder, from their
// user-dirs.dirs) when named, else ~/Pictures under `home`.
std::string PicturesFolderOf(const char* pictures, const char* home);
// The same for this user, as their desktop names it.
std::string UserPicturesFolder();

// Saves `screen` into `folder` (made, with its parents, when missing) as
// orvan-YYYYMMDD-HHMMSS.png for the local time `at`, or with -2, -3... before .png once that
// name is taken. Returns the one line that says where it went, or why it could not.
std::string SaveScreenshot(const FrameBuffer& screen, const std::string& folder, const std::tm& at);

// The screenshot key's work, off the window thread: compressing a screen takes about a tenth of
// a second, in which the window would show no frame and pass on no key.
class ScreenshotTaker {
 public:
  ScreenshotTaker() = default;
  ScreenshotTaker(const ScreenshotTaker&) = delete;
  ScreenshotTaker& operator=(const ScreenshotTaker&) = delete;
  ~ScreenshotTaker();

  // Saves a copy of `screen` into the user's pictures folder, stamped with the time now, and
  // says so on standard error; a shot still being saved is finished first.
  void Take(const FrameBuffer& screen);
  // Returns once the shot being saved, if any, is in its file.
  void Finish();

 private:
  std::thread Saving;
};
