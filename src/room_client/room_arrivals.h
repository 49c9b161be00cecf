#pragma once
// What the server sends a member, as the online game's arrivals: the same for every member,
// native or page, whatever carries the server's messages to it.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "online/peer_link.h"
#include "rooms/room_messages.h"

// A stamped binary message, [type][sender's seat][rest], as the sender's [type][rest]; nothing
// when it is too short to be one.
std::optional<Arrival> StampedArrival(std::string_view stamped);
// A seat arriving or leaving; nothing for the other notices.
std::optional<Arrival> NoticeArrival(const RoomNotice& notice);
// The server gone: the room, every other seat with it.
std::vector<Arrival> ClosedArrivals();

// One member's room across lost connections: the seats the game has been told of, so that the
// welcome answering a rejoin tells it what changed while it was away. The seats that came or
// went then are told only after the room's log the welcome announces, so the game has all a
// gone seat had sent before it leaves, as with a live "left". It also keeps the member's own
// key messages: those that never reached the server (sent into the broken connection, or while
// away) are not in the log the rejoin brings, and go again, so that the log, and every member
// and watcher who reads it later, has every key. The others may have had them by another way
// (a data channel, a UDP path) and acknowledged them: nothing else would send them again.
class RoomArrivals {
 public:
  // The first welcome: the seats present then.
  explicit RoomArrivals(const RoomNotice& welcome);

  // A stamped binary message.
  std::vector<Arrival> FromStamped(std::string_view stamped);
  // A notice: a seat arriving or leaving; a welcome (after a rejoin) as Restored, and, when the
  // others were told this seat left meanwhile, Readmitted once its log has come.
  std::vector<Arrival> FromNotice(const RoomNotice& notice);
  // The connection lost and a rejoin begun: Interrupted, once until the next welcome.
  std::vector<Arrival> Interrupted();
  // Every rejoin failed or was refused: the room is lost.
  std::vector<Arrival> Lost() const { return ClosedArrivals(); }

  // True from a welcome back to a seat the others were told had left until the game has been
  // handed Readmitted: what the game sends meanwhile may carry keys typed while away, which are
  // no one's now, and is not sent (the link is not reliable since the break: it goes again).
  bool Readmitting() const { return ReadmittedToHand; }
  // The arrivals the game has just been handed.
  void Handed(const std::vector<Arrival>& arrivals);

  // A message the member sent ([type][rest]); its key messages are kept.
  void Sent(std::string_view message);
  // Once the log a rejoin's welcome announced has come: the member's key messages sent before
  // that welcome that the log lacks, to send again; once each time.
  std::vector<std::string> ToSendAgain();

 private:
  std::vector<Arrival> AfterLog(std::vector<Arrival> arrivals);

  int Own;
  std::array<bool, MaxSeats + 1> Told{};  // the other seats the game knows present
  bool Away = false;                      // Interrupted told, no welcome since
  int LogToCome = 0;                      // key messages of the rejoin's log not yet come
  std::vector<Arrival> SeatChanges;       // for when the log has come
  std::vector<std::string> SentKeys;      // the member's own key messages, in order
  // After a rejoin's welcome: how many of SentKeys were sent before it, and how many of them
  // its log has shown so far (the server keeps them in the order they came, the first ones).
  std::optional<std::size_t> SentBeforeWelcome;
  std::size_t OwnKeysInLog = 0;
  bool Readmitted = false;  // that welcome said the others were told this seat left
  bool ReadmittedToHand = false;
};
