/*
 * Turns the state of the running game into questions for an outside program, and its answers into
 * typed keys. KeysAtTick first lets FollowGame number the game and the tick from the shared State;
 * then, if a key could be read now, it sends a view with the pixels from NewTrail through Process
 * and decodes the reply. Fail stores the reason before it throws, and AgentPlayers::Failure finds
 * it afterwards.
 */
#include "runner/agent_player.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "backends/headless/headless_backend.h"
#include "bots/key_timing.h"
#include "recording/shown_argument.h"
#include "runner/agent_protocol.h"

// Process takes the command from Seat, since the parameter has been moved from; this needs Seat
// declared before Process in the class.
AgentPlayer::AgentPlayer(AgentSeat seat, AgentLimits limits)
    : Seat(std::move(seat)), Limits(limits), Process(Seat.Command) {}

void AgentPlayer::FollowGame() {
  bool fresh = Game == 0 || State.PlayerCount != Last.PlayerCount;
  for (int i = 1; i <= State.PlayerCount; ++i) {
    const bool revived = State.Alive[i] == 1 && Last.Alive[i] != 1;
    // A head one cell away, diagonals included, is a plain step: (10,10) to (11,11) gives 1, while
    // (10,10) to (40,12) gives 30 and counts as a new game.
    const bool jumped =
        std::max(std::abs(State.X[i] - Last.X[i]), std::abs(State.Y[i] - Last.Y[i])) > 1;
    fresh = fresh || revived || jumped;
  }
  if (fresh) {
    ++Game;
    Tick = 0;
    WholeBoard = true;
  } else {
    ++Tick;
  }
  Last = State;
}

std::vector<std::pair<int, int>> AgentPlayer::NewTrail(const FrameBuffer& screen) {
  std::vector<std::pair<int, int>> trail;
  const std::size_t width = static_cast<std::size_t>(screen.Width);
  if (WholeBoard || Seen.size() != screen.Pixels.size()) Seen.assign(screen.Pixels.size(), 0);
  WholeBoard = false;
  for (std::size_t row = 0; row < static_cast<std::size_t>(screen.Height); ++row) {
    const std::uint8_t* now = screen.Pixels.data() + row * width;
    std::uint8_t* seen = Seen.data() + row * width;
    if (std::memcmp(now, seen, width) == 0) continue;
    for (std::size_t x = 0; x < width; ++x) {
      // With 0 0 5 seen and 0 3 7 now, only x = 1 is new: a change from one colour to another is
      // not told.
      if (now[x] != 0 && seen[x] == 0)
        trail.emplace_back(static_cast<int>(x), static_cast<int>(row));
    }
    std::memcpy(seen, now, width);
  }
  return trail;
}

void AgentPlayer::Fail(const std::string& why) {
  Failed = "agent for player " + std::to_string(Seat.Player) + " " + why + " (game " +
           std::to_string(Game) + ", tick " + std::to_string(Tick) + ")";
  throw HeadlessStop{HeadlessStop::Reason::SourceFailed};
}

std::vector<PcKey> AgentPlayer::KeysAtTick(const FrameBuffer& screen) {
  // Comes before the returns below, so that Last follows every call; after a skipped tick, a move
  // of two cells would look like a jump.
  FollowGame();
  const int player = Seat.Player;
  if (player > State.PlayerCount || State.Alive[player] != 1) return {};
  if (TicksUntilRead(player) != 0) return {};
  AgentView view;
  view.Game = Game;
  view.Tick = Tick;
  view.Player = player;
  view.Width = screen.Width;
  view.Height = screen.Height;
  view.Players = State.PlayerCount;
  for (int i = 1; i <= State.PlayerCount; ++i) {
    view.X[i] = State.X[i];
    view.Y[i] = State.Y[i];
    view.Heading[i] = State.Direction[i];
    view.Alive[i] = State.Alive[i] == 1;
  }
  // Seen moves on only when a line is sent, so pixels painted during ticks without a question come
  // with the next one.
  view.Trail = NewTrail(screen);
  const std::optional<std::string> line =
      Process.Ask(EncodeAgentLine(view), Limits.AnswerMs, Limits.LineBytes);
  if (!line) Fail(Process.Problem());
  const AgentAnswer answer = ReadAgentAnswer(*line, player, State.Direction[player]);
  if (!answer.Valid) Fail("answered " + Shown(*line) + ", not " + std::string(AgentAnswerRule));
  if (!answer.Key) return {};
  return {PcKey::Character(static_cast<std::uint8_t>(*answer.Key))};
}

AgentPlayers::AgentPlayers(const std::vector<AgentSeat>& seats, AgentLimits limits) {
  for (const AgentSeat& seat : seats)
    Players.push_back(std::make_unique<AgentPlayer>(seat, limits));
}

KeySources AgentPlayers::Sources() {
  KeySources sources;
  // The pointers stay owned by Players, so this object must outlive the sources it hands out.
  for (const auto& player : Players) sources.push_back(player.get());
  return sources;
}

std::string AgentPlayers::Failure() const {
  for (const auto& player : Players) {
    if (!player->Failure().empty()) return player->Failure();
  }
  return {};
}
