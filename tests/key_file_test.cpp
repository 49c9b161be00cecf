// The players' own key files as tables: what each good file binds, written from the USB usage
// table (the numbers SDL's scan codes are) and the game's keys as the design lists them, and
// the one line that refuses each bad file.
#include "input/key_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace {

// USB usages of the keys the tables use.
constexpr std::uint16_t KeyK = 0x0E, KeyL = 0x0F, KeyW = 0x1A, Digit1 = 0x1E, Space = 0x2C,
                        F5 = 0x3E, ArrowUp = 0x52, Numpad8 = 0x60;

// Turns the parsed table into a plain map so that a case compares it whole: a binding too many
// fails just as a missing one does. Char alone is compared, so a key marked Extended is reported
// here before its flag is lost.
std::map<std::uint16_t, int> Bound(const KeyBindings& bindings) {
  std::map<std::uint16_t, int> bound;
  for (const auto& [usage, key] : bindings.ByUsage) {
    EXPECT_FALSE(key.Extended) << usage;
    bound[usage] = key.Char;
  }
  return bound;
}

TEST(KeyFile, AGoodFileBindsEachKeyToItsActionsGameKey) {
  struct Case {
    const char* What;
    std::string Text;
    std::map<std::uint16_t, int> Expected;  // usage -> the character the game is typed
  };
  // The character is the one the game is typed, not the one on the bound key: KeyK for player 1's
  // up gives '8'. Two lines may give one action two keys, and both then type the same character.
  const Case cases[] = {
      {"empty", "", {}},
      {"comments and blank lines only", "# my keys\n\n   \t\n# end", {}},
      {"player 1 up on K", "player1-up KeyK\n", {{KeyK, '8'}}},
      {"player 2's up-left types Q, lower case as typed", "player2-up-left KeyK", {{KeyK, 'q'}}},
      {"player 3's down-right is the comma", "player3-down-right KeyL", {{KeyL, ','}}},
      {"colours", "player1-colour-up KeyK\nplayer3-colour-down KeyL", {{KeyK, '+'}, {KeyL, 'p'}}},
      {"menu keys",
       "menu-start Space\nmenu-quit F5\nmenu-faster Digit1\nmenu-slower KeyW\n"
       "menu-more-players KeyK\nmenu-fewer-players KeyL",
       {{Space, 's'}, {F5, 'q'}, {Digit1, '*'}, {KeyW, '/'}, {KeyK, '+'}, {KeyL, '-'}}},
      {"Esc and Enter", "escape ArrowUp\nenter Numpad8", {{ArrowUp, 27}, {Numpad8, 13}}},
      {"an action on two keys", "player1-left KeyK\nplayer1-left KeyL", {{KeyK, '4'}, {KeyL, '4'}}},
      {"spaces, tabs, a comment after the binding, CRLF",
       "  player2-down \t KeyK   # X's place\r\nplayer2-right KeyL\r\n",
       {{KeyK, 'x'}, {KeyL, 'd'}}},
      {"no line break at the end", "player3-up KeyK", {{KeyK, 'i'}}},
  };
  for (const Case& c : cases) {
    std::string error;
    const auto bindings = ParseKeyFile(c.Text, error);
    // ASSERT rather than EXPECT, because the next line dereferences the result; a refused file
    // therefore ends the whole test, and the cases after it do not run.
    ASSERT_TRUE(bindings.has_value()) << c.What << ": " << error;
    EXPECT_EQ(Bound(*bindings), c.Expected) << c.What;
  }
}

// The message is compared in full, so any change to its wording has to be made here too.
TEST(KeyFile, ABadFileIsRefusedNamingTheLine) {
  struct Case {
    std::string Text;
    std::string Error;
  };
  const Case cases[] = {
      {"jump KeyK", "line 1: unknown action 'jump' (see 'orvan --help')"},
      {"# fine\nplayer4-up KeyK", "line 2: unknown action 'player4-up' (see 'orvan --help')"},
      {"Player1-up KeyK", "line 1: unknown action 'Player1-up' (see 'orvan --help')"},
      {"player1-up keyk",
       "line 1: unknown key 'keyk' (keys are named by their place, as in KeyW, Digit1, Numpad8, "
       "ArrowUp)"},
      {"player1-up K",
       "line 1: unknown key 'K' (keys are named by their place, as in KeyW, Digit1, Numpad8, "
       "ArrowUp)"},
      {"player1-up",
       "line 1: expected an action and a key, as in 'player1-up KeyW'; found 1 words"},
      {"\n\nplayer1-up KeyK KeyL",
       "line 3: expected an action and a key, as in 'player1-up KeyW'; found 3 words"},
      {"player1-up KeyK\nplayer2-up KeyK", "line 2: 'KeyK' is bound already on line 1"},
      {"player1-up KeyK\x01",
       "line 1: unknown key 'KeyK\\x01' (keys are named by their place, as in KeyW, Digit1, "
       "Numpad8, ArrowUp)"},
  };
  for (const Case& c : cases) {
    // Fresh for each case, so that a message left by the case before cannot pass for this one's.
    std::string error;
    EXPECT_FALSE(ParseKeyFile(c.Text, error).has_value()) << c.Text;
    EXPECT_EQ(error, c.Error) << c.Text;
  }
}

