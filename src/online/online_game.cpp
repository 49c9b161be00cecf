#include "online/online_game.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "game/game_end.h"
#include "menu/main_menu.h"
#include "online/game_digest.h"
#include "online/packet.h"
#include "online/seat_keys.h"
#include "program/program.h"
#include "services/exit_codes.h"
#include "services/rounding_and_case.h"

namespace {

// The game whose program runs on this thread (a test runs several rooms' machines at once).
thread_local OnlineGame* Running = nullptr;

// Thrown out of a wait to go back: the program is taken up again at a resume point.
struct GoingBack {};
struct GameFailed {
  int Code;
};

constexpr std::int64_t Forever = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t HoldPollMicros = 20'000;
// When the program has ended, how long it waits for the others' last keys to become final.
constexpr std::int64_t SettleMicros = 2'000'000;
// What a machine whose program has ended confirms: nothing of its will come, at any moment.
constexpr std::int64_t FinalConfirmedMs = (std::int64_t{1} << 40) - 2;

}  // namespace

OnlineGame::OnlineGame(PeerDevice& device, PeerLink& link, OnlineOptions options)
    : Device(device),
      Link(link),
      Options(std::move(options)),
      Seed(Options.Seed),
      LogToCome(Options.LogMessages),
      Pace(Options.Seat == WatcherSeat, Options.HoldAfterMs),
      Bots(Options.EmptySeats, Options.MakeBot),
      Quick(Options.QuickStart && Options.Seat == HostSeat) {
  if (Options.Seat != WatcherSeat) Present[Options.Seat] = true;
  for (const int seat : Options.SeatsPresent) {
    if (seat >= HostSeat && seat <= MaxSeats) Present[seat] = true;
  }
}

int OnlineGame::Run() {
  Running = this;
  Pace.KeepStepFrom(0, Device.RealMicros());
  for (;;) {
    try {
      const int code = RunOnBackend(*this, ProgramFromResumePoint);
      // The program has ended: this machine types nothing more, ever.
      OwnConfirmedMs = FinalConfirmedMs;
      SendProgress(true);
      Settle();
      FlushFinalKeys(true);
      if (Options.Recorder != nullptr) Options.Recorder->Ended(ClockMs);
      Running = nullptr;
      return code;
    } catch (const GoingBack&) {
      PrepareToGoBack();
    } catch (const GameFailed& failed) {
      Device.ShowFinalScreen(LastScreen);  // the game stops where it was
      // Everything that reached the program is this machine's game as shown (stopped at the
      // room's last sure moment, it is the room's); the computer players' keys for ticks the
      // others have not confirmed yet among them. The recording ends on that screen.
      FlushFinalKeys(true);
      if (Options.Recorder != nullptr) Options.Recorder->Ended(ClockMs);
      Running = nullptr;
      return failed.Code;
    }
  }
}

int OnlineGame::ProgramFromResumePoint() {
  OnlineGame& game = *Running;
  if (const ResumePoint* point = std::exchange(game.ResumeFrom, nullptr)) {
    State = point->Game;
    RestoreServices(point->Services);
    game.KeyboardHeld = point->Held;
    game.Bots.TakeUp(point->Bots);
    game.InMenu = point->Place == ResumePlace::TopOfLoop;
    return ContinueProgram(point->Place);
  }
  State = GameState{};
  ResetKeyboard();
  game.KeyboardHeld.clear();
  game.Bots.TakeUp({});
  return RunProgram();
}

// The program ended here; so that its last game is final on every machine, wait a while for
// the others' keys up to this moment, going back once more should one come late.
void OnlineGame::Settle() {
  const std::int64_t until = Device.RealMicros() + SettleMicros;
  Settling = true;
  while (OthersConfirmedMs() < LastPointMs && Device.RealMicros() < until) {
    Pump();
    SendProgressIfDue(true);
    Sleep(until, true, LastScreen);
  }
}

