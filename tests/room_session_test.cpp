// orvan --host and --join before the window opens: the server named in the user's file, and a
// place that cannot be taken refused in one line before anything is played or written.
#include "programs/room_session.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

class RoomPlace : public ::testing::Test {
 protected:
  void SetUp() override {
    Dir = fs::temp_directory_path() / ("orvan-room-session-" + std::to_string(::getpid()));
    fs::remove_all(Dir);
    fs::create_directories(Dir);
  }
  void TearDown() override { fs::remove_all(Dir); }

  fs::path Dir;
};

TEST_F(RoomPlace, TheServerFileHoldsOneUrlOrIsRefusedInOneLine) {
  struct Case {
    const char* Text;    // null: no file
    const char* Server;  // empty: refused
  };
  const Case cases[] = {
      {nullptr, "ws://fallback:8000/"},
      {"ws://games:9000/\n", "ws://games:9000/"},
      {"  http://games/  \n\n", "http://games/"},
      {"ws://games:9000/", "ws://games:9000/"},
      {"", ""},
      {"\n \n", ""},
      {"ws://a/ ws://b/\n", ""},
      {"no server here\n", ""},
      {"https://games/\n", "https://games/"},
      {"ftp://games/\n", ""},
      {"/", ""},  // a folder in the file's place
  };
  for (const Case& c : cases) {
    const fs::path path = Dir / "server";
    fs::remove_all(path);
    if (c.Text != nullptr) std::ofstream(path, std::ios::binary) << c.Text;
    if (c.Text != nullptr && std::string(c.Text) == "/") {
      fs::remove(path);
      fs::create_directory(path);
    }
    std::string error;
    const std::string server = ConfiguredServer(path.string(), "ws://fallback:8000/", error);
    const std::string shown = c.Text == nullptr ? "(none)" : c.Text;
    EXPECT_EQ(server, c.Server) << shown;
    if (*c.Server == '\0') {
      EXPECT_NE(error.find("server file"), std::string::npos) << shown << ": " << error;
      EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    } else {
      EXPECT_EQ(error, "") << shown;
    }
  }
}

// Nothing listens on port 1 of the loopback, so a room there is out of reach at once.
TEST_F(RoomPlace, APlaceThatCannotBeTakenIsRefusedInOneLineAndLeavesNoRecording) {
  struct Case {
    bool Host;
    const char* Join;
    const char* Server;
    const char* Record;  // a name in the test's folder, or empty
    const char* Says;
  };
  const Case cases[] = {
      {true, "", "nonsense", "", "the server 'nonsense' is not a server's address"},
      {true, "", "ws://127.0.0.1:1/", "room.txt",
       "no server runs at 127.0.0.1:1: start one with orvan-server"},
      {false, "K7QXMA", "ws://127.0.0.1:1/", "", "cannot take a place in the room at"},
      {false, "IIIIII", "ws://127.0.0.1:1/", "", "or a room's code, not 'IIIIII'"},
      {false, "http://127.0.0.1:1/", "ws://127.0.0.1:1/", "", "URL?room=CODE, not"},
      {false, "https://127.0.0.1:1/?room=K7QXMA", "ws://127.0.0.1:1/", "",
       "cannot take a place in the room at 'https://127.0.0.1:1/?room=K7QXMA'"},
      {false, "ftp://games/?room=K7QXMA", "ws://127.0.0.1:1/", "", "--join takes an invite link"},
      {true, "", "ws://127.0.0.1:1/", "missing/room.txt", "room.txt"},
      {true, "", "ws://127.0.0.1:1/", "", "or name another with --server URL"},
  };
  for (const Case& c : cases) {
    CommandLine line;
    line.Host = c.Host;
    line.JoinLink = c.Join;
    if (*c.Record != '\0') line.RecordPath = (Dir / c.Record).string();
    WindowOptions window;
    RoomSession session;
    std::string error;
    EXPECT_FALSE(TakePlace(line, c.Server, window, session, error)) << c.Join << c.Server;
    EXPECT_NE(error.find(c.Says), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    EXPECT_FALSE(window.Room) << error;
    EXPECT_TRUE(fs::is_empty(Dir)) << "no recording is left: " << error;
  }
}

}  // namespace
