#include "backends/headless/room_peer.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "services/screen_size.h"

namespace {

// A wait without a deadline still looks at the script's next key this often.
constexpr std::int64_t LongestWaitMicros = 50'000;

}  // namespace

RoomPeer::RoomPeer(std::unique_ptr<RoomConnection> connection, std::vector<ScriptedKey> keys)
    : Connection(std::move(connection)),
      Keys(std::move(keys)),
      Start(std::chrono::steady_clock::now()) {}

bool RoomPeer::OpenScreen(int& width, int& height) {
  width = ScreenWidth;
  height = ScreenHeight;
  return true;
}

std::int64_t RoomPeer::RealMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                               Start)
      .count();
}

void RoomPeer::Wait(std::int64_t untilMicros, const FrameBuffer& screen) {
  Last = screen;
  std::int64_t until = untilMicros < 0 ? RealMicros() + LongestWaitMicros : untilMicros;
  if (NextKey < Keys.size()) until = std::min(until, Keys[NextKey].AtMs * 1000);
  const std::int64_t micros = until - RealMicros();
  if (micros <= 0 || !Arrived.empty()) return;
  if (auto event = Connection->Wait(std::chrono::milliseconds((micros + 999) / 1000))) {
    Take(std::move(*event));
  }
}

std::vector<PeerDevice::Typed> RoomPeer::TakeTyped() {
  std::vector<Typed> typed;
  const std::int64_t nowMs = RealMicros() / 1000;
  for (; NextKey < Keys.size() && Keys[NextKey].AtMs <= nowMs; ++NextKey) {
    const ScriptedKey& key = Keys[NextKey];
    if (key.Type == ScriptedKey::Kind::Break) {
      typed.push_back({true, {}});
    } else {
      typed.push_back({false, key.Type == ScriptedKey::Kind::Extended
                                  ? PcKey::WithScan(key.Scan)
                                  : PcKey::Character(key.Char)});
    }
  }
  return typed;
}

void RoomPeer::Say(const std::string& line) {
  if (!line.empty()) std::fprintf(stderr, "orvan-headless: %s\n", line.c_str());
}

void RoomPeer::Send(std::span<const std::uint8_t> bytes) {
  Connection->Send(std::string(bytes.begin(), bytes.end()));
}

void RoomPeer::Take(RoomEvent event) {
  switch (event.What) {
    case RoomEvent::Kind::Binary: {
      // [type][sender's seat][rest], the seat stamped by the server.
      if (event.Bytes.size() < 2) return;
      std::vector<std::uint8_t> bytes;
      bytes.push_back(static_cast<std::uint8_t>(event.Bytes[0]));
      bytes.insert(bytes.end(), event.Bytes.begin() + 2, event.Bytes.end());
      Arrived.push_back(
          {Arrival::Kind::Message, static_cast<std::uint8_t>(event.Bytes[1]), std::move(bytes)});
      break;
    }
    case RoomEvent::Kind::Notice:
      if (event.Notice.Op == NoticeOp::Arrived) {
        Arrived.push_back({Arrival::Kind::SeatArrived, event.Notice.Seat, {}});
      } else if (event.Notice.Op == NoticeOp::Left) {
        Arrived.push_back({Arrival::Kind::SeatLeft, event.Notice.Seat, {}});
      }
      break;
    case RoomEvent::Kind::Closed:
      // The server is gone: every other seat with it.
      if (ClosedWhy.empty()) ClosedWhy = event.Bytes.empty() ? "connection closed" : event.Bytes;
      for (int seat = 1; seat <= MaxSeats; ++seat) {
        Arrived.push_back({Arrival::Kind::SeatLeft, seat, {}});
      }
      break;
  }
}

std::vector<Arrival> RoomPeer::Receive() {
  while (auto event = Connection->Poll()) Take(std::move(*event));
  std::vector<Arrival> arrivals(std::make_move_iterator(Arrived.begin()),
                                std::make_move_iterator(Arrived.end()));
  Arrived.clear();
  return arrivals;
}