void OnlineGame::PrepareToGoBack() {
  // What the run from there brings again is forgotten now: later points, keys delivered after.
  const ResumePoint* point = Resumes.GoBackBefore(LateMs);
  const std::int64_t from = point != nullptr ? point->ClockMs : 0;
  ++Counters.Rollbacks;
  Counters.RolledBackMs += std::max<std::int64_t>(0, PresentMs - from);
  Replaying = PresentMs;
  ClockMs = from;
  LastPointMs = point != nullptr ? point->LastPointMs : -1;
  ResumeFrom = point;
  // A run taken up at a tick's top asks the computer players of that tick again.
  const bool asksAgain = point != nullptr && point->Place == ResumePlace::InGame;
  std::erase_if(DeliveredKeys, [this, asksAgain](const ReachedKey& reached) {
    return reached.Key.AtMs > LastPointMs ||
           (asksAgain && reached.Computer && reached.Key.AtMs == LastPointMs);
  });
}

bool OnlineGame::OpenScreen(int& width, int& height) {
  if (!ScreenOpened) ScreenOpened = Device.OpenScreen(ScreenWidthOpened, ScreenHeightOpened);
  width = ScreenWidthOpened;
  height = ScreenHeightOpened;
  return *ScreenOpened;
}

void OnlineGame::CloseScreen() {}

void OnlineGame::ShowFinalScreen(const FrameBuffer& screen) {
  LastScreen = screen;
  Device.ShowFinalScreen(screen);
}

std::uint32_t OnlineGame::TimeOfDaySeed() {
  while (!Seed) {
    Pump();
    SendProgressIfDue(true);
    Sleep(Forever, true, LastScreen);
  }
  return *Seed;
}

void OnlineGame::AtResumePoint(ResumePlace place) {
  if (place == ResumePlace::TopOfLoop) InMenu = true;
  if (!Resumes.Wants(place, ClockMs, LastPointMs)) return;
  ServicesSnapshot services = SaveServices();
  const std::uint32_t digest = DigestOf(State, services.Graphics.Screen, services.RandomSeed);
  TrimToKeyboard(KeyboardHeld);
  Resumes.Add(
      {place, ClockMs, LastPointMs, State, std::move(services), digest, KeyboardHeld, Bots.Now()},
      FinalForAllMs());
}

void OnlineGame::AtTick(const FrameBuffer& screen) {
  for (const auto& [seat, key] : Bots.KeysAtTick(screen)) {
    if (!TypeIntoKeyboard(key)) continue;
    ScriptedKey typed = ScriptedKey::Of(key);
    typed.AtMs = ClockMs;
    DeliveredKeys.push_back({typed, seat, true});
    KeyboardHeld.push_back(DeliveredKeys.back());
  }
}

void OnlineGame::SleepUntil(std::int64_t deadlineMicros, const FrameBuffer& screen) {
  const std::int64_t due = deadlineMicros / 1000;
  // The program sleeps a tick more after it has taken Esc or a result's Enter, then goes to the
  // menu, which is the host's alone: what guests typed must not follow it there.
  const bool inPlay = State.LastKey != EscapeKey;
  if (!inPlay) KeepOnlyHostsKeys(KeyboardHeld, DeliveredKeys);
  KeyWait = false;
  NextPointMs = due;
  NextPointInPlay = inPlay;
  if (StopAtMs && due > *StopAtMs) {
    LastScreen = screen;
    Fail({OnlineEvent::Kind::RoomLost}, QuitExitCode);
  }
  if (Replaying && due <= *Replaying) {
    ++Counters.TicksPlayedAgain;
    Deliver(due, inPlay);
    return;
  }
  Replaying.reset();
  LastScreen = screen;
  if (inPlay) HostChoosesSaid = false;
  SayWhatSeatPlays(inPlay);
  if (Pace.RunsAhead(PresentGameMs(), Others(), Device.RealMicros())) Pace.GiveUpMillisecond();
  for (;;) {
    Pump();
    LeaveIfAsked(false);
    const std::int64_t others = OthersConfirmedMs();
    const bool watcher = Options.Seat == WatcherSeat;
    const std::int64_t now = Device.RealMicros();
    if (Pace.MustHold(due, others, Others())) {
      if (!Pace.Held() && !watcher) {
        Tell(OnlineEvent{OnlineEvent::Kind::Holding});
        ++Counters.Holds;
      }
      Pace.Hold();
      // Still messages: the others learn this machine is here, and the server drops a seated
      // member that falls silent.
      SendProgressIfDue(false);
      Device.Wait(now + HoldPollMicros, screen);
      continue;
    }
    // A line said meanwhile (the server lost, a player gone) stays; else the one the hold took
    // the place of comes back: said just before it (the connection mended, the seat's colour),
    // it would be gone before the player read it.
    if (Pace.Release(due, now) && !watcher && HoldingShown) Tell(BeforeHolding);
    // Playing through what came before it at once (a member that came later, or came back),
    // a machine types nothing yet: its keys would be stamped at moments long past for the
    // others.
    CaughtUp = CaughtUp || (LogToCome == 0 && Pacing::ReachedPresent(due, Others(), now));
    Pace.CatchUp(due, others, Others(), now);
    if (now >= Pace.RealAt(due)) break;
    Sleep(Pace.RealAt(due), false, screen);
    SendProgressIfDue(false);
  }
  Deliver(due, inPlay);
  PresentMs = std::max(PresentMs, due);
  // A key typed from now on enters after the next tick's moment plus the delay.
  OwnConfirmedMs = std::max(OwnConfirmedMs, due + std::max<std::int64_t>(0, InputDelayMs() - 1));
  SendProgressIfDue(false);
}

