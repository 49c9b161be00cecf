#include "support/room_simulation.h"

#include <algorithm>
#include <condition_variable>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <thread>
#include <utility>

#include "backends/shared/online_lines.h"
#include "bots/computer_player.h"
#include "recording/recording_file.h"
#include "services/active_backend.h"
#include "services/screen_size.h"
#include "services/snapshot.h"

namespace {

// Stands for no event at all; Run compares with a strict less-than, so a machine at this time is
// not chosen.
constexpr std::int64_t Forever = std::numeric_limits<std::int64_t>::max();
// A relay's lost message comes again after a retransmission timeout, at least this.
constexpr std::int64_t MinRetransmitMicros = 200'000;

// Thrown out of a machine's wait when the simulation gives up, to end its thread.
struct SimulationStopped {};

// Everything the program keeps in globals: one machine's world, swapped in while it runs.
struct ProgramWorld {
  GameState Game;
  ServicesSnapshot Services;
};

class Simulation;

// Keeps the recording as script text, one line a call; an end at 1500 ms adds "1500 end".
class Recorded final : public KeyRecorder {
 public:
  void Reached(const ScriptedKey& key) override { Lines += ScriptLine(key) + "\n"; }
  void Ended(std::int64_t ms) override { Lines += std::to_string(ms) + " end\n"; }
  std::string Lines;
};

class Machine final : public PeerDevice, public PeerLink {
 public:
  Machine(Simulation& simulation, int index, SimulatedPeer spec, OnlineOptions options);

  // PeerDevice
  bool OpenScreen(int& width, int& height) override {
    width = ScreenWidth;
    height = ScreenHeight;
    return true;
  }
  void CloseScreen() override {}
  void ShowFinalScreen(const FrameBuffer& screen) override { Result.Screen = screen; }
  std::int64_t RealMicros() override;
  void Wait(std::int64_t untilMicros, const FrameBuffer& screen) override;
  std::vector<Typed> TakeTyped() override;
  void Tell(const std::optional<OnlineEvent>& event) override {
    const std::string line = event ? OnlineLine(*event) : "";
    if (!line.empty()) Result.Said.push_back(line);
    Result.Shown = line;
  }

  // PeerLink
  void Send(std::span<const std::uint8_t> bytes) override;
  // Empties the inbox as it hands it over, so an arrival is seen once and Run no longer counts
  // this machine as having mail.
  std::vector<Arrival> Receive() override { return std::exchange(Inbox, {}); }
  bool Reliable() const override;

  void RunThread();
  std::int64_t NextEvent(std::int64_t firstArrival) const;

  Simulation& Sim;
  const int Index;
  const SimulatedPeer Spec;
  Recorded Recorder;
  OnlineOptions Options;
  std::optional<OnlineGame> Game;  // from its coming in, told how many kept messages come first
  ProgramWorld World;
  std::thread Thread;
  bool Started = false;
  bool Back = false;  // its connection came back
  bool Finished = false;
  std::int64_t WakeAt = 0;
  // The first key not yet taken. Keys are read in list order, so they must be sorted by time: a
  // late one holds back those behind it.
  std::size_t NextKey = 0;
  std::vector<Arrival> Inbox;
  PeerResult Result;
};

class Simulation {
 public:
  Simulation(const LinkConditions& link, std::uint32_t seed) : Link(link), Random(seed) {}

  void Send(int from, std::span<const std::uint8_t> bytes);
  // Hands the turn from the running machine back to the scheduler, and waits for its own.
  void Yield(Machine& machine);
  void Finish(Machine& machine);
  bool Run(std::int64_t limitMicros);

  LinkConditions Link;
  std::mt19937_64 Random;
  std::int64_t Now = 0;
  std::vector<std::unique_ptr<Machine>> Machines;
  bool Stopping = false;
  // The 'K' messages so far, as the server keeps them for those who come later.
  std::vector<Arrival> Log;
  void Join(Machine& machine);
  // Its connection back: the welcome again, the log, and the others told as the server does.
  void ComeBack(Machine& machine);
  // True once `index` has lost its connection to the server.
  bool LostServer(int index) const;
  // True when a later machine takes `seat` back with its token.
  bool SeatKeptFor(int seat) const;

 private:
  struct InFlight {
    std::int64_t At;
    std::uint64_t Order;
    int To;
    Arrival Message;
  };
  // One way from `from` to `to`: over the slower member's own link where one has one.
  std::int64_t Delay(int from, int to);
  void DeliverDue();
  void Hand(int index);

