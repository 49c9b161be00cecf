/*
 * Maps a typed key to the one the program should get for that seat, or to nothing when the seat
 * may not type it.
 */
#include "online/seat_keys.h"

#include "game/controls.h"
#include "game/game_end.h"
#include "services/rounding_and_case.h"
#include "state/game_state.h"

namespace {

// Letters as a keyboard types them without Shift; the game reads either case alike.
PcKey Typed(char key) {
  const char lower = (key >= 'A' && key <= 'Z') ? static_cast<char>(key - 'A' + 'a') : key;
  return PcKey::Character(static_cast<std::uint8_t>(lower));
}

}  // namespace

std::optional<PcKey> SeatKey(int seat, PcKey typed, bool inPlay) {
  if (seat < HostSeat || seat > MaxPlayers) return std::nullopt;
  if (!inPlay) {
    if (seat == HostSeat) return typed;
    return std::nullopt;
  }
  if (typed.Extended) return std::nullopt;
  if (typed.Char == EscapeKey) return typed;
  const char key = static_cast<char>(UpCase(typed.Char));
  // Zero means no steering key. Otherwise the heading alone is kept and turned into this seat's
  // own key for it, so whichever block was pressed, no other worm turns.
  if (const char heading = HeadingOfKey(key)) return Typed(SteeringKey(seat, heading));
  if (const int change = ColourChangeOfKey(key)) return Typed(ColourKey(seat, change));
  return std::nullopt;
}