void OnlineGame::WaitForInput(const FrameBuffer& screen) {
  if (InputWaiting()) return;
  KeyWait = true;
  LastScreen = screen;
  NextPointMs = ClockMs + 1;  // a key typed in a wait ends it a millisecond later
  NextPointInPlay = false;
  for (;;) {
    // Only the host's keys count here, so its next key ends the wait on every machine alike.
    for (const SeatedKey& key : Stream.Between(LastPointMs, Forever)) {
      if (key.Seat != HostSeat) continue;
      // The room lost, a key past its last sure moment ends nothing here: the game stops in
      // this wait. Delivered, it would take the game past that moment, and going back from
      // there to it would bring the program here to the same key again, for ever.
      if (StopAtMs && key.AtMs > *StopAtMs) Fail({OnlineEvent::Kind::RoomLost}, QuitExitCode);
      const bool live = !Replaying;
      Deliver(key.AtMs, false);
      if (live) {
        Pace.KeepStepFrom(ClockMs, Device.RealMicros() - HostsHeadStartMicros());
        PresentMs = std::max(PresentMs, ClockMs);
        // Keys typed from here on are stamped after this point.
        OwnConfirmedMs = std::max(OwnConfirmedMs, ClockMs);
        SendProgressIfDue(false);
      }
      return;
    }
    Replaying.reset();  // the present is this wait
    // Unless the room's kept keys have still to come: a newcomer meets the menu's first wait
    // before the log, and from there plays the log through, on the others' old confirmations
    // until their live messages come; a key it typed meanwhile would enter long past.
    if (LogToCome == 0) CaughtUp = true;
    PresentMs = std::max(PresentMs, ClockMs);
    // Keys typed from here on are stamped after this point, also when going back took this
    // machine here over host's keys of a wait, past any moment it had confirmed: else no other
    // machine's wait would be final, nor any key since recorded, until the host's next key.
    OwnConfirmedMs = std::max(OwnConfirmedMs, ClockMs);
    Pump();
    if (InputWaiting()) return;  // a Ctrl-Break typed here
    if (HostKeyToCome()) continue;
    // Only the host ends this wait: with the host gone and its keys all taken, the room has
    // ended, here alike on every machine, since all had the host's keys up to its leaving.
    if (HostGone()) Fail({OnlineEvent::Kind::HostLeft}, QuitExitCode);
    LeaveIfAsked(Options.Seat == HostSeat && WaitIsFinal());
    SendProgressIfDue(true);
    Sleep(Forever, true, screen);
  }
}

void OnlineGame::Deliver(std::int64_t atMs, bool inPlay) {
  for (const SeatedKey& seated : Stream.Between(LastPointMs, atMs)) {
    if (Bots.TakeWord(seated.Seat, seated.Key)) continue;
    const auto key = SeatKey(seated.Seat, seated.Key, inPlay);
    if (!key) continue;
    // A seat's own keys count also where the host's word gave it to the computer: a member's
    // last keys before it left, stamped on its clock, may come after the word's moment.
    if (!inPlay && seated.Seat == HostSeat) {
      const std::uint8_t read = UpCase(key->Extended ? key->Scan : key->Char);
      if (read == StartKey || read == QuitKey) InMenu = false;
    }
    if (!TypeIntoKeyboard(*key)) continue;
    ScriptedKey delivered = ScriptedKey::Of(*key);
    delivered.AtMs = seated.AtMs;
    DeliveredKeys.push_back({delivered, seated.Seat});
    KeyboardHeld.push_back(DeliveredKeys.back());
  }
  if (BreakTyped) {
    TypeBreak();  // again after every going back, until the program ends on it
    DeliveredKeys.push_back({{.AtMs = atMs, .Type = ScriptedKey::Kind::Break}, 0});
  }
  LastPointMs = atMs;
  ClockMs = atMs;
}