  std::vector<InFlight> Flying;
  std::uint64_t Sent = 0;
  std::map<std::pair<int, int>, std::int64_t> LastArrival;  // a relay keeps each pair's order
  std::mutex Lock;
  std::condition_variable Turn;
  int Running = -1;  // the machine whose turn it is; -1 the scheduler's
};

Machine::Machine(Simulation& simulation, int index, SimulatedPeer spec, OnlineOptions options)
    : Sim(simulation), Index(index), Spec(std::move(spec)), Options(std::move(options)) {
  Options.Recorder = &Recorder;
}

std::int64_t Machine::RealMicros() {
  return Sim.Now;
}

void Machine::Wait(std::int64_t untilMicros, const FrameBuffer&) {
  WakeAt = untilMicros < 0 ? Forever : untilMicros;
  Sim.Yield(*this);
  const std::int64_t atMs = Game->NowMicros() / 1000;
  if (!Game->WaitingForKey()) {
    if (Result.ShownInPlayMs.empty() || Result.ShownInPlayMs.back() != atMs) {
      Result.ShownInPlayMs.push_back(atMs);
    }
    return;
  }
  if (Result.Waits.empty() || Result.Waits.back().AtMs != atMs) {
    Result.Waits.push_back({atMs, Sim.Now, Sim.Now, false});
  }
  Result.Waits.back().ToMicros = Sim.Now;
  Result.Waits.back().Final = Result.Waits.back().Final || Game->WaitIsFinal();
}

std::vector<PeerDevice::Typed> Machine::TakeTyped() {
  std::vector<Typed> typed;
  for (; NextKey < Spec.Keys.size() && Spec.Keys[NextKey].AtMicros <= Sim.Now; ++NextKey) {
    typed.push_back({Spec.Keys[NextKey].Break, Spec.Keys[NextKey].Key});
  }
  return typed;
}

void Machine::Send(std::span<const std::uint8_t> bytes) {
  Sim.Send(Index, bytes);
}

bool Machine::Reliable() const {
  return Sim.Link.Reliable;
}

void Machine::RunThread() {
  try {
    Result.ExitCode = Game->Run();
    Result.Final = State;
  } catch (const SimulationStopped&) {
    Result.ExitCode = -1;
  }
  Result.Recording = Recorder.Lines;
  Result.EndMs = Game->NowMicros() / 1000;
  Result.Stats = Game->Stats();
  Result.Network = Game->NetworkStatsNow();
  Result.Failure = Game->Failure() ? OnlineLine(*Game->Failure()) : "";
  Result.FailureDetails = Game->FailureDetails();
  Sim.Finish(*this);
}

std::int64_t Machine::NextEvent(std::int64_t firstArrival) const {
  if (!Started) return Spec.JoinMicros;
  std::int64_t next = std::min(WakeAt, firstArrival);
  if (NextKey < Spec.Keys.size()) next = std::min(next, Spec.Keys[NextKey].AtMicros);
  if (Spec.BackMicros && !Back) next = std::min(next, *Spec.BackMicros);
  return std::max(next, Sim.Now);
}

std::int64_t Simulation::Delay(int from, int to) {
  const LinkConditions* way = &Link;
  for (const int end : {from, to}) {
    const auto& own = Machines[end]->Spec.OwnLink;
    if (own && own->DelayMicros + own->JitterMicros > way->DelayMicros + way->JitterMicros) {
      way = &*own;
    }
  }
  if (way->JitterMicros == 0) return way->DelayMicros;
  std::uniform_int_distribution<std::int64_t> jitter(-way->JitterMicros, way->JitterMicros);
  return std::max<std::int64_t>(0, way->DelayMicros + jitter(Random));
}

bool Simulation::LostServer(int index) const {
  const Machine& machine = *Machines[index];
  const auto& lost = machine.Spec.LosesServerMicros;
  return lost && Now >= *lost && !machine.Back;
}

bool Simulation::SeatKeptFor(int seat) const {
  return std::any_of(Machines.begin(), Machines.end(), [seat](const auto& machine) {
    return machine->Spec.Seat == seat && machine->Spec.RejoinsWithToken;
  });
}

void Simulation::Send(int from, std::span<const std::uint8_t> bytes) {
  std::uniform_int_distribution<int> percent(0, 99);
  if (LostServer(from)) return;
  const int seat = Machines[from]->Spec.Seat;
  if (!bytes.empty() && bytes[0] == KeysMessage) {
    Log.push_back({Arrival::Kind::Message, seat, {bytes.begin(), bytes.end()}});
  }
  for (const auto& machine : Machines) {
    const int to = machine->Index;
    if (to == from || !machine->Started) continue;  // one who comes later reads the log
    if (LostServer(to)) continue;
    Arrival message{Arrival::Kind::Message, seat, {bytes.begin(), bytes.end()}};
    if (Link.Reliable) {
      std::int64_t at = Now + Delay(from, to);
      while (percent(Random) < Link.LossPercent) {
        at += std::max(MinRetransmitMicros, 2 * Link.DelayMicros);
      }
      at = std::max(at, LastArrival[{from, to}]);
      LastArrival[{from, to}] = at;
      Flying.push_back({at, Sent++, to, std::move(message)});
      continue;
    }
    if (percent(Random) < Link.LossPercent) continue;
    const std::int64_t after = LastArrival[{from, to}];  // none before the kept ones
    if (percent(Random) < Link.DuplicatePercent) {
      Flying.push_back({std::max(after, Now + Delay(from, to)), Sent++, to, message});
    }
    if (Link.AgainAfterMicros > 0) {
      Flying.push_back(
          {std::max(after, Now + Link.AgainAfterMicros + Delay(from, to)), Sent++, to, message});
    }
    Flying.push_back({std::max(after, Now + Delay(from, to)), Sent++, to, std::move(message)});
  }
}

void Simulation::DeliverDue() {
  // Sorted by time and then by sending number, the due messages form a prefix that can be
  // delivered and erased in one piece.
  std::stable_sort(Flying.begin(), Flying.end(), [](const InFlight& a, const InFlight& b) {
    return std::tie(a.At, a.Order) < std::tie(b.At, b.Order);
  });
  std::size_t due = 0;
  for (; due < Flying.size() && Flying[due].At <= Now; ++due) {
    Machines[Flying[due].To]->Inbox.push_back(std::move(Flying[due].Message));
  }
  Flying.erase(Flying.begin(), Flying.begin() + static_cast<std::ptrdiff_t>(due));
}

// In the room from now: it reads what the server kept, and the others learn of its seat.
void Simulation::Join(Machine& machine) {
  machine.Started = true;
  machine.Options.LogMessages = static_cast<int>(Log.size());
  machine.Game.emplace(machine, machine, machine.Options);
  // The server sends what it kept first, then what comes live, in one stream.
  std::int64_t at = Now;
  for (const Arrival& kept : Log) {
    at = std::max(at, Now + Delay(machine.Index, machine.Index));
    Flying.push_back({at, Sent++, machine.Index, kept});
  }
  for (const auto& other : Machines) LastArrival[{other->Index, machine.Index}] = at;
  if (const auto lost = machine.Spec.LosesServerMicros) {
    const bool comesBack = machine.Spec.BackMicros.has_value();
    Flying.push_back(
        {*lost + machine.Spec.LostToldAfterMicros,
         Sent++,
         machine.Index,
         {comesBack ? Arrival::Kind::Interrupted : Arrival::Kind::RoomLost, WatcherSeat, {}}});
    const std::int64_t told =
        *lost + Link.DelayMicros + Link.JitterMicros + 1 + machine.Spec.GoneToldAfterMicros;
    for (const auto& other : Machines) {
      if (other->Index == machine.Index || SeatKeptFor(machine.Spec.Seat)) continue;
      if (comesBack && told >= *machine.Spec.BackMicros) continue;
      Flying.push_back(
          {told, Sent++, other->Index, {Arrival::Kind::SeatLeft, machine.Spec.Seat, {}}});
    }
  }
  if (machine.Spec.Seat == WatcherSeat || machine.Spec.RejoinsWithToken) return;
  for (const auto& other : Machines) {
    if (other->Index == machine.Index || !other->Started) continue;
    Flying.push_back({Now + Delay(machine.Index, other->Index),
                      Sent++,
                      other->Index,
                      {Arrival::Kind::SeatArrived, machine.Spec.Seat, {}}});
  }
}

void Simulation::ComeBack(Machine& machine) {
  machine.Back = true;
  const SimulatedPeer& spec = machine.Spec;
  const bool wasGone = spec.GoneToldAfterMicros + Link.DelayMicros + Link.JitterMicros + 1 <
                       *spec.BackMicros - *spec.LosesServerMicros;
  std::int64_t at = Now + Delay(machine.Index, machine.Index);
  Flying.push_back({at, Sent++, machine.Index, {Arrival::Kind::Restored, spec.Seat, {}}});
  for (const Arrival& kept : Log) Flying.push_back({at, Sent++, machine.Index, kept});
  if (wasGone) {
    Flying.push_back({at, Sent++, machine.Index, {Arrival::Kind::Readmitted, spec.Seat, {}}});
  }
  for (const auto& other : Machines) {
    LastArrival[{other->Index, machine.Index}] = at;
    if (!wasGone || other->Index == machine.Index || !other->Started) continue;
    const std::int64_t told = std::max(Now + Delay(machine.Index, other->Index),
                                       LastArrival[{machine.Index, other->Index}]);
    LastArrival[{machine.Index, other->Index}] = told;
    Flying.push_back({told, Sent++, other->Index, {Arrival::Kind::SeatArrived, spec.Seat, {}}});
  }
}

void Simulation::Yield(Machine& machine) {
  machine.World = {State, SaveServices()};
  {
    std::unique_lock guard(Lock);
    Running = -1;
    Turn.notify_all();
    Turn.wait(guard, [&] { return Running == machine.Index; });
  }
  if (Stopping) throw SimulationStopped{};
  State = machine.World.Game;
  RestoreServices(machine.World.Services);
  UseBackend(&*machine.Game);
}

// Its program ended: it leaves the room, and the server tells the others.
void Simulation::Finish(Machine& machine) {
  std::lock_guard guard(Lock);
  if (machine.Spec.Seat != WatcherSeat) {
    for (const auto& other : Machines) {
      if (other->Index == machine.Index || !other->Started) continue;
      const std::int64_t at = std::max(Now + Delay(machine.Index, other->Index),
                                       LastArrival[{machine.Index, other->Index}]);
      Flying.push_back(
          {at, Sent++, other->Index, {Arrival::Kind::SeatLeft, machine.Spec.Seat, {}}});
    }
  }
  machine.Finished = true;
  Running = -1;
  Turn.notify_all();
}

// Blocks the scheduler until the machine yields or finishes. Must be called without holding Lock.
void Simulation::Hand(int index) {
  std::unique_lock guard(Lock);
  Running = index;
  Turn.notify_all();
  Turn.wait(guard, [&] { return Running == -1; });
}

bool Simulation::Run(std::int64_t limitMicros) {
  for (;;) {
    std::int64_t next = Forever;
    Machine* chosen = nullptr;
    for (const auto& machine : Machines) {
      if (machine->Finished) continue;
      std::int64_t arrival = Forever;
      for (const InFlight& flying : Flying) {
        if (flying.To == machine->Index) arrival = std::min(arrival, flying.At);
      }
      if (!machine->Inbox.empty()) arrival = Now;
      const std::int64_t at = machine->NextEvent(arrival);
      if (at < next) {
        next = at;
        chosen = machine.get();
      }
    }
    if (chosen == nullptr) return true;
    if (next > limitMicros) break;
    Now = next;
    for (const auto& machine : Machines) {
      if (machine->Started && machine->Spec.BackMicros && !machine->Back &&
          Now >= *machine->Spec.BackMicros) {
        ComeBack(*machine);
      }
    }
    DeliverDue();
    if (!chosen->Started) {
      Join(*chosen);
      chosen->Thread = std::thread([chosen, this] {
        {
          std::unique_lock guard(Lock);
          Turn.wait(guard, [&] { return Running == chosen->Index; });
        }
        State = GameState{};
        ResetKeyboard();
        chosen->RunThread();
      });
    }
    Hand(chosen->Index);
  }
  // Out of time: every machine still running is stopped in its wait.
  Stopping = true;
  for (const auto& machine : Machines) {
    if (machine->Started && !machine->Finished) Hand(machine->Index);
  }
  return false;
}

}  // namespace

