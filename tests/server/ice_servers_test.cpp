// What GET /ice hands a seated page: TURN credentials in the form a TURN server checks, to
// seated members alone; the form's HMAC against values computed apart (Python's hmac module).
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "server_fixture.h"
#include "turn_credentials.h"

namespace {

// Checks the username, "expiry:id", and the password made from it against fixed values, so an
// error shared by both sides of the server tests below cannot hide here.
TEST(TurnCredentials, AreTheUsernamesHmacInBase64) {
  struct Case {
    const char* Secret;
    std::int64_t Expiry;
    const char* Id;
    const char* Password;
  };
  // base64.b64encode(hmac.new(secret, username, hashlib.sha1).digest())
  for (const Case& each : {
           // The username signed here is "1767225600:ABCDEF-1". The last case's secret is 74
           // bytes: HMAC hashes a key longer than its 64-byte block first, a path the short
           // secrets don't reach.
           Case{"north-wind", 1767225600, "ABCDEF-1", "oYgwdK+n1sxndbNGpNRfLm9PAAg="},
           Case{"x", 0, "K7QXMA-3", "G1KUQB5h3MQyV2+9Rsqt90H9Lyo="},
           Case{"a secret of some length, longer than the sixty-four bytes of a SHA-1 block",
                1800000000, "ZZZZZZ-2", "jIzX0J9ikEKmTJXeBDPZexw9Vsg="},
       }) {
    const TurnCredentials credentials = TurnCredentialsFor(each.Secret, each.Expiry, each.Id);
    EXPECT_EQ(credentials.Username, std::to_string(each.Expiry) + ":" + each.Id);
    EXPECT_EQ(credentials.Password, each.Password) << each.Secret;
  }
}

// An empty token leaves the Authorization header out altogether, rather than sending it empty.
HttpAnswer AskIce(std::uint16_t port, const std::string& room, const std::string& token) {
  std::string request = "GET /ice?room=" + room + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
  if (!token.empty()) request += "Authorization: Bearer " + token + "\r\n";
  return FetchRaw(port, request + "\r\n");
}

// Writes the TURN secret to a file before each test and removes it after. The process id in the
// name keeps test processes running side by side from sharing, and deleting, one file.
class IceServers : public ::testing::Test {
 protected:
  void SetUp() override {
    secretFile_ =
        std::filesystem::temp_directory_path() / ("orvan-turn-secret-" + std::to_string(getpid()));
    // The line end is not part of the secret: the credentials are later compared with ones made
    // from "north-wind" alone.
    std::ofstream(secretFile_) << "north-wind\n";
  }
  void TearDown() override { std::filesystem::remove(secretFile_); }

  // Any directory that exists will do, as these tests fetch no file from it.
  std::vector<std::string> Site() const {
    return {"--site", std::filesystem::temp_directory_path().string()};
  }

  std::filesystem::path secretFile_;
};

// Seats a host and a guest, asks as the guest, then takes the answer's username apart to check the
// id, the expiry and the password in turn.
TEST_F(IceServers, GiveSeatsCredentialsThatExpire) {
  auto arguments = Site();
  arguments.insert(arguments.end(), {"--turn-url", "turn:192.0.2.7:3478", "--turn-secret-file",
                                     secretFile_.string()});
  ServerProcess server(ORVAN_SERVER_EXE, arguments);
  ASSERT_NE(server.Port(), 0);
  TestClient host(server.Port());
  auto welcome = host.Ask({RoomOp::Host, {}});
  ASSERT_TRUE(welcome && welcome->Op == NoticeOp::Welcome);
  TestClient guest(server.Port());
  auto joined = guest.Ask({RoomOp::Join, welcome->Room});
  ASSERT_TRUE(joined && joined->Op == NoticeOp::Welcome);

  // Wall-clock seconds since 1970, not a steady clock, because the username's expiry is counted
  // the same way.
  const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
  const HttpAnswer answer = AskIce(server.Port(), joined->Room, joined->Token);
  ASSERT_EQ(answer.Status, 200) << answer.Body;
  EXPECT_EQ(answer.ContentType, "application/json");
  const auto json = nlohmann::json::parse(answer.Body);
  ASSERT_EQ(json["iceServers"].size(), 1u) << answer.Body;
  const auto& turn = json["iceServers"][0];
  EXPECT_EQ(turn["urls"], "turn:192.0.2.7:3478");
  const std::string username = turn["username"];
  const auto colon = username.find(':');
  ASSERT_NE(colon, std::string::npos) << username;
  // The guest took the second seat, so for room "ABCDEF" the id is "ABCDEF-2".
  EXPECT_EQ(username.substr(colon + 1), welcome->Room + "-2");
  // Half a day on, give or take the test's own minute.
  const std::int64_t expiry = std::stoll(username.substr(0, colon));
  // 12 * 3600 is 43200 seconds, so the expiry must lie from 43140 to 43260 seconds after now.
  EXPECT_GE(expiry, now + 12 * 3600 - 60);
  EXPECT_LE(expiry, now + 12 * 3600 + 60);
  // The server picks the expiry, so the expected password can only be computed from the one it
  // sent back.
  EXPECT_EQ(turn["credential"],
            TurnCredentialsFor("north-wind", expiry, welcome->Room + "-2").Password);

  // A wrong token, another room's code, no token (a watcher has none): nothing for them.
  const std::string wrong(32, 'a');
  // The second pair carries the host's real token, so its refusal shows that a token counts only
  // together with its own room.
  for (const auto& [room, token] : std::vector<std::pair<std::string, std::string>>{
           {welcome->Room, wrong}, {"AAAAAA", welcome->Token}, {welcome->Room, ""}}) {
    const HttpAnswer refused = AskIce(server.Port(), room, token);
    EXPECT_EQ(refused.Status, 403) << room << " " << token;
    EXPECT_EQ(refused.Body.find("credential"), std::string::npos);
  }
}

// Even a seated host gets an empty list with status 200, not an error, when the server was started
// without TURN options.
TEST_F(IceServers, AreNoneWithoutATurnServer) {
  ServerProcess server(ORVAN_SERVER_EXE, Site());
  ASSERT_NE(server.Port(), 0);
  TestClient host(server.Port());
  auto welcome = host.Ask({RoomOp::Host, {}});
  ASSERT_TRUE(welcome && welcome->Op == NoticeOp::Welcome);
  const HttpAnswer answer = AskIce(server.Port(), welcome->Room, welcome->Token);
  EXPECT_EQ(answer.Status, 200);
  // Compared as parsed JSON, so spacing in the body doesn't matter.
  EXPECT_EQ(nlohmann::json::parse(answer.Body), nlohmann::json::parse(R"({"iceServers":[]})"));
}

// A URL without a secret file, a secret file without a URL, a URL of another scheme and a secret
// file that doesn't exist each end the server with exit code 2.
TEST_F(IceServers, OptionsAreRefusedApart) {
  const std::string secret = secretFile_.string();
  for (const std::string& options :
       {std::string("--turn-url turn:192.0.2.7:3478"), "--turn-secret-file " + secret,
        "--turn-url http://192.0.2.7/ --turn-secret-file " + secret,
        "--turn-url turn:192.0.2.7:3478 --turn-secret-file " + secret + ".missing"}) {
    // The shell splits the options at spaces, so the secret's path must hold none. The call
    // returns only once the command ends: a server that accepted the options and ran on would hold
    // the test here.
    const int status =
        std::system((ORVAN_SERVER_EXE " --port 0 " + options + " 2>/dev/null").c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << options;
  }
}

}  // namespace