void OnlineGame::Pump() {
  if (const auto late = TakeIn()) {
    // The program waits inside its own loops: only unwinding leaves the run it is in.
    LateMs = *late;
    throw GoingBack{};
  }
  if (StopAtMs) Fail({OnlineEvent::Kind::RoomLost}, QuitExitCode);
  FlushFinalKeys(false);
  CheckDigests();
}

std::optional<std::int64_t> OnlineGame::TakeIn() {
  TakeTyped();
  SpeakForEmptySeats();
  for (const Arrival& arrival : Link.Receive()) TakeArrival(arrival);
  const std::int64_t earliest = Stream.TakeEarliestAdded();
  if (earliest <= LastPointMs) return earliest;
  // Shown past the room's last sure moment, the game goes back and plays only to there.
  if (StopAtMs && *StopAtMs < LastPointMs) return *StopAtMs + 1;
  return std::nullopt;
}

void OnlineGame::TakeTyped() {
  bool typed = false;
  for (const PeerDevice::Typed& key : Device.TakeTyped()) {
    if (key.Break) {
      BreakTyped = true;  // this machine's program ends; the others play on
      TypeBreak();
      continue;
    }
    // A watcher types nothing; a machine that joined types only once it is in the present.
    if (Options.Seat == WatcherSeat || !CaughtUp) continue;
    // A key that can do nothing from this seat here would be left out where it is delivered;
    // sent, it would only make the others go back for it.
    if (!SeatKey(Options.Seat, key.Key, NextPointInPlay)) {
      // A guest's key in a wait (the menu, the colours screen, a result) is told once, until
      // the next play, that only the host goes on there, rather than doing nothing silently.
      if (!NextPointInPlay && !std::exchange(HostChoosesSaid, true))
        Tell(OnlineEvent{OnlineEvent::Kind::HostChooses});
      continue;
    }
    if (SeatBotsOfKey(key.Key)) continue;  // the host's word is its machine's alone
    AddOwnKey(key.Key);
    typed = true;
  }
  // Own keys go at once: the others roll back less the sooner they have them.
  if (typed) SendProgress(false);
}

void OnlineGame::AddOwnKey(PcKey key) {
  const std::int64_t delay = NextPointInPlay ? InputDelayMs() : 0;
  const std::int64_t at = std::max(NextPointMs + delay, OwnConfirmedMs + 1);
  Stream.Add(Options.Seat, Stream.Count(Options.Seat), {{at, key}});
}

void OnlineGame::SpeakForEmptySeats() {
  if (Options.Seat != HostSeat || !CaughtUp || Settling) return;
  bool said = false;
  if (const auto word = Bots.WordDue(Present)) {
    AddOwnKey(*word);
    said = true;
  }
  // One key at a time, each once the menu has read the last.
  if (KeyWait && !Replaying && !InputWaiting() && !HostKeyToCome()) {
    const bool full = std::all_of(Present.begin() + HostSeat, Present.end(), std::identity{});
    std::optional<PcKey> key = InMenu ? Bots.MenuKeyDue(Present, State.PlayerCount) : std::nullopt;
    if (!key) {
      key = Quick.KeyDue(Device.RealMicros(), InMenu, State.PlayerCount, full,
                         Stream.Count(HostSeat));
    }
    if (key) {
      AddOwnKey(*key);
      said = true;
    }
  }
  if (said) SendProgress(KeyWait);
}

bool OnlineGame::HostKeyToCome() const {
  const std::vector<SeatedKey> keys = Stream.Between(LastPointMs, Forever);
  return std::any_of(keys.begin(), keys.end(),
                     [](const SeatedKey& key) { return key.Seat == HostSeat; });
}

