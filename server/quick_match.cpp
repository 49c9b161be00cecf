#include "quick_match.h"

#include <algorithm>

#include "rooms.h"

namespace {

// A room's game starts QuickStartAfter after the last arrival; offered a second less, nobody
// comes in just as it starts (one who comes on its colour screen plays from the first tick).
constexpr auto OfferedFor = QuickStartAfter - std::chrono::seconds(1);

bool SeatFree(const Room& room) {
  for (int seat = HostSeat + 1; seat <= MaxSeats; ++seat) {
    if (!room.Seats[seat]) return true;
  }
  return false;
}

bool HostHere(const Room& room) {
  return room.Seats[HostSeat] && !room.Away[HostSeat];
}

}  // namespace

Room* QuickMatches::Waiting(Clock::time_point now) {
  std::erase_if(offers_, [now](const Offer& offer) {
    return now - offer.LastArrival >= OfferedFor || offer.In->LogFull || !HostHere(*offer.In);
  });
  for (const Offer& offer : offers_) {
    if (SeatFree(*offer.In)) return offer.In;
  }
  return nullptr;
}

void QuickMatches::Opened(Room& room, Clock::time_point now) {
  offers_.push_back({&room, now});
}

void QuickMatches::Arrived(const Room& room, Clock::time_point now) {
  for (Offer& offer : offers_) {
    if (offer.In == &room) offer.LastArrival = now;
  }
}

void QuickMatches::Ended(const Room& room) {
  std::erase_if(offers_, [&room](const Offer& offer) { return offer.In == &room; });
}
