#pragma once
// The page's place in a room on the server the page came from: the browser's WebSocket
// (page_room.js) only moves frames, and this side reads them with the code every member shares.
// Beside the server's relay, page_rtc.js carries messages to other pages over data channels
// that may lose them, repeat them (one copy each way) and change their order. A socket lost
// without the page closing it is mended by page_room.js (a seat rejoins with its token); this
// side tells the game so, and what the welcome after it changed, as every member does.
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "online/peer_link.h"
#include "room_client/room_arrivals.h"
#include "rooms/room_messages.h"

class PageRoomLink final : public PeerLink {
 public:
  // Opens the socket; the request goes once it is open. One link at a time.
  explicit PageRoomLink(const RoomRequest& request);
  ~PageRoomLink() override;
  PageRoomLink(const PageRoomLink&) = delete;
  PageRoomLink& operator=(const PageRoomLink&) = delete;

  void Send(std::span<const std::uint8_t> bytes) override;
  std::vector<Arrival> Receive() override;
  // False for the whole run, relay or channel alike: a message over a data channel, or sent
  // while the socket is being mended, may be lost, so every key not yet acknowledged goes again
  // in each message.
  bool Reliable() const override { return false; }

  // True when something arrived that Receive has not handed over yet.
  bool Arrived() const { return !Waiting.empty(); }
  // The server's welcome, once it came.
  const std::optional<RoomNotice>& Welcome() const { return Welcomed; }
  // Why the room refused or the connection closed, once it has; empty until then.
  const std::string& Closed() const { return ClosedWhy; }
  // Leaves the room; any number of times.
  void Close();

  // From page_room.js: a text frame, a binary frame of the relay's, one of a data channel's,
  // the socket lost and being mended, the socket closed for good (with its reason).
  void TakeText(std::string_view text);
  void TakeBinary(std::string_view bytes);
  void TakeChannel(std::string_view bytes);
  void TakeInterrupted();
  void TakeClosed(std::string_view why);

 private:
  void Hand(std::vector<Arrival> arrivals);

  std::optional<RoomNotice> Welcomed;
  std::optional<RoomArrivals> Seats;  // from the first welcome on
  std::deque<Arrival> Waiting;
  std::string ClosedWhy;
  bool Open = true;
};

// Suspends until real time `untilMicros` (never, for -1) or earlier, once a key is typed or a
// frame of the room's arrives.
void PageRoomWait(std::int64_t untilMicros);
// The page's own address without its query, as an invite link starts: http://HOST:PORT/.
std::string PageAddress();
// The room's line beside the screen (its place, then anything said); empty clears it. With an
// invite link, the page offers to copy it.
void PageRoomLine(const std::string& line, const std::string& invite);
// The seats in the room ("hraci 1 2"), shown after the room's line; empty clears it.
void PageRoomMembers(const std::string& members);
// The page's seat in the room (WatcherSeat for a watcher) as the canvas's data-seat, for the
// touch controls; -1 when the page is in no room.
void PageRoomSeat(int seat);
// Why the room's game ended, under the screen, kept there over the key that starts the program
// again, until the next.
void PageRoomEnded(const std::string& why);
// One line under the screen, once (a refusal).
void PageRoomSay(const std::string& line);
