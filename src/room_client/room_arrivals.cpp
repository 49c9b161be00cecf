/*
 * Translates stamped messages and notices into arrivals and carries one member over a rejoin. A
 * welcome compares its seats with Told and holds the differences in SeatChanges; FromStamped
 * counts the announced log down, and AfterLog releases them when nothing more is to come. The same
 * count finds which of the member's own keys the log lacks, which ToSendAgain then returns.
 */
#include "room_client/room_arrivals.h"

#include <cstddef>
#include <cstdint>
#include <utility>

#include "rooms/seats.h"

std::optional<Arrival> StampedArrival(std::string_view stamped) {
  if (stamped.size() < 2) return std::nullopt;
  // The seat byte is cut out: [type][3][a][b] becomes [type][a][b] from seat 3.
  std::vector<std::uint8_t> bytes;
  bytes.reserve(stamped.size() - 1);
  bytes.push_back(static_cast<std::uint8_t>(stamped[0]));
  bytes.insert(bytes.end(), stamped.begin() + 2, stamped.end());
  return Arrival{Arrival::Kind::Message, static_cast<std::uint8_t>(stamped[1]), std::move(bytes)};
}

std::optional<Arrival> NoticeArrival(const RoomNotice& notice) {
  if (notice.Op == NoticeOp::Arrived) return Arrival{Arrival::Kind::SeatArrived, notice.Seat, {}};
  if (notice.Op == NoticeOp::Left) return Arrival{Arrival::Kind::SeatLeft, notice.Seat, {}};
  return std::nullopt;
}

std::vector<Arrival> ClosedArrivals() {
  return {{Arrival::Kind::RoomLost, WatcherSeat, {}}};
}

RoomArrivals::RoomArrivals(const RoomNotice& welcome) : Own(welcome.Seat) {
  for (const int seat : welcome.Seats) {
    // The member's own seat stays out of Told, so it is never reported as arriving or leaving.
    if (seat >= HostSeat && seat <= MaxSeats && seat != Own) Told[seat] = true;
  }
}

std::vector<Arrival> RoomArrivals::FromStamped(std::string_view stamped) {
  std::vector<Arrival> arrivals;
  auto arrival = StampedArrival(stamped);
  if (!arrival) return arrivals;
  arrivals.push_back(std::move(*arrival));
  // Only key messages are kept in the log: anything else is live, and the log is over.
  if (stamped[0] != static_cast<char>(KeysMessage)) {
    LogToCome = 0;
  } else if (LogToCome > 0) {
    --LogToCome;
    // Counting is enough to match the log with SentKeys, as both hold this seat's keys in the
    // order sent.
    if (static_cast<std::uint8_t>(stamped[1]) == Own) ++OwnKeysInLog;
  }
  return AfterLog(std::move(arrivals));
}

std::vector<Arrival> RoomArrivals::FromNotice(const RoomNotice& notice) {
  std::vector<Arrival> arrivals;
  if (notice.Op == NoticeOp::Welcome) {
    Away = false;
    // Marks where the old connection's keys end: those sent after this welcome are not looked for
    // in its log.
    SentBeforeWelcome = SentKeys.size();
    OwnKeysInLog = 0;
    arrivals.push_back({Arrival::Kind::Restored, Own, {}});
    std::array<bool, MaxSeats + 1> now{};
    for (const int seat : notice.Seats) {
      if (seat >= HostSeat && seat <= MaxSeats && seat != Own) now[seat] = true;
    }
    // A welcome before the last one's log had all come replaces it: its log is the whole one.
    SeatChanges.clear();
    for (int seat = HostSeat; seat <= MaxSeats; ++seat) {
      if (now[seat] && !Told[seat]) SeatChanges.push_back({Arrival::Kind::SeatArrived, seat, {}});
      if (!now[seat] && Told[seat]) SeatChanges.push_back({Arrival::Kind::SeatLeft, seat, {}});
    }
    Readmitted = notice.Back;
    // Stays set through a later welcome without Back; only Handed clears it, once the game has
    // Readmitted.
    ReadmittedToHand = ReadmittedToHand || Readmitted;
    if (Readmitted) SeatChanges.push_back({Arrival::Kind::Readmitted, Own, {}});
    LogToCome = notice.Log;
    return AfterLog(std::move(arrivals));
  }
  // A notice comes after the log, which the server sends in one piece after the welcome.
  LogToCome = 0;
  arrivals = AfterLog(std::move(arrivals));
  if (auto arrival = NoticeArrival(notice)) {
    if (arrival->Seat >= HostSeat && arrival->Seat <= MaxSeats && arrival->Seat != Own) {
      Told[arrival->Seat] = arrival->What == Arrival::Kind::SeatArrived;
    }
    arrivals.push_back(std::move(*arrival));
  }
  return arrivals;
}

std::vector<Arrival> RoomArrivals::Interrupted() {
  if (std::exchange(Away, true)) return {};
  return {{Arrival::Kind::Interrupted, Own, {}}};
}

std::vector<Arrival> RoomArrivals::AfterLog(std::vector<Arrival> arrivals) {
  // With an empty log LogToCome is 0 at once, so the changes follow Restored in the same batch.
  // Told changes only on release, so a second welcome still compares with what the game really
  // knows.
  if (LogToCome > 0 || SeatChanges.empty()) return arrivals;
  for (Arrival& change : SeatChanges) {
    if (change.Seat != Own) Told[change.Seat] = change.What == Arrival::Kind::SeatArrived;
    arrivals.push_back(std::move(change));
  }
  SeatChanges.clear();
  return arrivals;
}

void RoomArrivals::Handed(const std::vector<Arrival>& arrivals) {
  for (const Arrival& arrival : arrivals) {
    if (arrival.What == Arrival::Kind::Readmitted) ReadmittedToHand = false;
  }
}

void RoomArrivals::Sent(std::string_view message) {
  if (!message.empty() && message[0] == static_cast<char>(KeysMessage)) {
    SentKeys.emplace_back(message);
  }
}

std::vector<std::string> RoomArrivals::ToSendAgain() {
  // Nothing is settled while the log is still coming, as a key not yet seen may be in it.
  if (!SentBeforeWelcome || LogToCome > 0) return {};
  // Emptying SentBeforeWelcome makes this answer once per welcome. With 5 keys sent before it and
  // 3 in the log, those at index 3 and 4 are missing.
  const std::size_t before = *std::exchange(SentBeforeWelcome, std::nullopt);
  if (OwnKeysInLog >= before) return {};
  if (Readmitted) {
    // The others were told this seat left after what the log has: the rest is no one's game.
    SentKeys.erase(SentKeys.begin() + static_cast<std::ptrdiff_t>(OwnKeysInLog),
                   SentKeys.begin() + static_cast<std::ptrdiff_t>(before));
    return {};
  }
  // These keys stay in SentKeys already, so passing them to Sent again would count them twice.
  return {SentKeys.begin() + static_cast<std::ptrdiff_t>(OwnKeysInLog),
          SentKeys.begin() + static_cast<std::ptrdiff_t>(before)};
}
