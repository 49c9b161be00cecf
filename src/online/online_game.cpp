#include "online/online_game.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "game/game_end.h"
#include "menu/main_menu.h"
#include "online/colour_names.h"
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
// About a tick: while a machine has something to say (keys on their way, keys to acknowledge,
// its end), a message a tick gets it through soon even over a lossy channel, and sends again
// what it lost, while keeping the channel free of queues.
constexpr std::int64_t BusyProgressMicros = 30'000;
// With nothing to say, a message now and then is enough: the others' holds and pacing take the
// clock on from the last message, and hold only past 500 ms of lead (HoldAfterMs) over the
// confirmation it carried, so 100 ms of silence and a link's delay never make them wait; the
// server drops a seated member only after 3 s of silence. A third of the messages of a tick's
// cadence, and of the server's work.
constexpr std::int64_t IdleProgressMicros = 100'000;
// A round trip this much longer than the usual one means a message was lost on the way and sent
// again (TCP under the relay); for a while after one, messages go a tick apart again: a lost
// message is found lost and sent again only once later ones have come, and the others'
// confirmations then come late enough to make them hold.
constexpr std::int64_t StalledRoundTripMicros = 100'000;
constexpr std::int64_t StalledBusyMicros = 2'000'000;
// A watcher trails the players' confirmed moments by about this much once it has caught up,
// so that their next messages, a tenth of a second apart in a quiet game, come before it needs
// them: it shows the game a tick at a time, as they see it, not in jumps from one to the next.
constexpr std::int64_t WatcherTrailMs = 150;
// Further behind them than this (it came late, or their messages were held up), a watcher
// catches up at once.
constexpr std::int64_t WatcherCatchUpMs = 300;
// A machine that plays through what came before it at once is in the present within this.
constexpr std::int64_t CaughtUpWithinMs = 300;
// A machine further ahead of the others than this slows its clock a millisecond a tick.
constexpr std::int64_t SlowDownLeadMs = 40;
// So does one this far ahead of the other furthest behind (one over a slow link, say): it
// comes back towards that one's clock a little at a time rather than running on to a hold.
constexpr std::int64_t SlowDownBehindMs = 100;
constexpr std::int64_t HoldPollMicros = 20'000;
// When the program has ended, how long it waits for the others' last keys to become final.
constexpr std::int64_t SettleMicros = 2'000'000;
constexpr std::size_t DigestsKept = 32;
constexpr std::int64_t AutoInputDelayMarginMs = 20;
// How much game time lies at most between two points a game can be taken up at.
constexpr std::int64_t InGamePointEveryMs = 100;
constexpr const char* HoldingLine = "Cekam na ostatni hrace ...";
constexpr const char* HostLeavingLine = "Hostitel odesel: hra dobehne bez nej.";
constexpr const char* HostLeftLine = "Hostitel odesel: hra skoncila.";
constexpr const char* RoomLostLine = "Spojeni se serverem ztraceno: hra dobehne bez ostatnich.";
constexpr const char* RoomEndedLine = "Spojeni se serverem ztraceno: hra skoncila.";
constexpr const char* InterruptedLine = "Spojeni se serverem preruseno: pripojuji znovu ...";
constexpr const char* RestoredLine = "Spojeni se serverem obnoveno.";
constexpr const char* DesyncLine =
    "Hra se na tomto pocitaci rozesla s ostatnimi: zaznam zustava, zalozte novou mistnost.";
// What a machine whose program has ended confirms: nothing of its will come, at any moment.
constexpr std::int64_t FinalConfirmedMs = (std::int64_t{1} << 40) - 2;

}  // namespace

