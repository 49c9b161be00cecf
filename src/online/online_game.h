#pragma once
// One machine's part in a room's game. Every machine runs the whole program, menu included, from
// one merged stream of keys; only keys travel. In play a machine runs ahead on the keys it has,
// taking "no key" for the others' moments not yet confirmed; when a key comes for a moment
// already played, it goes back to the last point the program can be taken up at (the top of its
// loop between menu and games, saved whole) and runs again to the present, at once and unseen,
// before it shows the next frame. While the program waits for a key, only the host's keys count,
// so every machine waits for the same next key and none needs to go back.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "online/empty_seats.h"
#include "online/input_delay.h"
#include "online/key_stream.h"
#include "online/network_stats.h"
#include "online/peer_device.h"
#include "online/peer_link.h"
#include "online/quick_start.h"
#include "online/reached_keys.h"
#include "online/room_bots.h"
#include "recording/key_recorder.h"
#include "services/backend.h"
#include "services/snapshot.h"
#include "state/game_state.h"

struct OnlineOptions {
  int Seat = 1;                       // 1 the host, 2 and 3 guests, 0 a watcher
  std::vector<int> SeatsPresent;      // the other seats in the room when this one came in
  int LogMessages = 0;                // the room's kept key messages, which come first
  std::optional<std::uint32_t> Seed;  // the host's; the others take it from the host
  KeyRecorder* Recorder = nullptr;    // told every key that reaches the program, once final
  // Past this lead over the others' confirmed moments the game holds instead of running away;
  // over a slow or jittery link the lead allowed grows with it, up to twice this.
  std::int64_t HoldAfterMs = 500;
  InputDelay Delay;             // of this machine's keys in play
  EmptySeatsChoice EmptySeats;  // the host's: what plays the seats nobody holds
  SeatBotMaker MakeBot;         // every machine's: the computer players for them
  bool QuickStart = false;      // the host's of a quick match: it starts the first game itself
};

class OnlineGame final : public Backend {
 public:
  OnlineGame(PeerDevice& device, PeerLink& link, OnlineOptions options);

  // Runs the program to its end on this machine, going back as keys come late; its exit code
  // (DesyncExitCode when this machine's game and another's came apart).
  int Run();
  const OnlineStats& Stats() const { return Counters; }
  // The counts so far and each other seat's round trip and distance, as of now.
  NetworkStats NetworkStatsNow();
  // Why the game stopped, when it was not the program that ended it: a line for the player.
  const std::string& Failure() const { return FailureText; }
  // What a developer needs to know of it, for standard error or a log ("" for nothing more).
  const std::string& FailureDetails() const { return FailureDetailText; }
  // The room's seed, once the host's has come.
  std::optional<std::uint32_t> RoomSeed() const { return Seed; }
  // True while the program waits for a key (the menu, the colour screen, a result) rather than
  // playing, for a display that shows which.
  bool WaitingForKey() const { return KeyWait; }
  // True while it waits for a key where no key still to come from the others can take it back
  // (a result shown before another's late turn came may yet turn into more play).
  bool WaitIsFinal() const { return KeyWait && OthersConfirmedMs() >= ClockMs; }

  bool OpenScreen(int& width, int& height) override;
  void CloseScreen() override;
  std::int64_t NowMicros() override { return ClockMs * 1000; }
  void SleepUntil(std::int64_t deadlineMicros, const FrameBuffer& screen) override;
  void WaitForInput(const FrameBuffer& screen) override;
  void ShowFinalScreen(const FrameBuffer& screen) override;
  std::uint32_t TimeOfDaySeed() override;
  void AtResumePoint(ResumePlace place) override;
  void AtTick(const FrameBuffer& screen) override;

 private:
  struct ResumePoint {
    ResumePlace Place = ResumePlace::TopOfLoop;
    std::int64_t ClockMs = 0;
    std::int64_t LastPointMs = -1;
    GameState Game;
    ServicesSnapshot Services;
    std::uint32_t Digest = 0;
    std::vector<ReachedKey> Held;  // whose each key in the keyboard is
    SeatBots Bots;
  };
  struct Peer {
    std::int64_t ClockMs = 0;
    bool Waiting = true;
    std::int64_t HeardMicros = -1;  // our real time when its last message came
    std::int64_t SentMicros = -1;   // its real time when it sent that message
    std::int64_t RoundTripMicros = 0;
    std::int64_t RoundTripSpreadMicros = 0;  // how far samples stray from it, on average
    std::uint32_t ReceivedOwn = 0;           // how many of this machine's keys it holds
    // Its game's moment now, as last heard and moved on by the time since (a wait stays).
    std::int64_t ClockNowMs(std::int64_t nowMicros) const {
      if (Waiting) return ClockMs;
      return ClockMs + (nowMicros - HeardMicros + RoundTripMicros / 2) / 1000;
    }
    // How far the way here may stray from half the round trip: a clock taken from its last
    // message may be this much behind or ahead of its own.
    std::int64_t SpreadMs() const { return RoundTripSpreadMicros / 1000; }
  };
  struct SeatDigest {
    int Seat = 0;
    GameDigest Digest;
  };

  static int ProgramFromResumePoint();
  void PrepareToGoBack();
  const ResumePoint* PointBefore(std::int64_t ms) const;
  void Settle();

