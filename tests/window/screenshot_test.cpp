// The screenshot key's file: where it goes, what it is named, that nothing is written over, and
// the one line that tells either.
#include "backends/window/screenshot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/headless_run_helper.h"
#include "support/output_decoders.h"
#include "support/scratch_folder.h"

namespace {

class ScreenshotTest : public ScratchFolder {
 protected:
  ScreenshotTest() : ScratchFolder("orvan-screenshot-test") {}

  static std::string Read(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
  }
};

// 2026-12-24 19:05:09, local time.
std::tm ChristmasEve() {
  std::tm at = {};
  at.tm_year = 2026 - 1900;
  at.tm_mon = 11;
  at.tm_mday = 24;
  at.tm_hour = 19;
  at.tm_min = 5;
  at.tm_sec = 9;
  return at;
}

TEST(PicturesFolder, TheUsersOwnElsePicturesAtHome) {
  struct Case {
    const char* Pictures;
    const char* Home;
    std::string Expected;
  };
  const Case cases[] = {
      {"/home/eva/Obrazky", "/home/eva", "/home/eva/Obrazky"},
      {nullptr, "/home/eva", "/home/eva/Pictures"},
      {"", "/home/eva", "/home/eva/Pictures"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PicturesFolderOf(c.Pictures, c.Home), c.Expected) << (c.Pictures ? c.Pictures : "");
  }
}

// Three shots in one second beside a file of the second's first name: every name is new, in
// the order the key was pressed, and what was there before is left as it was.
TEST_F(ScreenshotTest, NamedByTheSecondAndNumberedNeverOverwriting) {
  const ScriptRun menu = RunScript(TypeText(0, "++"));
  const std::filesystem::path folder = Dir / "Pictures" / "new";  // made, parents and all
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "orvan-20261224-190509-2.png") << "a player's own file";
  const std::string lines[] = {
      SaveScreenshot(menu.Screen, folder.string(), ChristmasEve()),
      SaveScreenshot(menu.Screen, folder.string(), ChristmasEve()),
      SaveScreenshot(menu.Screen, folder.string(), ChristmasEve()),
  };
  const char* names[] = {"orvan-20261224-190509.png", "orvan-20261224-190509-3.png",
                         "orvan-20261224-190509-4.png"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(lines[i], "orvan: the screen is saved as '" + (folder / names[i]).string() + "'");
    const DecodedImage image = DecodePng(Read(folder / names[i]));
    EXPECT_EQ(image.Width, 640);
    EXPECT_EQ(image.Height, 480);
    EXPECT_EQ(image.Channels, 3);
  }
  EXPECT_EQ(Read(folder / "orvan-20261224-190509-2.png"), "a player's own file");
}

TEST_F(ScreenshotTest, MadeInAFolderNotThereYet) {
  const ScriptRun menu = RunScript("");
  const std::filesystem::path folder = Dir / "a" / "b";
  SaveScreenshot(menu.Screen, folder.string(), ChristmasEve());
  EXPECT_TRUE(std::filesystem::is_regular_file(folder / "orvan-20261224-190509.png"));
}

// A folder that cannot be made or written in: one line naming it and why, and no file.
TEST_F(ScreenshotTest, AFolderThatCannotBeUsedIsToldInOneLine) {
  const ScriptRun menu = RunScript("");
  const std::string file = Write("a-file", "not a folder");
  const std::string folder = file + "/shots";
  const std::string line = SaveScreenshot(menu.Screen, folder, ChristmasEve());
  EXPECT_EQ(line.rfind("orvan: cannot save the screen in '" + folder + "': ", 0), 0u) << line;
  EXPECT_EQ(line.find('\n'), std::string::npos);
  EXPECT_EQ(Read(file), "not a folder");
}

}  // namespace
