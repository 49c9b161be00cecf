#include "online/quick_start.h"

#include <chrono>

#include "menu/main_menu.h"
#include "rooms/room_messages.h"
#include "state/game_state.h"

namespace {

// Time enough to see one's colour before the game goes on without a key; the start key comes
// that much earlier, so the first tick is QuickStartAfter after the last arrival.
constexpr std::int64_t ColoursShownMicros = 3'000'000;
constexpr std::int64_t StartAfterMicros =
    std::chrono::duration_cast<std::chrono::microseconds>(QuickStartAfter).count() -
    ColoursShownMicros;
constexpr char ColoursEndKey = ' ';

}  // namespace

std::optional<PcKey> QuickStart::KeyDue(std::int64_t nowMicros, bool inMenu, int playerCount,
                                        bool full, std::uint32_t hostKeys) {
  if (LastArrivalMicros < 0) LastArrivalMicros = nowMicros;
  switch (Phase) {
    case Step::Waiting:
      if (!inMenu || (!full && nowMicros - LastArrivalMicros < StartAfterMicros)) break;
      if (playerCount < MaxPlayers) return PcKey::Character(MorePlayersKey);
      Phase = Step::ColoursShown;
      StartedMicros = nowMicros;
      HostKeysAtStart = hostKeys + 1;
      return PcKey::Character(static_cast<std::uint8_t>(StartKey + ('a' - 'A')));
    case Step::ColoursShown:
      // A key of the host's own ends the colour screen as it would in any game.
      if (hostKeys != HostKeysAtStart || inMenu) {
        Phase = Step::Done;
        break;
      }
      if (nowMicros - StartedMicros < ColoursShownMicros) break;
      Phase = Step::Done;
      return PcKey::Character(ColoursEndKey);
    case Step::Done:
      break;
  }
  return std::nullopt;
}
