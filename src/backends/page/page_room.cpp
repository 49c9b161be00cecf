#include "backends/page/page_room.h"

#include <emscripten.h>

#include <algorithm>
#include <utility>

#include "backends/page/page.h"
#include "backends/page/run_in_page.h"
#include "recording/shown_argument.h"
#include "rooms/room_code.h"

// clang-format off
EM_JS(void, PageRoomOpenJs, (const char* request), { OrvanRoom.open(UTF8ToString(request)); });
EM_JS(void, PageRoomSendJs, (const std::uint8_t* bytes, int length), {
  OrvanRoom.send(HEAPU8.subarray(bytes, bytes + length));
});
EM_JS(void, PageRoomCloseJs, (), { OrvanRoom.close(); });
EM_ASYNC_JS(void, PageRoomWaitJs, (double ms), { await OrvanRoom.wait(ms); });
EM_JS(int, PageAddressJs, (char* buffer, int size), {
  const address = window.location.origin + window.location.pathname;
  stringToUTF8(address, buffer, size);
  return lengthBytesUTF8(address);
});
EM_JS(void, PageRoomLineJs, (const char* line, const char* invite), {
  OrvanRoom.showLine(UTF8ToString(line), UTF8ToString(invite));
});
EM_JS(void, PageRoomMembersJs, (const char* members), {
  OrvanPage.setMembers(UTF8ToString(members));
});
EM_JS(void, PageRoomSeatJs, (int seat), {
  const canvas = document.getElementById('screen');
  if (seat < 0) {
    delete canvas.dataset.seat;
  } else {
    canvas.dataset.seat = String(seat);
  }
});
EM_JS(void, PageRoomEndedJs, (const char* line), { OrvanPage.sayRoomEnd(UTF8ToString(line)); });
EM_JS(void, PageRoomSayJs, (const char* line), { OrvanPage.say(UTF8ToString(line)); });
// clang-format on

namespace {

PageRoomLink* Current = nullptr;

}  // namespace

PageRoomLink::PageRoomLink(const RoomRequest& request) {
  Current = this;
  PageRoomOpenJs(PrintRoomRequest(request).c_str());
}

PageRoomLink::~PageRoomLink() {
  Close();
  Current = nullptr;
}

void PageRoomLink::Close() {
  if (!std::exchange(Open, false)) return;
  PageRoomCloseJs();
}

void PageRoomLink::Send(std::span<const std::uint8_t> bytes) {
  if (Seats && Seats->Readmitting()) return;
  if (Open) PageRoomSendJs(bytes.data(), static_cast<int>(bytes.size()));
}

std::vector<Arrival> PageRoomLink::Receive() {
  std::vector<Arrival> arrivals(std::make_move_iterator(Waiting.begin()),
                                std::make_move_iterator(Waiting.end()));
  Waiting.clear();
  if (Seats) Seats->Handed(arrivals);
  return arrivals;
}

void PageRoomLink::Hand(std::vector<Arrival> arrivals) {
  for (Arrival& arrival : arrivals) Waiting.push_back(std::move(arrival));
}

void PageRoomLink::TakeText(std::string_view text) {
  const auto notice = ParseRoomNotice(text);
  if (!notice) return;
  if (notice->Op == NoticeOp::Welcome && !Welcomed) {
    Welcomed = *notice;
    Seats.emplace(*notice);
  } else if (notice->Op == NoticeOp::Refused) {
    if (ClosedWhy.empty()) ClosedWhy = notice->Reason;
  } else if (Seats) {
    Hand(Seats->FromNotice(*notice));
  }
}

void PageRoomLink::TakeBinary(std::string_view bytes) {
  if (Seats) Hand(Seats->FromStamped(bytes));
}

// Not the server's: no part of a rejoin's log.
void PageRoomLink::TakeChannel(std::string_view bytes) {
  if (auto arrival = StampedArrival(bytes)) Waiting.push_back(std::move(*arrival));
}

void PageRoomLink::TakeInterrupted() {
  if (Seats) Hand(Seats->Interrupted());
}

void PageRoomLink::TakeClosed(std::string_view why) {
  if (ClosedWhy.empty()) ClosedWhy = why.empty() ? "connection closed" : std::string(why);
  Hand(ClosedArrivals());
  Open = false;
}

void PageRoomWait(std::int64_t untilMicros) {
  // A deadline passed already still waits on a timer, so the browser gets its turn.
  const double ms =
      untilMicros < 0
          ? -1.0
          : static_cast<double>(std::max<std::int64_t>(0, untilMicros - PageMicros())) / 1000.0;
  PageRoomWaitJs(ms);
}

std::string PageAddress() {
  char address[2048] = {};
  const int length = PageAddressJs(address, sizeof address);
  return length < static_cast<int>(sizeof address) ? address : "";
}

void PageRoomLine(const std::string& line, const std::string& invite) {
  PageRoomLineJs(line.c_str(), invite.c_str());
  if (line.empty()) PageRoomMembersJs("");
}

void PageRoomMembers(const std::string& members) {
  PageRoomMembersJs(members.c_str());
}

void PageRoomSeat(int seat) {
  PageRoomSeatJs(seat);
}

void PageRoomEnded(const std::string& why) {
  PageRoomEndedJs(why.c_str());
}

void PageRoomSay(const std::string& line) {
  PageRoomSayJs(line.c_str());
}

extern "C" {

// A frame of the room's (`length` bytes at `bytes`), of a kind as page_room.js's FrameKind: 0
// text, 1 binary from the relay, 2 the socket closed for good, with its reason, 3 binary from a
// data channel, 4 the socket lost and being mended. Runs while the program is suspended, and
// never suspends.
EMSCRIPTEN_KEEPALIVE void OrvanRoomFrame(int kind, const char* bytes, int length) {
  if (Current == nullptr) return;
  const std::string_view frame(bytes, static_cast<std::size_t>(length));
  if (kind == 0) Current->TakeText(frame);
  if (kind == 1) Current->TakeBinary(frame);
  if (kind == 2) Current->TakeClosed(frame);
  if (kind == 3) Current->TakeChannel(frame);
  if (kind == 4) Current->TakeInterrupted();
}

// A place in a room chosen on the page: 0 hosts, 3 a quick match, 1 joins, 2 watches the room
// `code`, with the invite's `key` ("" for none; one not a key's form is left out, the code alone
// asked). Returns the refusal, one line; empty when the page goes there at its next wait.
EMSCRIPTEN_KEEPALIVE const char* OrvanChooseRoom(int op, const char* code, const char* key) {
  static std::string refused;
  refused.clear();
  if (op == 0 || op == 3) {
    ChooseRoom({op == 0 ? RoomOp::Host : RoomOp::Quick, {}});
  } else if (const auto room = NormalRoomCode(code)) {
    ChooseRoom({op == 2 ? RoomOp::Watch : RoomOp::Join, *room, {}, IsRoomKey(key) ? key : ""});
  } else {
    refused = "Kod mistnosti je 6 znaku z " + std::string(RoomCodeAlphabet) + ", ne " + Shown(code);
  }
  return refused.c_str();
}
}