void OnlineGame::TakeArrival(const Arrival& arrival) {
  if (arrival.What == Arrival::Kind::RoomLost) {
    // Every other seat is gone with the server. What this machine played past the last moment
    // every machine is sure of may never have been (another's key, or its own, lost on the
    // way): the room ends there, on the screen the others showed then.
    if (StopAtMs) return;
    StopAtMs = FinalForAllMs();
    for (int other = HostSeat; other <= MaxSeats; ++other) {
      if (other == Options.Seat || !Present[other]) continue;
      Present[other] = false;
      Stream.Close(other);
    }
    return;
  }
  // The game plays on meanwhile, and holds by itself once the others' moments are old.
  if (arrival.What == Arrival::Kind::Interrupted) {
    if (!StopAtMs) Tell(OnlineEvent{OnlineEvent::Kind::Interrupted});
    return;
  }
  if (arrival.What == Arrival::Kind::Restored) {
    OwnKeysInLog = 0;  // the log comes again, this seat's kept keys in it
    if (!StopAtMs) Tell(OnlineEvent{OnlineEvent::Kind::Restored});
    return;
  }
  if (arrival.What == Arrival::Kind::Readmitted) {
    Readmit();
    return;
  }
  const int seat = arrival.Seat;
  if (seat < HostSeat || seat > MaxSeats) return;
  if (seat == Options.Seat) {
    // The room's log has this seat's keys from before this machine took it (a page reloaded,
    // a new program for the same player, a newcomer to a seat given up): they are the game's.
    std::string error;
    if (arrival.What != Arrival::Kind::Message) return;
    if (const auto packet = DecodePacket(arrival.Bytes, error)) TakeOwnSeatsPacket(*packet);
    CountLogMessage(arrival);
    return;
  }
  switch (arrival.What) {
    case Arrival::Kind::SeatArrived:
      Present[seat] = true;
      Quick.Arrived(Device.RealMicros());
      Peers[seat] = PeerProtocol{};
      // A seat given up and taken again: its newcomer's keys count from where it is final.
      Stream.Reopen(seat);
      break;
    case Arrival::Kind::SeatLeft:
      if (!Present[seat]) break;
      Present[seat] = false;
      Stream.Close(seat);
      // The game plays on (a player gone steers no more) to where it waits for the host.
      Tell(OnlineEvent{
          seat == HostSeat ? OnlineEvent::Kind::HostLeaving : OnlineEvent::Kind::SeatLeft, seat});
      break;
    case Arrival::Kind::RoomLost:
    case Arrival::Kind::Interrupted:
    case Arrival::Kind::Restored:
    case Arrival::Kind::Readmitted:
      break;  // taken above
    case Arrival::Kind::Message: {
      Counters.BytesReceived += static_cast<std::int64_t>(arrival.Bytes.size());
      std::string error;
      if (const auto packet = DecodePacket(arrival.Bytes, error)) TakePacket(seat, *packet);
      CountLogMessage(arrival);
      break;
    }
  }
}

// The room's kept key messages come first, in one piece: once they all have, what the others
// said in them is old, and only what they say from now on tells where they are.
void OnlineGame::CountLogMessage(const Arrival& message) {
  if (LogToCome == 0 || message.Bytes.empty() || message.Bytes[0] != KeysMessage) return;
  if (--LogToCome > 0) return;
  for (PeerProtocol& peer : Peers) peer.ForgetHeard();
}

// The others were told this seat had left, after all it had sent that reached the server: its
// keys that never did (sent into the broken connection, or typed while away) are no one's game,
// and it types again only once it has caught up with the others.
void OnlineGame::Readmit() {
  Stream.Truncate(Options.Seat, OwnKeysInLog);
  OwnKeysSent = std::min(OwnKeysSent, Stream.Count(Options.Seat));
  CaughtUp = false;
}

void OnlineGame::TakeOwnSeatsPacket(const Packet& packet) {
  if (packet.Seed && Options.Seat == HostSeat && !Seed) Seed = packet.Seed;
  if (!Stream.Add(Options.Seat, packet.FirstSequence, packet.Keys)) return;
  OwnKeysInLog =
      std::max(OwnKeysInLog, packet.FirstSequence + static_cast<std::uint32_t>(packet.Keys.size()));
  // This machine's keys come after those, and the others have them already.
  OwnKeysSent = std::max(OwnKeysSent, Stream.Count(Options.Seat));
  std::int64_t confirmed = packet.ConfirmedMs;
  if (!packet.Keys.empty()) confirmed = std::max(confirmed, packet.Keys.back().AtMs - 1);
  OwnConfirmedMs = std::max(OwnConfirmedMs, confirmed);
}