TEST(KeyFile, AFileByNameIsReadOrRefusedInOneLineNamingIt) {
  // The process number in the name keeps test processes running at the same time out of each
  // other's files.
  const auto folder =
      std::filesystem::temp_directory_path() / ("orvan-key-files-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::string good = (folder / "good").string();
  const std::string bad = (folder / "bad").string();
  const std::string huge = (folder / "huge").string();
  const std::string missing = (folder / "missing").string();
  // Each stream is a temporary, closed at the end of its statement, so the contents are on disk
  // before ReadKeyFile opens the file.
  std::ofstream(good) << "player1-up KeyK\n";
  std::ofstream(bad) << "player1-up KeyK\nplayer1-down Nowhere\n";
  // 70,000 bytes is over the limit of 65,536, and the text is a single comment line, so length is
  // the one thing that can refuse it.
  std::ofstream(huge) << std::string(70'000, '#');
  struct Case {
    std::string Path;
    // Excuses absence alone: a missing file then reads as bindings with no error, while a bad line
    // or a folder is refused even when this is true.
    bool MayBeMissing;
    bool Read;
    std::string Error;
  };
  const Case cases[] = {
      {good, false, true, ""},
      {missing, true, true, ""},
      {missing, false, false, "'" + missing + "': cannot be read (No such file or directory)"},
      {bad, true, false,
       "'" + bad +
           "': key file line 2: unknown key 'Nowhere' (keys are named by their place, "
           "as in KeyW, Digit1, Numpad8, ArrowUp)"},
      {folder.string(), true, false, "'" + folder.string() + "': not a regular file"},
      {huge, false, false, "'" + huge + "': longer than 65536 bytes"},
  };
  for (const Case& c : cases) {
    std::string error;
    const auto bindings = ReadKeyFile(c.Path, c.MayBeMissing, error);
    EXPECT_EQ(bindings.has_value(), c.Read) << c.Path;
    // Checked after a success as well, where the error must have stayed empty.
    EXPECT_EQ(error, c.Error) << c.Path;
  }
  std::filesystem::remove_all(folder);
}

// The configuration folder wins when it is given; an empty one counts as none, and .config under
// the home folder takes its place. With neither, the path comes back empty.
TEST(KeyFile, TheDefaultFileLivesUnderTheUsersConfigurationFolder) {
  EXPECT_EQ(DefaultKeyFilePath("/x/config", "/home/a"), "/x/config/orvan/keys");
  EXPECT_EQ(DefaultKeyFilePath("", "/home/a"), "/home/a/.config/orvan/keys");
  EXPECT_EQ(DefaultKeyFilePath(nullptr, "/home/a"), "/home/a/.config/orvan/keys");
  EXPECT_EQ(DefaultKeyFilePath(nullptr, nullptr), "");
}

TEST(KeyFile, ABoundKeyTypesItsActionAndEveryOtherKeyNothingNew) {
  std::string error;
  const auto bindings = ParseKeyFile("player1-up KeyK\n", error);
  ASSERT_TRUE(bindings.has_value()) << error;
  ASSERT_TRUE(bindings->Typed(KeyK).has_value());
  EXPECT_EQ(bindings->Typed(KeyK)->Char, '8');
  // Player 1's up types '8', yet binding it to KeyK adds no entry for Numpad8: Typed answers only
  // for keys the file names, and an empty answer means the file has no say.
  EXPECT_FALSE(bindings->Typed(Numpad8).has_value()) << "the default key stays as it is";
  EXPECT_FALSE(bindings->Typed(KeyL).has_value());
}

}  // namespace
