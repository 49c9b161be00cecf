/*
 * Picks at most one steering key a tick for a worm, looking a single step ahead. KeysAtTick reads
 * the screen and the shared State into a Position, one of two heading functions chooses from it,
 * and a key goes out only when the heading changes.
 */
#include "baseline_players.h"

#include "bots/dice.h"
#include "bots/position.h"
#include "game/controls.h"
#include "game/direction.h"
#include "services/keyboard.h"
#include "services/snapshot.h"
#include "state/game_state.h"

namespace {

constexpr std::uint32_t RandomTurnChance = 20;

bool NextFree(const Position& position, const Worm& me, char heading) {
  const Step step = StepOf(heading);
  return position.Free(me.X + step.Dx, me.Y + step.Dy);
}

char RandomHeading(const Position& position, int player) {
  const Worm& me = position.Worms[player];
  Dice dice(SaveRandom(), player, me.X, me.Y);
  const bool blocked = !NextFree(position, me, me.Heading);
  if (!blocked && !dice.OneIn(RandomTurnChance)) return me.Heading;
  std::vector<char> open;
  // A half turn, four eighths, is left out. Zero stays in, so a random turn may also keep the
  // heading; with the way ahead blocked it drops out as not free.
  for (int eighths = -3; eighths <= 3; ++eighths) {
    const char heading = Turned(me.Heading, eighths);
    if (NextFree(position, me, heading)) open.push_back(heading);
  }
  if (open.empty()) return me.Heading;
  return open[dice.Below(static_cast<std::uint32_t>(open.size()))];
}

char WallHeading(const Position& position, int player) {
  const Worm& me = position.Worms[player];
  if (NextFree(position, me, me.Heading)) return me.Heading;
  // Both gentler turns to the negative side are tried before the other side; the sharpest come
  // last.
  for (int eighths : {-1, -2, 1, 2, -3, 3}) {
    if (NextFree(position, me, Turned(me.Heading, eighths))) return Turned(me.Heading, eighths);
  }
  return me.Heading;
}

}  // namespace

std::vector<PcKey> BaselinePlayer::KeysAtTick(const FrameBuffer& screen) {
  if (Player > State.PlayerCount || State.Alive[Player] != 1 || KeyPressed()) return {};
  const Position position = PositionOf(State, screen);
  const char heading = Kind == Baseline::RandomMover ? RandomHeading(position, Player)
                                                     : WallHeading(position, Player);
  if (heading == position.Worms[Player].Heading) return {};
  return {PcKey::Character(static_cast<std::uint8_t>(SteeringKey(Player, heading)))};
}