RoomResult SimulateRoom(const std::vector<SimulatedPeer>& peers, const LinkConditions& link,
                        std::uint32_t gameSeed, std::uint32_t linkSeed, std::int64_t limitMicros) {
  Simulation simulation(link, linkSeed);
  for (std::size_t i = 0; i < peers.size(); ++i) {
    OnlineOptions options;
    options.Seat = peers[i].Seat;
    for (const SimulatedPeer& other : peers) {
      const bool before = other.JoinMicros <= peers[i].JoinMicros;
      if (&other != &peers[i] && before && other.Seat != WatcherSeat) {
        options.SeatsPresent.push_back(other.Seat);
      }
    }
    if (peers[i].Seat == HostSeat) options.Seed = gameSeed;
    if (peers[i].OwnSeed) options.Seed = peers[i].OwnSeed;
    options.Delay = peers[i].Delay;
    options.EmptySeats = peers[i].EmptySeats;
    options.MakeBot = MakeComputerPlayer;
    options.QuickStart = peers[i].QuickStart;
    simulation.Machines.push_back(
        std::make_unique<Machine>(simulation, static_cast<int>(i), peers[i], options));
  }
  RoomResult result;
  result.TimedOut = !simulation.Run(limitMicros);
  for (const auto& machine : simulation.Machines) {
    if (machine->Thread.joinable()) machine->Thread.join();
    result.Peers.push_back(machine->Result);
  }
  UseBackend(nullptr);
  return result;
}

std::vector<PlayerKey> Typing(std::int64_t fromMs, std::int64_t stepMs, const std::string& keys) {
  std::vector<PlayerKey> typed;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    typed.push_back({(fromMs + static_cast<std::int64_t>(i) * stepMs) * 1000,
                     PcKey::Character(static_cast<std::uint8_t>(keys[i]))});
  }
  return typed;
}