void OnlineGame::TakePacket(int seat, const Packet& packet) {
  if (packet.Seed && seat == HostSeat && !Seed) Seed = packet.Seed;
  // Keys after a gap come again; until then this message's confirmation cannot be trusted.
  if (!Stream.Add(seat, packet.FirstSequence, packet.Keys)) return;
  PeerProtocol& peer = Peers[seat];
  peer.TakeReceived(packet.Received[std::max(Options.Seat, 0)]);
  // A message may come twice (a page's data channel and the relay) and out of order: its keys
  // and digest count from any copy (the stream keeps each key once, a digest compared twice
  // compares alike), its progress only from one sent after the last taken.
  if (packet.Digest) Digests.Theirs(seat, *packet.Digest);
  const std::int64_t now = Device.RealMicros();
  if (!peer.TakeProgress(packet, now)) return;
  Stream.Confirm(seat, packet.ConfirmedMs);
  if (Options.Seat == WatcherSeat) return;
  const auto sample = OwnClock.RoundTrip(packet.Echoes[Options.Seat], now);
  if (sample && peer.TakeRoundTrip(*sample)) Cadence.Stalled(now);
}

void OnlineGame::SendProgressIfDue(bool waiting) {
  if (Device.RealMicros() >= ProgressDueMicros(waiting)) SendProgress(waiting);
}

std::int64_t OnlineGame::ProgressDueMicros(bool waiting) const {
  return Cadence.DueMicros(HasSomethingToSay(waiting), Device.RealMicros());
}

std::uint32_t OnlineGame::LeastHeldOwnKeys() const {
  std::uint32_t least = Stream.Count(Options.Seat);
  for (int seat = HostSeat; seat <= MaxSeats; ++seat) {
    if (Present[seat] && seat != Options.Seat) least = std::min(least, Peers[seat].ReceivedOwn());
  }
  return least;
}

bool OnlineGame::HasSomethingToSay(bool waiting) const {
  if (Settling || (Options.Seat == HostSeat && !SeedSent)) return true;
  // Where a wait began or ended, or its moment became final here: the others' pacing and
  // their waits' being final go by it.
  if (waiting != LastSentWaiting || (waiting && OwnConfirmedMs != LastSentConfirmedMs)) return true;
  // Over a lossy link a key goes again until all have it, and they acknowledge what came. Over
  // the relay every message arrives: nothing is sent again, nobody waits for acknowledgements.
  if (!Link.Reliable()) {
    const std::uint32_t own = Stream.Count(Options.Seat);
    for (int seat = HostSeat; seat <= MaxSeats; ++seat) {
      if (Stream.Count(seat) != LastSentReceived[seat]) return true;
    }
    if (LeastHeldOwnKeys() < own) return true;
  }
  // A digest is no hurry: it rides on the next message, and compares as well a tenth of a second
  // later (one that differs goes at once). In play a new one is final every few ticks, so
  // counting it here would keep the cadence busy all game long.
  // An other that runs on near its hold on this machine's confirmation, say one far behind, or
  // one whose link is slow: told at once how far it may go.
  const std::int64_t now = Device.RealMicros();
  for (int seat = HostSeat; seat <= MaxSeats; ++seat) {
    if (!PlayingOther(seat)) continue;
    if (Peers[seat].ClockNowMs(now) - LastSentConfirmedMs > Pace.BaseHoldAfter() / 2) return true;
  }
  return false;
}

