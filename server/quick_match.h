#pragma once
// The rooms a quick match offers strangers: only those a quick match opened, and only while they
// wait for players (a guest seat free, someone arrived lately). A room opened by a host for an
// invite is never among them.
#include <chrono>
#include <vector>

struct Room;

class QuickMatches {
 public:
  using Clock = std::chrono::steady_clock;
  // The oldest room that waits for players; nullptr when none does.
  Room* Waiting(Clock::time_point now);
  // A quick match opened `room`, or someone arrived in it: it waits a while more.
  void Opened(Room& room, Clock::time_point now);
  void Arrived(const Room& room, Clock::time_point now);
  void Ended(const Room& room);

 private:
  struct Offer {
    Room* In = nullptr;
    Clock::time_point LastArrival;
  };
  std::vector<Offer> offers_;
};