OnlineGame::OnlineGame(PeerDevice& device, PeerLink& link, OnlineOptions options)
    : Device(device),
      Link(link),
      Options(std::move(options)),
      Seed(Options.Seed),
      LogToCome(Options.LogMessages),
      Bots(Options.EmptySeats, Options.MakeBot),
      Quick(Options.QuickStart && Options.Seat == HostSeat) {
  if (Options.Seat != WatcherSeat) Present[Options.Seat] = true;
  for (const int seat : Options.SeatsPresent) {
    if (seat >= HostSeat && seat <= MaxSeats) Present[seat] = true;
  }
}

int OnlineGame::Run() {
  Running = this;
  AnchorRealMicros = Device.RealMicros();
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
      // Its recording is this machine's game as shown: every key that reached it, the computer
      // players' typed for ticks the others have not confirmed yet among them.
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

const OnlineGame::ResumePoint* OnlineGame::PointBefore(std::int64_t ms) const {
  const ResumePoint* found = nullptr;
  for (const ResumePoint& point : Points) {
    if (point.LastPointMs < ms) found = &point;
  }
  return found;
}

void OnlineGame::PrepareToGoBack() {
  const ResumePoint* point = PointBefore(LateMs);
  const std::int64_t from = point != nullptr ? point->ClockMs : 0;
  ++Counters.Rollbacks;
  Counters.RolledBackMs += std::max<std::int64_t>(0, PresentMs - from);
  Replaying = PresentMs;
  ClockMs = from;
  LastPointMs = point != nullptr ? point->LastPointMs : -1;
  // What the run from there brings again is forgotten now: later points, keys delivered after.
  const std::size_t kept =
      point != nullptr ? static_cast<std::size_t>(point - Points.data()) + 1 : 0;
  Points.resize(kept);
  ResumeFrom = kept > 0 ? &Points.back() : nullptr;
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
  if (!Points.empty() && Points.back().LastPointMs == LastPointMs) return;  // taken up here
  // In a game a point every few ticks is enough: going back then plays at most that again.
  const bool recent = !Points.empty() && ClockMs - Points.back().ClockMs < InGamePointEveryMs;
  if (place == ResumePlace::InGame && recent) return;
  ServicesSnapshot services = SaveServices();
  const std::uint32_t digest = DigestOf(State, services.Graphics.Screen, services.RandomSeed);
  TrimToKeyboard(KeyboardHeld);
  Points.push_back(
      {place, ClockMs, LastPointMs, State, std::move(services), digest, KeyboardHeld, Bots.Now()});
  // Only the newest point every machine has confirmed can be needed, and those after it.
  const std::int64_t final = ConfirmedByAllMs();
  std::size_t newestFinal = 0;
  for (std::size_t i = 0; i < Points.size(); ++i) {
    if (Points[i].LastPointMs < final) newestFinal = i;
  }
  Points.erase(Points.begin(), Points.begin() + static_cast<std::ptrdiff_t>(newestFinal));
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
  if (Replaying && due <= *Replaying) {
    ++Counters.TicksPlayedAgain;
    Deliver(due, inPlay);
    return;
  }
  Replaying.reset();
  LastScreen = screen;
  SayWhatSeatPlays(inPlay);
  if (RunsAhead(PresentGameMs())) AnchorRealMicros += 1000;
  for (;;) {
    Pump();
    LeaveIfAsked(false);
    const std::int64_t others = OthersConfirmedMs();
    const bool watcher = Options.Seat == WatcherSeat;
    const std::int64_t now = Device.RealMicros();
    if (due - others > (watcher ? 0 : HoldAfterMs())) {
      if (!Holding && !watcher) {
        Say(HoldingLine);
        ++Counters.Holds;
      }
      Holding = true;
      // Still messages: the others learn this machine is here, and the server drops a seated
      // member that falls silent.
      SendProgressIfDue(false);
      Device.Wait(now + HoldPollMicros, screen);
      continue;
    }
    if (Holding) {
      Holding = false;
      // A line said meanwhile (the server lost, a player gone) stays; else the one the hold
      // took the place of comes back: said just before it (the connection mended, the seat's
      // colour), it would be gone before the player read it.
      if (!watcher && HoldingShown) Say(LineBeforeHolding);
      AnchorGameMs = due;
      AnchorRealMicros = now + (watcher ? WatcherTrailMs * 1000 : 0);
    }
    // Playing through what came before it at once (a member that came later, or came back),
    // a machine types nothing yet: its keys would be stamped at moments long past for the
    // others.
    CaughtUp = CaughtUp || ReachedPresent(due);
    // Behind the others' confirmed moments: catch up at once, their keys are all here. Alone
    // in the room there is nobody to catch up with: the game keeps real time.
    if (others != Forever && others - due >= (watcher ? WatcherCatchUpMs : 0) &&
        RealAt(due) > now) {
      AnchorGameMs = due;
      AnchorRealMicros = now;
    }
    if (now >= RealAt(due)) break;
    Sleep(RealAt(due), false, screen);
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
      const bool live = !Replaying;
      Deliver(key.AtMs, false);
      if (live) {
        AnchorGameMs = ClockMs;
        AnchorRealMicros = Device.RealMicros() - HostsHeadStartMicros();
        PresentMs = std::max(PresentMs, ClockMs);
        // Keys typed from here on are stamped after this point.
        OwnConfirmedMs = std::max(OwnConfirmedMs, ClockMs);
        SendProgressIfDue(false);
      }
      return;
    }
    Replaying.reset();  // the present is this wait
    CaughtUp = true;
    PresentMs = std::max(PresentMs, ClockMs);
    // Keys typed from here on are stamped after this point, also when going back took this
    // machine here over host's keys of a wait, past any moment it had confirmed: else no other
    // machine's wait would be final, nor any key since recorded, until the host's next key.
    OwnConfirmedMs = std::max(OwnConfirmedMs, ClockMs);
    Pump();
    if (InputWaiting()) return;  // a Ctrl-Break typed here
    bool hostKeyCame = false;
    for (const SeatedKey& key : Stream.Between(LastPointMs, Forever)) {
      hostKeyCame = hostKeyCame || key.Seat == HostSeat;
    }
    if (hostKeyCame) continue;
    // Only the host ends this wait: with the host gone and its keys all taken, the room has
    // ended, here alike on every machine, since all had the host's keys up to its leaving.
    if (RoomLost) Fail(RoomEndedLine, QuitExitCode);
    if (HostGone()) Fail(HostLeftLine, QuitExitCode);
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
    // A member come to a seat the computer plays steers from the host's next word on.
    if (inPlay && Bots.Plays(seated.Seat) && key->Char != EscapeKey) continue;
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
  TakeTyped();
  SpeakForEmptySeats();
  for (const Arrival& arrival : Link.Receive()) TakeArrival(arrival);
  const std::int64_t earliest = Stream.TakeEarliestAdded();
  if (earliest <= LastPointMs) {
    LateMs = earliest;
    throw GoingBack{};
  }
  FlushFinalKeys(false);
  CheckDigests();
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
    if (!SeatKey(Options.Seat, key.Key, NextPointInPlay) || SeatBotsOfKey(key.Key)) continue;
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
  bool hostKeyToCome = false;
  for (const SeatedKey& key : Stream.Between(LastPointMs, Forever)) {
    hostKeyToCome = hostKeyToCome || key.Seat == HostSeat;
  }
  if (KeyWait && !Replaying && !hostKeyToCome && !InputWaiting()) {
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

void OnlineGame::TakeArrival(const Arrival& arrival) {
  if (arrival.What == Arrival::Kind::RoomLost) {
    // Every other seat is gone with the server: the game plays on to where it waits for a key,
    // and the room has ended there.
    if (RoomLost) return;
    RoomLost = true;
    for (int other = HostSeat; other <= MaxSeats; ++other) {
      if (other == Options.Seat || !Present[other]) continue;
      Present[other] = false;
      Stream.Close(other);
    }
    Say(RoomLostLine);
    return;
  }
  // The game plays on meanwhile, and holds by itself once the others' moments are old.
  if (arrival.What == Arrival::Kind::Interrupted) {
    if (!RoomLost) Say(InterruptedLine);
    return;
  }
  if (arrival.What == Arrival::Kind::Restored) {
    if (!RoomLost) Say(RestoredLine);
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
      Peers[seat] = Peer{};
      // A seat given up and taken again: its newcomer's keys count from where it is final.
      Stream.Reopen(seat);
      break;
    case Arrival::Kind::SeatLeft:
      if (!Present[seat]) break;
      Present[seat] = false;
      Stream.Close(seat);
      // The game plays on (a player gone steers no more) to where it waits for the host.
      Say(seat == HostSeat ? std::string(HostLeavingLine)
                           : "Hrac " + std::to_string(seat) + " odpojen.");
      break;
    case Arrival::Kind::RoomLost:
    case Arrival::Kind::Interrupted:
    case Arrival::Kind::Restored:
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
  for (Peer& peer : Peers) peer.HeardMicros = -1;
}

void OnlineGame::TakeOwnSeatsPacket(const Packet& packet) {
  if (packet.Seed && Options.Seat == HostSeat && !Seed) Seed = packet.Seed;
  if (!Stream.Add(Options.Seat, packet.FirstSequence, packet.Keys)) return;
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
  Peer& peer = Peers[seat];
  peer.ReceivedOwn = std::max(peer.ReceivedOwn, packet.Received[std::max(Options.Seat, 0)]);
  // A message may come twice (a page's data channel and the relay) and out of order: its keys
  // and digest count from any copy (the stream keeps each key once, a digest compared twice
  // compares alike), its progress only from one sent after the last taken: an old clock would
  // make the sender seem behind, an old echo the round trip longer.
  if (packet.Digest) TheirDigests.push_back({seat, *packet.Digest});
  if (packet.SentMicros <= peer.SentMicros) return;
  Stream.Confirm(seat, packet.ConfirmedMs);
  const std::int64_t now = Device.RealMicros();
  peer.ClockMs = packet.ClockMs;
  peer.Waiting = packet.Waiting;
  peer.HeardMicros = now;
  peer.SentMicros = packet.SentMicros;
  if (Options.Seat != WatcherSeat) {
    const Echo& echo = packet.Echoes[Options.Seat];
    if (echo.SentMicros > LastSentClockMicros) {
      // Not this machine's: the seat's holder before it, whose messages the others take as
      // newer than any of this one's until its clock passes that one's.
      SentClockOffsetMicros += echo.SentMicros - SentClockMicros() + 1;
      EchoesFromMicros = echo.SentMicros + 1;
    } else if (echo.SentMicros >= EchoesFromMicros) {
      const std::int64_t sample = SentClockMicros() - echo.SentMicros - echo.HeldMicros;
      if (peer.RoundTripMicros > 0 && sample > peer.RoundTripMicros + StalledRoundTripMicros) {
        StalledMicros = now;
      }
      if (peer.RoundTripMicros > 0) {
        const std::int64_t stray = std::abs(sample - peer.RoundTripMicros);
        peer.RoundTripSpreadMicros = (peer.RoundTripSpreadMicros * 3 + stray) / 4;
      }
      peer.RoundTripMicros =
          peer.RoundTripMicros == 0 ? sample : (peer.RoundTripMicros * 7 + sample) / 8;
    }
  }
}

void OnlineGame::SendProgressIfDue(bool waiting) {
  if (Device.RealMicros() >= ProgressDueMicros(waiting)) SendProgress(waiting);
}

std::int64_t OnlineGame::ProgressDueMicros(bool waiting) const {
  if (LastSentMicros < 0) return 0;
  return LastSentMicros + (HasSomethingToSay(waiting) ? BusyProgressMicros : IdleProgressMicros);
}

bool OnlineGame::HasSomethingToSay(bool waiting) const {
  if (Settling || (Options.Seat == HostSeat && !SeedSent)) return true;
  if (StalledMicros >= 0 && Device.RealMicros() - StalledMicros < StalledBusyMicros) return true;
  // Where a wait began or ended, or its moment became final here: the others' pacing and
  // their waits' being final go by it.
  if (waiting != LastSentWaiting || (waiting && OwnConfirmedMs != LastSentConfirmedMs)) return true;
  // Over a lossy link a key goes again until all have it, and they acknowledge what came. Over
  // the relay every message arrives: nothing is sent again, nobody waits for acknowledgements.
  if (!Link.Reliable()) {
    const std::uint32_t own = Stream.Count(Options.Seat);
    for (int seat = HostSeat; seat <= MaxSeats; ++seat) {
      if (Stream.Count(seat) != LastSentReceived[seat]) return true;
      if (Present[seat] && seat != Options.Seat && Peers[seat].ReceivedOwn < own) return true;
    }
  }
  // A digest is no hurry: it rides on the next message, and compares as well a tenth of a second
  // later (one that differs goes at once). In play a new one is final every few ticks, so
  // counting it here would keep the cadence busy all game long.
  // An other that runs on near its hold on this machine's confirmation, say one far behind, or
  // one whose link is slow: told at once how far it may go.
  const std::int64_t now = Device.RealMicros();
  for (int seat = HostSeat; seat <= MaxSeats; ++seat) {
    const Peer& peer = Peers[seat];
    if (!PlayingOther(seat)) continue;
    if (peer.ClockNowMs(now) - LastSentConfirmedMs > Options.HoldAfterMs / 2) return true;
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
    const Peer& peer = Peers[seat];
    if (peer.HeardMicros >= 0) {
      packet.Echoes[seat] = {peer.SentMicros, static_cast<std::uint32_t>(now - peer.HeardMicros)};
    }
  }
  // Over a reliable link each key goes once; over a lossy one every key not yet acknowledged
  // by all goes again.
  std::uint32_t first = OwnKeysSent;
  if (!Link.Reliable()) {
    for (int seat = HostSeat; seat <= MaxSeats; ++seat) {
      if (Present[seat] && seat != Options.Seat) first = std::min(first, Peers[seat].ReceivedOwn);
    }
  }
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
  if (const GameDigest* digest = DigestToSend()) {
    packet.Digest = *digest;
    DigestSentMs = digest->AtMs;
  }
  const std::vector<std::uint8_t> bytes = EncodePacket(packet);
  Link.Send(bytes);
  ++Counters.PacketsSent;
  Counters.BytesSent += static_cast<std::int64_t>(bytes.size());
  LastSentMicros = now;
  LastSentClockMicros = packet.SentMicros;
  LastSentConfirmedMs = packet.ConfirmedMs;
  LastSentWaiting = waiting;
  LastSentReceived = packet.Received;
}

// The newest digest of a point every machine has confirmed, unless it went already.
const GameDigest* OnlineGame::DigestToSend() const {
  if (Differing) return &*Differing;
  const std::int64_t final = ConfirmedByAllMs();
  for (auto it = OwnDigests.rbegin(); it != OwnDigests.rend(); ++it) {
    if (it->AtMs <= final && it->AtMs > DigestSentMs) return &*it;
  }
  return nullptr;
}

void OnlineGame::FlushFinalKeys(bool all) {
  // Once every seat has confirmed a point, no late key can change what reached the program up
  // to there.
  std::int64_t through = all ? LastPointMs : std::min(ConfirmedByAllMs(), LastPointMs);
  // A guest's key still in the keyboard may yet be taken out of it, when the game ends first.
  const ReachedKey* held = OldestGuestsKeyHeld(KeyboardHeld);
  if (held != nullptr && !all) through = std::min(through, held->Key.AtMs - 1);
  for (const ResumePoint& point : Points) {
    const bool newDigest = OwnDigests.empty() || OwnDigests.back().AtMs < point.ClockMs;
    if (point.LastPointMs <= through && newDigest) {
      OwnDigests.push_back({point.ClockMs, point.Digest});
      if (OwnDigests.size() > DigestsKept) OwnDigests.erase(OwnDigests.begin());
    }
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
  std::erase_if(TheirDigests, [this](const SeatDigest& theirs) {
    for (const GameDigest& own : OwnDigests) {
      if (own.AtMs != theirs.Digest.AtMs) continue;
      if (own.Value != theirs.Digest.Value) {
        // The others are told this digest too, should it not have gone yet, so that each stops
        // on it rather than on this machine's leaving.
        Differing = own;
        SendProgress(KeyWait);
        FailureDetailText = "the game of seat " + std::to_string(theirs.Seat) +
                            " differs from this one at " + std::to_string(own.AtMs) + " ms";
        Fail(DesyncLine, DesyncExitCode);
      }
      return true;
    }
    // Not final here yet, or long gone: kept a while, then dropped.
    return OwnDigests.size() == DigestsKept && theirs.Digest.AtMs < OwnDigests.front().AtMs;
  });
}

void OnlineGame::Fail(const std::string& why, int code) {
  FailureText = why;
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
  const std::string seat = std::to_string(Options.Seat);
  if (colour == 0) {
    Say("Hrac " + seat + " v teto hre nehraje: hraji jen " + std::to_string(State.PlayerCount) +
        ".");
  } else if (colour > 0) {
    Say("Hrajes jako hrac " + seat + ", barva: " + ColourName(colour) + "." +
        Bots.Described(State.PlayerCount));
  }
}

void OnlineGame::Say(const std::string& line) {
  HoldingShown = line == HoldingLine;
  if (!HoldingShown) LineBeforeHolding = line;
  Device.Say(line);
}

// Until `untilMicros` or the next message this machine owes the others; a watcher owes none.
void OnlineGame::Sleep(std::int64_t untilMicros, bool waiting, const FrameBuffer& screen) {
  const bool owesMessages = Options.Seat != WatcherSeat;
  const std::int64_t until =
      owesMessages ? std::min(untilMicros, ProgressDueMicros(waiting)) : untilMicros;
  Device.Wait(until == Forever ? -1 : until, screen);
}

std::int64_t OnlineGame::InputDelayMs() const {
  if (!Options.Delay.Automatic) return Options.Delay.Ms;
  std::int64_t longest = 0;
  for (int seat = HostSeat; seat <= MaxSeats; ++seat) {
    if (Present[seat] && seat != Options.Seat)
      longest = std::max(longest, Peers[seat].RoundTripMicros);
  }
  if (longest == 0) return 0;  // none measured yet, or alone
  // Half a round trip is the way there; the margin covers jitter and the others' clocks
  // running a little ahead.
  return std::min(MaxAutoInputDelayMs, (longest / 2 + 999) / 1000 + AutoInputDelayMarginMs);
}

bool OnlineGame::ReachedPresent(std::int64_t dueMs) const {
  if (LogToCome > 0) return false;
  for (int seat = HostSeat; seat <= MaxSeats; ++seat) {
    if (Present[seat] && seat != Options.Seat && Peers[seat].HeardMicros < 0) return false;
  }
  return LeadOverOthersMs(dueMs) > -CaughtUpWithinMs;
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
  const std::int64_t others = OthersConfirmedMs();
  return Options.Seat == WatcherSeat ? others : std::min(others, OwnConfirmedMs);
}

// The moment of game time this machine's real time has reached: its last point and, in play,
// the time since it was due, up to the next. Clocks are compared in these terms on both sides:
// a tick's points lie a tick apart, and the next one or the last would put a tick between
// machines that are level.
std::int64_t OnlineGame::PresentGameMs() const {
  if (!NextPointInPlay || Holding) return ClockMs;
  const std::int64_t sinceMs = (Device.RealMicros() - RealAt(ClockMs)) / 1000;
  return ClockMs +
         std::clamp<std::int64_t>(sinceMs, 0, std::max<std::int64_t>(0, NextPointMs - ClockMs));
}

std::int64_t OnlineGame::RealAt(std::int64_t gameMs) const {
  return AnchorRealMicros + (gameMs - AnchorGameMs) * 1000;
}

// How far `gameMs` runs ahead of the furthest other machine in play, as its clock must read
// now: its last clock, the time since, half a round trip.
// Another seat's machine in the room, heard from and playing rather than waiting for a key.
bool OnlineGame::PlayingOther(int seat) const {
  const Peer& peer = Peers[seat];
  return Present[seat] && seat != Options.Seat && peer.HeardMicros >= 0 && !peer.Waiting;
}

std::int64_t OnlineGame::LeadOverOthersMs(std::int64_t gameMs) const {
  const std::int64_t now = Device.RealMicros();
  std::int64_t furthest = std::numeric_limits<std::int64_t>::min();
  for (int seat = HostSeat; seat <= MaxSeats; ++seat) {
    const Peer& peer = Peers[seat];
    if (!PlayingOther(seat)) continue;
    furthest = std::max(furthest, peer.ClockNowMs(now));
  }
  return furthest == std::numeric_limits<std::int64_t>::min() ? 0 : gameMs - furthest;
}

// The host left the wait when it typed its key, half a round trip before that key came here:
// a guest that set its clock by the key's coming would run that far behind the host all game,
// and the host hold for it, so it starts as far on. Bounded, and not for a watcher, which
// trails anyway.
std::int64_t OnlineGame::HostsHeadStartMicros() const {
  if (Options.Seat == HostSeat || Options.Seat == WatcherSeat || !Present[HostSeat]) return 0;
  return std::min(Peers[HostSeat].RoundTripMicros / 2, Options.HoldAfterMs * 1000 / 2);
}

// Each other's moment is taken at the late end of what its link's spread allows: the noise of a
// jittery link must not read as a lead, or this machine would slow for nothing and fall behind.
bool OnlineGame::RunsAhead(std::int64_t gameMs) const {
  const std::int64_t now = Device.RealMicros();
  std::int64_t furthest = std::numeric_limits<std::int64_t>::min();
  std::int64_t behind = std::numeric_limits<std::int64_t>::max();
  for (int seat = HostSeat; seat <= MaxSeats; ++seat) {
    const Peer& peer = Peers[seat];
    if (!PlayingOther(seat)) continue;
    const std::int64_t latest = peer.ClockNowMs(now) + peer.SpreadMs();
    furthest = std::max(furthest, latest);
    behind = std::min(behind, latest);
  }
  if (furthest == std::numeric_limits<std::int64_t>::min()) return false;
  return gameMs - furthest > SlowDownLeadMs || gameMs - behind > SlowDownBehindMs;
}

// The others' confirmations come half a round trip late, and up to a quiet message's interval
// more; where a wait for the host's key ends, a whole round trip late (the key's way there, the
// news of the wait's end back). A link that strays takes its spread twice on top. Bounded: past
// that a hold is the better answer than a game run far ahead of keys still to come.
std::int64_t OnlineGame::HoldAfterMs() const {
  std::int64_t needed = 0;
  for (int seat = HostSeat; seat <= MaxSeats; ++seat) {
    const Peer& peer = Peers[seat];
    if (!Present[seat] || seat == Options.Seat) continue;
    needed =
        std::max(needed, (peer.RoundTripMicros + IdleProgressMicros) / 1000 + 2 * peer.SpreadMs());
  }
  return std::clamp(needed, Options.HoldAfterMs, 2 * Options.HoldAfterMs);
}
