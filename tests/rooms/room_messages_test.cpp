// The rooms' text messages: what a request may be, the notices as the design writes them.
#include "rooms/room_messages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "fuzz/rooms_fuzz_check.h"
#include "rooms/room_code.h"

// Holds the rooms' text messages to their exact form through tables that pair a text with the
// value it must parse to, or with nothing where it must be refused. Accepted values are also
// printed and parsed again, so parser and printer have to change together. Requests, attaches and
// notices each have their own parser and table, and an attach is checked to be no request. The
// last tests cover the seat's stamp in binary messages, the alphabet of room codes, and the fuzz
// target's seeds, which are read from a folder and run through the same check as the fuzzer.
TEST(RoomMessages, RequestsAreTheFiveAndNothingElse) {
  struct Case {
    std::string Text;
    std::optional<RoomRequest> Expected;
  };
  // Members may come in any order and spacing, but a missing, repeated, unknown or wrongly typed
  // one refuses the whole text: the rejoin with "seat":2 fails for that member alone. Codes are
  // raised to capitals, so zz2345 is expected as ZZ2345. Tokens and keys are exactly 32 lower-case
  // hex digits, which is why the rows try 31, 33, capitals and a final g. In a reopen, seats and
  // locks run in parallel, so two seats with one lock are refused, and a missing log reads as the
  // default length.
  const std::vector<Case> cases{
      {R"({"op":"host"})", RoomRequest{RoomOp::Host, ""}},
      {R"( { "op" : "join", "room" : "ABCDEF" } )", RoomRequest{RoomOp::Join, "ABCDEF"}},
      {R"({"room":"zz2345","op":"watch"})", RoomRequest{RoomOp::Watch, "ZZ2345"}},
      {R"({"op":"rejoin","room":"abcdef","token":"0123456789abcdef0123456789abcdef"})",
       RoomRequest{RoomOp::Rejoin, "ABCDEF", "0123456789abcdef0123456789abcdef"}},
      {R"({"op":"rejoin","room":"ABCDEF"})", std::nullopt},
      {R"({"op":"rejoin","token":"0123456789abcdef0123456789abcdef"})", std::nullopt},
      {R"({"op":"rejoin","room":"ABCDEF","token":"0123456789abcdef0123456789abcdef","seat":2})",
       std::nullopt},
      {R"({"op":"rejoin","room":"ABCDEF","token":"0123456789ABCDEF0123456789ABCDEF"})",
       std::nullopt},
      {R"({"op":"rejoin","room":"ABCDEF","token":"0123456789abcdef0123456789abcdef0"})",
       std::nullopt},
      {R"({"op":"rejoin","room":"ABCDEF","token":"0123456789abcdef0123456789abcde"})",
       std::nullopt},
      {R"({"op":"rejoin","room":"ABCDEF","token":"0123456789abcdef0123456789abcdeg"})",
       std::nullopt},
      {R"({"op":"rejoin","room":"ABCDEF","token":7})", std::nullopt},
      {R"({"op":"join","room":"ABCDEF","token":"0123456789abcdef0123456789abcdef"})", std::nullopt},
      // An invite's key beside the code, for a join or a watch alone, in a token's form.
      {R"({"op":"join","room":"abcdef","key":"0123456789abcdef0123456789abcdef"})",
       RoomRequest{RoomOp::Join, "ABCDEF", {}, "0123456789abcdef0123456789abcdef"}},
      {R"({"key":"fedcba9876543210fedcba9876543210","op":"watch","room":"ABCDEF"})",
       RoomRequest{RoomOp::Watch, "ABCDEF", {}, "fedcba9876543210fedcba9876543210"}},
      {R"({"op":"join","room":"ABCDEF","key":"0123456789ABCDEF0123456789ABCDEF"})", std::nullopt},
      {R"({"op":"join","room":"ABCDEF","key":"0123456789abcdef0123456789abcde"})", std::nullopt},
      {R"({"op":"join","room":"ABCDEF","key":""})", std::nullopt},
      {R"({"op":"join","room":"ABCDEF","key":7})", std::nullopt},
      {R"({"op":"join","key":"0123456789abcdef0123456789abcdef"})", std::nullopt},
      {R"({"op":"host","key":"0123456789abcdef0123456789abcdef"})", std::nullopt},
      {R"({"op":"rejoin","room":"ABCDEF","token":"0123456789abcdef0123456789abcdef","key":"0123456789abcdef0123456789abcdef"})",
       std::nullopt},
      // A host opening its room again: its token and key, each guest's seat with its lock, and
      // how long the log that follows is.
      {R"({"op":"reopen","room":"abcdef","token":"0123456789abcdef0123456789abcdef","key":"fedcba9876543210fedcba9876543210","seats":[2,3],"locks":["0011223344556677","8899aabbccddeeff"],"log":12})",
       RoomRequest{RoomOp::Reopen,
                   "ABCDEF",
                   "0123456789abcdef0123456789abcdef",
                   "fedcba9876543210fedcba9876543210",
                   {2, 3},
                   {"0011223344556677", "8899aabbccddeeff"},
                   12}},
      {R"({"op":"reopen","room":"ABCDEF","token":"0123456789abcdef0123456789abcdef","key":"fedcba9876543210fedcba9876543210","seats":[],"locks":[]})",
       RoomRequest{RoomOp::Reopen, "ABCDEF", "0123456789abcdef0123456789abcdef",
                   "fedcba9876543210fedcba9876543210"}},
      // The host's seat is its own; a lock for each seat; a key, a token and locks of their form.
      {R"({"op":"reopen","room":"ABCDEF","token":"0123456789abcdef0123456789abcdef","key":"fedcba9876543210fedcba9876543210","seats":[1],"locks":["0011223344556677"]})",
       std::nullopt},
      {R"({"op":"reopen","room":"ABCDEF","token":"0123456789abcdef0123456789abcdef","key":"fedcba9876543210fedcba9876543210","seats":[0],"locks":["0011223344556677"]})",
       std::nullopt},
      {R"({"op":"reopen","room":"ABCDEF","token":"0123456789abcdef0123456789abcdef","key":"fedcba9876543210fedcba9876543210","seats":[2,3],"locks":["0011223344556677"]})",
       std::nullopt},
      {R"({"op":"reopen","room":"ABCDEF","token":"0123456789abcdef0123456789abcdef","key":"fedcba9876543210fedcba9876543210","seats":[2],"locks":["001122334455667"]})",
       std::nullopt},
      {R"({"op":"reopen","room":"ABCDEF","token":"0123456789abcdef0123456789abcdef","seats":[],"locks":[]})",
       std::nullopt},
      {R"({"op":"reopen","room":"ABCDEF","key":"fedcba9876543210fedcba9876543210","seats":[],"locks":[]})",
       std::nullopt},
      {R"({"op":"reopen","room":"ABCDEF","token":"0123456789abcdef0123456789abcdef","key":"fedcba9876543210fedcba9876543210","seats":[],"locks":[],"log":-1})",
       std::nullopt},
      {R"({"op":"reopen","room":"ABCDEF","token":"0123456789abcdef0123456789abcdef","key":"fedcba9876543210fedcba9876543210","locks":[]})",
       std::nullopt},
      {R"({"op":"host","room":"ABCDEF"})", std::nullopt},
      {R"({"op":"join"})", std::nullopt},
      {R"({"op":"join","room":7})", std::nullopt},
      {R"({"op":"join","room":"ABCDEFG"})", std::nullopt},
      {R"({"op":"join","room":"ABCDE1"})", std::nullopt},
      {R"({"op":"watch","room":"ABCDEL"})", std::nullopt},
      {R"({"op":"Host"})", std::nullopt},
      {R"({"op":["host"]})", std::nullopt},
      {R"({"op":"host","op":"join"})", std::nullopt},
      {R"("host")", std::nullopt},
      {R"({"op":"host"} trailing)", std::nullopt},
      {"", std::nullopt},
      {"{", std::nullopt},
      {R"({"op":"host","pad":")" + std::string(MaxControlMessageBytes, ' ') + R"("})",
       std::nullopt},
  };
  for (const Case& each : cases) {
    EXPECT_EQ(ParseRoomRequest(each.Text), each.Expected) << each.Text;
    // Only an accepted row has a value to print. The values are compared and not the texts, since
    // member order, spacing and a code's lower case do not survive parsing.
    if (each.Expected) {
      EXPECT_EQ(ParseRoomRequest(PrintRoomRequest(*each.Expected)), each.Expected);
    }
  }
}

