#include "bots/computer_player.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "bots/dice.h"
#include "bots/key_timing.h"
#include "bots/levels.h"
#include "game/controls.h"
#include "game/direction.h"
#include "services/keyboard.h"
#include "services/snapshot.h"
#include "state/game_state.h"

namespace {

// Now and then, going straight in the open, a bot changes its colour as players do to fool the
// others; it costs the tick's key and nothing else.
constexpr std::uint32_t ColourChance = 400;
constexpr int ColourOpenRun = 24;

}  // namespace

std::vector<PcKey> ComputerPlayer::KeysAtTick(const FrameBuffer& screen) {
  const int player = Seat.Player;
  if (player > State.PlayerCount || State.Alive[player] != 1) return {};
  const std::optional<int> readIn = TicksUntilRead(player);
  if (!readIn) return {};
  Position position = PositionOf(State, screen);
  // Read a tick late, the key acts where this tick's step takes the worm.
  if (*readIn == 1) {
    Worm& me = position.Worms[player];
    const Step step = StepOf(me.Heading);
    if (!position.Free(me.X + step.Dx, me.Y + step.Dy)) return {};
    me.X += step.Dx;
    me.Y += step.Dy;
    position.TakenX = me.X;
    position.TakenY = me.Y;
  }
  // The generator's state is the game's seed here: nothing draws from it during a game.
  const std::uint32_t seed = SaveRandom();
  const char heading = ChooseHeading(Seat.Level, position, player, seed);
  const Worm& me = position.Worms[player];
  if (heading != me.Heading) {
    return {PcKey::Character(static_cast<std::uint8_t>(SteeringKey(player, heading)))};
  }
  Dice dice(seed ^ 0x636f6cu, player, me.X, me.Y);
  if (dice.OneIn(ColourChance) &&
      FreeRun(position, me.X, me.Y, me.Heading, ColourOpenRun) == ColourOpenRun) {
    return {PcKey::Character(static_cast<std::uint8_t>(ColourKey(player, dice.OneIn(2) ? 1 : -1)))};
  }
  return {};
}

ComputerPlayers::ComputerPlayers(const std::vector<BotSeat>& seats) {
  Players.reserve(seats.size());
  for (const BotSeat& seat : seats) Players.emplace_back(seat);
}

KeySources ComputerPlayers::Sources() {
  KeySources sources;
  for (ComputerPlayer& player : Players) sources.push_back(&player);
  return sources;
}

std::unique_ptr<KeySource> MakeComputerPlayer(int player, int level) {
  const int known =
      std::clamp(level, static_cast<int>(BotLevel::Easy), static_cast<int>(BotLevel::Hard));
  return std::make_unique<ComputerPlayer>(BotSeat{player, static_cast<BotLevel>(known)});
}
