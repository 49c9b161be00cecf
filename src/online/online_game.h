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

#include "online/digest_check.h"
#include "online/empty_seats.h"
#include "online/input_delay.h"
#include "online/key_stream.h"
#include "online/network_stats.h"
#include "online/online_event.h"
#include "online/pacing.h"
#include "online/peer_device.h"
#include "online/peer_link.h"
#include "online/peer_protocol.h"
#include "online/quick_start.h"
#include "online/reached_keys.h"
#include "online/resume_log.h"
#include "online/room_bots.h"
#include "online/send_cadence.h"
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
  // Why the game stopped, when it was not the program that ended it: for the player.
  const std::optional<OnlineEvent>& Failure() const { return FailureEvent; }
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
  static int ProgramFromResumePoint();
  void PrepareToGoBack();
  void Settle();

  // The fewest of this machine's keys another present seat says it holds.
  std::uint32_t LeastHeldOwnKeys() const;
  // Takes in this machine's keys and the others' messages; goes back (throws) when a key came
  // for a moment already played.
  void Pump();
  // The same, without going back: the moment of the key that asks for it, if any.
  std::optional<std::int64_t> TakeIn();
  void TakeTyped();
  void AddOwnKey(PcKey key);
  // The host's machine: its word on the empty seats, and the menu's player count.
  void SpeakForEmptySeats();
  void TakeArrival(const Arrival& arrival);
  void TakePacket(int seat, const Packet& packet);
  void TakeOwnSeatsPacket(const Packet& packet);
  void Readmit();
  void CountLogMessage(const Arrival& message);
  // The real clock this machine's messages carry, past any earlier holder's of its seat.
  std::int64_t SentClockMicros() { return OwnClock.Micros(Device.RealMicros()); }
  void SendProgressIfDue(bool waiting);
  void SendProgress(bool waiting);
  std::int64_t ProgressDueMicros(bool waiting) const;
  bool HasSomethingToSay(bool waiting) const;
  void FlushFinalKeys(bool all);
  void CheckDigests();
  [[noreturn]] void Fail(const OnlineEvent& why, int code);
  // Ends the game here when the device leaves the room, as a program's end ends it.
  void LeaveIfAsked(bool ownKeyEndsWait);
  // The line beside the screen; nullopt clears it.
  void Tell(const std::optional<OnlineEvent>& event);
  void SayWhatSeatPlays(bool inPlay);

  // Types the keys due at a delivery point, (LastPointMs, atMs], as their seats may type them.
  void Deliver(std::int64_t atMs, bool inPlay);
  void Sleep(std::int64_t untilMicros, bool waiting, const FrameBuffer& screen);
  bool HostGone() const;
  // A key of the host's not yet delivered: it ends the present wait.
  bool HostKeyToCome() const;
  std::int64_t InputDelayMs() const;
  std::int64_t OthersConfirmedMs() const;
  std::int64_t ConfirmedByAllMs() const;
  std::int64_t FinalForAllMs() const;
  std::int64_t PresentGameMs() const;
  bool PlayingOther(int seat) const;
  std::int64_t HostsHeadStartMicros() const;
  OtherSeats Others() const;

  PeerDevice& Device;
  PeerLink& Link;
  OnlineOptions Options;
  KeyStream Stream;
  std::array<bool, MaxSeats + 1> Present{};
  std::array<PeerProtocol, MaxSeats + 1> Peers{};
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
  ResumeLog Resumes;
  bool CaughtUp = false;  // in the present once: own keys count from here
  int LogToCome = 0;      // of the room's kept key messages: until they have come, all is old
  bool KeyWait = false;
  bool BreakTyped = false;
  // The colour this seat's worm started this game with, as said (0: its seat is beyond the
  // game's players; -1: nothing said in this game yet).
  int SaidColour = -1;
  // The server is gone: the room ends at this moment, the last every machine was sure of.
  std::optional<std::int64_t> StopAtMs;
  bool HostChoosesSaid = false;  // a guest typed in a wait since the last play, and was told

  Pacing Pace;
  bool HoldingShown = false;  // the holding line is the one beside the screen
  std::optional<OnlineEvent> BeforeHolding;

  // This machine's own keys and messages.
  std::int64_t OwnConfirmedMs = -1;
  std::uint32_t OwnKeysSent = 0;
  std::uint32_t OwnKeysInLog = 0;  // of this seat's keys, those the room's log showed
  bool SeedSent = false;
  bool Settling = false;
  SendCadence Cadence;
  SendClock OwnClock;
  // What the last message said, to tell whether there is anything new to say.
  std::int64_t LastSentConfirmedMs = -1;
  bool LastSentWaiting = true;
  std::array<std::uint32_t, MaxSeats + 1> LastSentReceived{};

  // What reached the program, written to the recorder once no late key can change it.
  std::vector<ReachedKey> DeliveredKeys;
  // The keys typed into the keyboard, of which it holds the last (see TrimToKeyboard).
  std::vector<ReachedKey> KeyboardHeld;
  std::int64_t FlushedThroughMs = -1;
  DigestCheck Digests;  // of resume points every machine has confirmed

  RoomBots Bots;
  QuickStart Quick;
  bool InMenu = false;  // since the top of the loop, no key of the host's has left the menu

  OnlineStats Counters;
  std::optional<OnlineEvent> FailureEvent;
  std::string FailureDetailText;
};