TEST(RoomMessages, AnAttachNamesARoomAndASeatsTokenAndNothingElse) {
  // Spliced into the rows so that each one differs from a good attach in a single point; the row
  // that adds a 0 after it makes a token of 33 digits.
  const std::string token = "0123456789abcdef0123456789abcdef";
  struct Case {
    std::string Text;
    std::optional<AttachRequest> Expected;
  };
  // The same strictness as for requests: both room and token are needed, the op is matched with
  // its case, and an extra seat or a second op refuses the text. The bytes 4b 01 are a K followed
  // by a seat number, the start of a stamped game message, which must not pass for an attach.
  const std::vector<Case> cases{
      {R"({"op":"attach","room":"ABCDEF","token":")" + token + R"("})",
       AttachRequest{"ABCDEF", token}},
      {R"({ "token":")" + token + R"(", "room":"abc234", "op":"attach" })",
       AttachRequest{"ABC234", token}},
      {R"({"op":"attach","room":"ABCDEF"})", std::nullopt},
      {R"({"op":"attach","token":")" + token + R"("})", std::nullopt},
      {R"({"op":"attach","room":"ABCDE1","token":")" + token + R"("})", std::nullopt},
      {R"({"op":"attach","room":"ABCDEF","token":"0123456789ABCDEF0123456789ABCDEF"})",
       std::nullopt},
      {R"({"op":"attach","room":"ABCDEF","token":")" + token + R"(0"})", std::nullopt},
      {R"({"op":"attach","room":"ABCDEF","token":")" + token + R"(","seat":2})", std::nullopt},
      {R"({"op":"attach","room":"ABCDEF","token":")" + token + R"(","op":"attach"})", std::nullopt},
      {R"({"op":"rejoin","room":"ABCDEF","token":")" + token + R"("})", std::nullopt},
      {R"({"op":"Attach","room":"ABCDEF","token":")" + token + R"("})", std::nullopt},
      {R"({"op":"attach","room":"ABCDEF","token":")" + token + R"("} x)", std::nullopt},
      {"\x4b\x01", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& each : cases) {
    EXPECT_EQ(ParseAttachRequest(each.Text), each.Expected) << each.Text;
    // As with requests, the way back is tried only where there is a value; abc234 comes back as
    // ABC234.
    if (each.Expected) {
      EXPECT_EQ(ParseAttachRequest(PrintAttachRequest(*each.Expected)), each.Expected);
    }
  }
  // The WebSocket's first message is never an attach: the seat's token goes over its own path.
  EXPECT_FALSE(ParseRoomRequest(R"({"op":"attach","room":"ABCDEF","token":")" + token + R"("})"));
}

TEST(RoomMessages, NoticesAreWrittenAsTheDesignNamesThem) {
  // The rows fill the notice by position: op, room, seat, seats, reason, token, log, key, locks,
  // UDP endpoint, back. A member added anywhere but at the end shifts the values of the rows that
  // reach past it.
  struct Case {
    RoomNotice Notice;
    std::string Text;
  };
  // What a text leaves out reads as empty, zero or false: a welcome without "log" equals one whose
  // log is 0. Locks go with the seats by position, so with seats [1,3] the lock 0011223344556677
  // is seat 1's and 8899aabbccddeeff is seat 3's. An arrival has just one seat, and its lock is
  // written as "lock" but held as a list of one.
  const std::vector<Case> cases{
      {{NoticeOp::Welcome, "ABCDEF", 2, {1, 2}, {}},
       R"({"op":"welcome","room":"ABCDEF","seat":2,"seats":[1,2]})"},
      {{NoticeOp::Welcome, "ABCDEF", 0, {}, {}},
       R"({"op":"welcome","room":"ABCDEF","seat":0,"seats":[]})"},
      {{NoticeOp::Welcome, "ABCDEF", 2, {1, 2}, {}, "0123456789abcdef0123456789abcdef", 0},
       R"({"op":"welcome","room":"ABCDEF","seat":2,"seats":[1,2],"token":"0123456789abcdef0123456789abcdef"})"},
      {{NoticeOp::Welcome, "ABCDEF", 3, {1, 3}, {}, "0123456789abcdef0123456789abcdef", 17},
       R"({"op":"welcome","room":"ABCDEF","seat":3,"seats":[1,3],"token":"0123456789abcdef0123456789abcdef","log":17})"},
      {{NoticeOp::Welcome, "ABCDEF", 0, {1}, {}, {}, 5},
       R"({"op":"welcome","room":"ABCDEF","seat":0,"seats":[1],"log":5})"},
      {{NoticeOp::Welcome,
        "ABCDEF",
        1,
        {1},
        {},
        "0123456789abcdef0123456789abcdef",
        0,
        "fedcba9876543210fedcba9876543210"},
       R"({"op":"welcome","room":"ABCDEF","seat":1,"seats":[1],"token":"0123456789abcdef0123456789abcdef","key":"fedcba9876543210fedcba9876543210"})"},
      {{NoticeOp::Welcome,
        "ABCDEF",
        2,
        {1, 2},
        {},
        "0123456789abcdef0123456789abcdef",
        3,
        {},
        {},
        {},
        true},
       R"({"op":"welcome","room":"ABCDEF","seat":2,"seats":[1,2],"token":"0123456789abcdef0123456789abcdef","log":3,"back":true})"},
      {{NoticeOp::Arrived, {}, 3, {}, {}}, R"({"op":"arrived","seat":3})"},
      // Each taken seat's lock beside it, and the UDP port of the process holding the room.
      {{NoticeOp::Welcome,
        "ABCDEF",
        0,
        {1, 3},
        {},
        {},
        0,
        {},
        {"0011223344556677", "8899aabbccddeeff"},
        "192.0.2.7:8001"},
       R"({"op":"welcome","room":"ABCDEF","seat":0,"seats":[1,3],"locks":["0011223344556677","8899aabbccddeeff"],"udp":"192.0.2.7:8001"})"},
      {{NoticeOp::Arrived, {}, 2, {}, {}, {}, 0, {}, {"0011223344556677"}},
       R"({"op":"arrived","seat":2,"lock":"0011223344556677"})"},
      {{NoticeOp::Left, {}, 0, {}, {}}, R"({"op":"left","seat":0})"},
      {{NoticeOp::Refused, {}, 0, {}, "room full"}, R"({"op":"refused","reason":"room full"})"},
      {{NoticeOp::LogFull, {}, 0, {}, {}}, R"({"op":"log-full"})"},
  };
  for (const Case& each : cases) {
    auto read = ParseRoomNotice(each.Text);
    EXPECT_EQ(read, each.Notice) << each.Text;
    // Notices are compared here, not texts: the value must come through its own printing
    // unchanged, whatever order the printer writes the members in.
    EXPECT_EQ(ParseRoomNotice(PrintRoomNotice(each.Notice)), each.Notice) << each.Text;
  }
  // Seats run from 0 to 3, so 4 and -1 fail. Seat 0 is a watcher's and can have no token, no lock
  // and no "back". "back" is written only when true, so an explicit false is refused as well. One
  // lock for two seats fails, as does a lock of 14 digits where 16 are needed. The log must be a
  // whole number from zero up, so "3" in quotes and 1.5 both fail.
  for (
      std::string bad :
      {R"({"op":"arrived","seat":4})",
       R"({"op":"welcome","room":"ABCDEF"})",
       R"({"op":"left","seat":-1})",
       R"({"op":"hello"})",
       R"({"op":"welcome","room":"ABCDEF","seat":0,"seats":[1],"token":"0123456789abcdef0123456789abcdef"})",
       R"({"op":"welcome","room":"ABCDEF","seat":2,"seats":[1,2],"token":"0123456789abcdef0123456789abcde"})",
       R"({"op":"welcome","room":"ABCDEF","seat":2,"seats":[1,2],"token":"0123456789ABCDEF0123456789ABCDEF"})",
       R"({"op":"welcome","room":"ABCDEF","seat":1,"seats":[1],"key":"fedcba98"})",
       R"({"op":"welcome","room":"ABCDEF","seat":2,"seats":[1,2],"log":-1})",
       R"({"op":"welcome","room":"ABCDEF","seat":2,"seats":[1,2],"log":"3"})",
       R"({"op":"welcome","room":"ABCDEF","seat":2,"seats":[1,2],"log":1.5})",
       R"({"op":"welcome","room":"ABCDEF","seat":2,"seats":[1,2],"locks":["0011223344556677"]})",
       R"({"op":"welcome","room":"ABCDEF","seat":2,"seats":[2],"locks":["00112233445566"]})",
       R"({"op":"welcome","room":"ABCDEF","seat":2,"seats":[2],"udp":""})",
       R"({"op":"welcome","room":"ABCDEF","seat":2,"seats":[2],"udp":7})",
       R"({"op":"arrived","seat":0,"lock":"0011223344556677"})",
       R"({"op":"left","seat":2,"lock":"0011223344556677"})",
       R"({"op":"refused","reason":"\udd00"})",
       R"({"op":"refused","reason":"a\ud800"})",
       R"({"op":"welcome","room":"ABCDEF","seat":2,"seats":[1,2],"token":"0123456789abcdef0123456789abcdef","back":false})",
       R"({"op":"welcome","room":"ABCDEF","seat":0,"seats":[1],"back":true})",
       "{\"op\":\"refused\",\"reason\":\"\xff\"}"}) {
    EXPECT_FALSE(ParseRoomNotice(bad)) << bad;
  }
}

TEST(RoomMessages, TheStampGoesAfterTheType) {
  // Four bytes become five: K, 02, a, b, c. The type stays first, so a receiver can still tell the
  // kind from the first byte. The literal is split after \x02 because a hex escape takes in every
  // hex digit that follows, and a, b and c are hex digits.
  EXPECT_EQ(StampedMessage("Kabc", 2), std::string("K\x02"
                                                   "abc",
                                                   5));
  // A message of the type alone still gets its stamp, with nothing after it.
  EXPECT_EQ(StampedMessage("T", 1), std::string("T\x01", 2));
}

TEST(RoomCodes, HaveNoLookAlikes) {
  for (char c : std::string("0O1IL")) {
    EXPECT_EQ(RoomCodeAlphabet.find(c), std::string_view::npos) << c;
  }
  EXPECT_EQ(RoomCodeAlphabet.size(), 31u);  // 26 letters and 8 digits, less the five
  EXPECT_EQ(NormalRoomCode("abc234"), "ABC234");
  EXPECT_FALSE(NormalRoomCode("abc23"));
  // The right length, but raising the o gives O, which the alphabet lacks. It is refused and not
  // read as a zero.
  EXPECT_FALSE(NormalRoomCode("abc23o"));
}

// Every seed of the rooms' fuzz target (and anything it found that was copied there) keeps the
// fuzz rules in every build, not only the fuzzing one.
TEST(RoomMessages, EveryFuzzSeedKeepsTheRules) {
  // Counted so that the test cannot pass by finding nothing to check.
  std::size_t count = 0;
  // The folder's path is set by the build. If the folder is not there, the iterator throws and the
  // test fails.
  for (const auto& entry : std::filesystem::directory_iterator(ORVAN_ROOMS_CORPUS)) {
    // Binary, since a seed may hold any bytes and must reach the check unchanged.
    std::ifstream file(entry.path(), std::ios::binary);
    // The extra parentheses around the first iterator are needed: without them the line would
    // declare a function and not a string.
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The length goes along with the pointer, so a seed with a zero byte in it is checked to its
    // end. The check answers with text, which a failure shows beside the seed's path.
    EXPECT_EQ(CheckRoomMessage(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
              "")
        << entry.path();
    ++count;
  }
  // A floor and not an exact number, so seeds can be added without touching the test, while an
  // emptied folder fails it.
  EXPECT_GE(count, 10u);
}