void OnlineGame::SendProgress(bool waiting) {
  if (Options.Seat == WatcherSeat) return;
  const std::int64_t now = Device.RealMicros();
  Packet packet;
  packet.ClockMs = waiting ? ClockMs : PresentGameMs();
  packet.Waiting = waiting;
  packet.SentMicros = SentClockMicros();
  packet.ConfirmedMs = OwnConfirmedMs;
  for (int seat = HostSeat; seat <= MaxSeats; ++seat) {
    packet.Received[seat] = Stream.Count(seat);
    packet.Echoes[seat] = Peers[seat].EchoAt(now);
  }
  const std::uint32_t first = FirstKeyToSend(OwnKeysSent, Link.Reliable(), LeastHeldOwnKeys());
  packet.FirstSequence = first;
  packet.Keys = Stream.From(Options.Seat, first);
  const std::uint32_t end = first + static_cast<std::uint32_t>(packet.Keys.size());
  if (end < Stream.Count(Options.Seat)) {
    // Not all fit: only up to the last key sent is final.
    packet.ConfirmedMs = std::min(packet.ConfirmedMs, packet.Keys.back().AtMs - 1);
  }
  OwnKeysSent = std::max(OwnKeysSent, end);
  if (Options.Seat == HostSeat && !SeedSent) {
    packet.Seed = Seed;
    SeedSent = true;
  }
  if (const GameDigest* digest = Digests.ToSend(ConfirmedByAllMs())) {
    packet.Digest = *digest;
    Digests.Sent(*digest);
  }
  const std::vector<std::uint8_t> bytes = EncodePacket(packet);
  Link.Send(bytes);
  ++Counters.PacketsSent;
  Counters.BytesSent += static_cast<std::int64_t>(bytes.size());
  Cadence.Sent(now);
  OwnClock.Sent(packet.SentMicros);
  LastSentConfirmedMs = packet.ConfirmedMs;
  LastSentWaiting = waiting;
  LastSentReceived = packet.Received;
}

void OnlineGame::FlushFinalKeys(bool all) {
  // Once every seat has confirmed a point, no late key can change what reached the program up
  // to there.
  std::int64_t through = all ? LastPointMs : std::min(FinalForAllMs(), LastPointMs);
  // A guest's key still in the keyboard may yet be taken out of it, when the game ends first.
  const ReachedKey* held = OldestGuestsKeyHeld(KeyboardHeld);
  if (held != nullptr && !all) through = std::min(through, held->Key.AtMs - 1);
  for (const ResumePoint& point : Resumes.Points()) {
    if (point.LastPointMs <= through) Digests.Own({point.ClockMs, point.Digest});
  }
  if (through <= FlushedThroughMs) return;
  std::size_t written = 0;
  for (; written < DeliveredKeys.size() && DeliveredKeys[written].Key.AtMs <= through; ++written) {
    if (DeliveredKeys[written].Key.AtMs > FlushedThroughMs && Options.Recorder != nullptr) {
      Options.Recorder->Reached(DeliveredKeys[written].Key);
    }
  }
  DeliveredKeys.erase(DeliveredKeys.begin(),
                      DeliveredKeys.begin() + static_cast<std::ptrdiff_t>(written));
  FlushedThroughMs = through;
}

void OnlineGame::CheckDigests() {
  const auto differs = Digests.Compare();
  if (!differs) return;
  // The others are told this machine's digest too, should it not have gone yet, so that each
  // stops on it rather than on this machine's leaving.
  SendProgress(KeyWait);
  FailureDetailText = "the game of seat " + std::to_string(differs->Seat) +
                      " differs from this one at " + std::to_string(differs->Digest.AtMs) + " ms";
  Fail({OnlineEvent::Kind::Desync}, DesyncExitCode);
}

void OnlineGame::Fail(const OnlineEvent& why, int code) {
  FailureEvent = why;
  throw GameFailed{code};
}

void OnlineGame::LeaveIfAsked(bool ownKeyEndsWait) {
  // Its connection closes after: the others take it as gone, a host's guests as the host gone.
  if (Device.Leaves(ownKeyEndsWait)) throw GameFailed{0};
}

// As a game starts, its player is told which worm is its own (the seat and the colour it
// starts with), or that its seat is beyond the game's players (seat 3 in a game of two) and
// steers nothing, rather than typing into nothing. Once a game: the lines said later (a player
// gone, the server lost) matter more.
void OnlineGame::SayWhatSeatPlays(bool inPlay) {
  if (Options.Seat == WatcherSeat || (inPlay && SaidColour >= 0)) return;
  const int colour = !inPlay                            ? -1
                     : Options.Seat > State.PlayerCount ? 0
                                                        : State.Colour[Options.Seat];
  SaidColour = colour;
  if (colour == 0) {
    Tell(OnlineEvent{.What = OnlineEvent::Kind::SeatNotPlaying,
                     .Seat = Options.Seat,
                     .Players = State.PlayerCount});
  } else if (colour > 0) {
    Tell(OnlineEvent{.What = OnlineEvent::Kind::PlaysAs,
                     .Seat = Options.Seat,
                     .Colour = colour,
                     .ComputerSeats = Bots.SeatsPlayed(State.PlayerCount)});
  }
}