  // Takes in this machine's keys and the others' messages; goes back (throws) when a key came
  // for a moment already played.
  void Pump();
  void TakeTyped();
  void AddOwnKey(PcKey key);
  // The host's machine: its word on the empty seats, and the menu's player count.
  void SpeakForEmptySeats();
  void TakeArrival(const Arrival& arrival);
  void TakePacket(int seat, const Packet& packet);
  void TakeOwnSeatsPacket(const Packet& packet);
  void CountLogMessage(const Arrival& message);
  // The real clock this machine's messages carry, past any earlier holder's of its seat.
  std::int64_t SentClockMicros() { return Device.RealMicros() + SentClockOffsetMicros; }
  void SendProgressIfDue(bool waiting);
  void SendProgress(bool waiting);
  // When the next message is owed: about a tick on while this machine has something to say,
  // seldom otherwise.
  std::int64_t ProgressDueMicros(bool waiting) const;
  bool HasSomethingToSay(bool waiting) const;
  const GameDigest* DigestToSend() const;
  void FlushFinalKeys(bool all);
  void CheckDigests();
  [[noreturn]] void Fail(const std::string& why, int code);
  // Ends the game here when the device leaves the room, as a program's end ends it.
  void LeaveIfAsked(bool ownKeyEndsWait);
  // The line beside the screen; "" clears it.
  void Say(const std::string& line);
  void SayWhatSeatPlays(bool inPlay);

  // Types the keys due at a delivery point, (LastPointMs, atMs], as their seats may type them.
  void Deliver(std::int64_t atMs, bool inPlay);
  void Sleep(std::int64_t untilMicros, bool waiting, const FrameBuffer& screen);
  bool HostGone() const;
  // Whether a machine that plays through what came before it at once has reached the present.
  bool ReachedPresent(std::int64_t dueMs) const;
  std::int64_t InputDelayMs() const;
  std::int64_t OthersConfirmedMs() const;
  std::int64_t ConfirmedByAllMs() const;
  std::int64_t RealAt(std::int64_t gameMs) const;
  std::int64_t PresentGameMs() const;
  bool PlayingOther(int seat) const;
  std::int64_t LeadOverOthersMs(std::int64_t gameMs) const;
  std::int64_t HostsHeadStartMicros() const;
  // Whether this machine gives up a millisecond this tick to let the others come level.
  bool RunsAhead(std::int64_t gameMs) const;
  // How far this machine may run past the others' confirmed moments before it holds.
  std::int64_t HoldAfterMs() const;

  PeerDevice& Device;
  PeerLink& Link;
  OnlineOptions Options;
  KeyStream Stream;
  std::array<bool, MaxSeats + 1> Present{};
  std::array<Peer, MaxSeats + 1> Peers{};
  std::optional<std::uint32_t> Seed;
  std::optional<bool> ScreenOpened;
  int ScreenWidthOpened = 0;
  int ScreenHeightOpened = 0;
  FrameBuffer LastScreen;  // shown while waiting outside the program's own waits

  // The run as this machine plays it now.
  std::int64_t ClockMs = 0;
  std::int64_t LastPointMs = -1;          // the latest point keys were delivered at
  std::int64_t NextPointMs = 0;           // where a key typed now is stamped, at the earliest
  bool NextPointInPlay = false;           // that point is a tick's, not a wait for a key's
  std::int64_t PresentMs = -1;            // the latest point reached live
  std::int64_t LateMs = 0;                // the moment of the key that made it go back
  std::optional<std::int64_t> Replaying;  // going back: run to here unseen, without waiting
  const ResumePoint* ResumeFrom = nullptr;
  std::vector<ResumePoint> Points;
  bool CaughtUp = false;  // in the present once: own keys count from here
  int LogToCome = 0;      // of the room's kept key messages: until they have come, all is old
  bool KeyWait = false;
  bool BreakTyped = false;
  // The colour this seat's worm started this game with, as said (0: its seat is beyond the
  // game's players; -1: nothing said in this game yet).
  int SaidColour = -1;
  bool RoomLost = false;  // the server is gone: the room ends at the next wait for a key

  // Pacing: real time keeps step with game time from this pair on.
  std::int64_t AnchorGameMs = 0;
  std::int64_t AnchorRealMicros = 0;
  bool Holding = false;
  bool HoldingShown = false;  // the holding line is the one beside the screen
  std::string LineBeforeHolding;

  // This machine's own keys and messages.
  std::int64_t OwnConfirmedMs = -1;
  std::uint32_t OwnKeysSent = 0;
  bool SeedSent = false;
  bool Settling = false;
  // What the last message said, to tell whether there is anything new to say.
  std::int64_t LastSentMicros = -1;
  std::int64_t LastSentClockMicros = -1;  // what the last message said its clock was
  std::int64_t SentClockOffsetMicros = 0;
  std::int64_t EchoesFromMicros = 0;  // echoes of messages sent before this are not round trips
  std::int64_t LastSentConfirmedMs = -1;
  bool LastSentWaiting = true;
  std::array<std::uint32_t, MaxSeats + 1> LastSentReceived{};
  std::int64_t StalledMicros = -1;  // when a round trip last came far longer than usual

  // What reached the program, written to the recorder once no late key can change it.
  std::vector<ReachedKey> DeliveredKeys;
  // The keys typed into the keyboard, of which it holds the last (see TrimToKeyboard).
  std::vector<ReachedKey> KeyboardHeld;
  std::int64_t FlushedThroughMs = -1;
  std::vector<GameDigest> OwnDigests;  // of resume points every machine has confirmed
  std::vector<SeatDigest> TheirDigests;
  std::int64_t DigestSentMs = -1;
  std::optional<GameDigest> Differing;  // this machine's, where another's differs from it

  RoomBots Bots;
  QuickStart Quick;
  bool InMenu = false;  // since the top of the loop, no key of the host's has left the menu

  OnlineStats Counters;
  std::string FailureText;
  std::string FailureDetailText;
};