void OnlineGame::Tell(const std::optional<OnlineEvent>& event) {
  HoldingShown = event && event->What == OnlineEvent::Kind::Holding;
  if (!HoldingShown) BeforeHolding = event;
  Device.Tell(event);
}

// Until `untilMicros` or the next message this machine owes the others; a watcher owes none.
void OnlineGame::Sleep(std::int64_t untilMicros, bool waiting, const FrameBuffer& screen) {
  const bool owesMessages = Options.Seat != WatcherSeat;
  const std::int64_t until =
      owesMessages ? std::min(untilMicros, ProgressDueMicros(waiting)) : untilMicros;
  Device.Wait(until == Forever ? -1 : until, screen);
}

std::int64_t OnlineGame::InputDelayMs() const {
  return ::InputDelayMs(Options.Delay, Others());
}

OtherSeats OnlineGame::Others() const {
  OtherSeats others;
  for (int seat = HostSeat; seat <= MaxSeats; ++seat) {
    if (Present[seat] && seat != Options.Seat) others.push_back(&Peers[seat]);
  }
  return others;
}

bool OnlineGame::HostGone() const {
  return Options.Seat != HostSeat && !Present[HostSeat];
}

std::int64_t OnlineGame::OthersConfirmedMs() const {
  std::int64_t confirmed = Forever;
  for (int seat = HostSeat; seat <= MaxSeats; ++seat) {
    if (Present[seat] && seat != Options.Seat) {
      confirmed = std::min(confirmed, Stream.ConfirmedMs(seat));
    }
  }
  return confirmed;
}

std::int64_t OnlineGame::ConfirmedByAllMs() const {
  // Nothing is final while the room's kept messages still come: they may bring this seat's
  // earlier holder's last keys after the others' confirmations of later moments (the others
  // send their keys again, kept too, to a seat taken anew), and a moment taken as final here
  // would keep no point to go back to for them, nor let them into the recording.
  if (LogToCome > 0) return -1;
  const std::int64_t others = OthersConfirmedMs();
  return Options.Seat == WatcherSeat ? others : std::min(others, OwnConfirmedMs);
}

// Confirmed by all, and before any of this machine's keys another has not said it holds: up
// to here every machine's game is the same, whatever is lost on the way from now on.
std::int64_t OnlineGame::FinalForAllMs() const {
  std::int64_t final = ConfirmedByAllMs();
  if (Options.Seat == WatcherSeat) return final;
  const std::vector<TimedKey> unheld = Stream.From(Options.Seat, LeastHeldOwnKeys());
  if (!unheld.empty()) final = std::min(final, unheld.front().AtMs - 1);
  return final;
}

// The moment of game time this machine's real time has reached: its last point and, in play,
// the time since it was due, up to the next. Clocks are compared in these terms on both sides:
// a tick's points lie a tick apart, and the next one or the last would put a tick between
// machines that are level.
std::int64_t OnlineGame::PresentGameMs() const {
  if (!NextPointInPlay || Pace.Held()) return ClockMs;
  const std::int64_t sinceMs = (Device.RealMicros() - Pace.RealAt(ClockMs)) / 1000;
  return ClockMs +
         std::clamp<std::int64_t>(sinceMs, 0, std::max<std::int64_t>(0, NextPointMs - ClockMs));
}

// Another seat's machine in the room, heard from and playing rather than waiting for a key.
bool OnlineGame::PlayingOther(int seat) const {
  return Present[seat] && seat != Options.Seat && Peers[seat].Playing();
}

// Not for a watcher, which trails anyway.
std::int64_t OnlineGame::HostsHeadStartMicros() const {
  if (Options.Seat == HostSeat || Options.Seat == WatcherSeat || !Present[HostSeat]) return 0;
  return ::HostsHeadStartMicros(Peers[HostSeat], Options.HoldAfterMs);
}
