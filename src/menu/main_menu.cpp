#include "menu/main_menu.h"

#include <cstdint>

#include "menu/menu_screen.h"
#include "menu/speed_chart.h"
#include "services/keyboard.h"
#include "services/rounding_and_case.h"
#include "state/game_state.h"

namespace {

bool Leaving() {
  const std::uint8_t key = UpCase(State.MenuKey);
  return key == QuitKey || key == StartKey;
}

// Character 0 is not singled out: it only redraws, and the second half of a key without a
// character acts like the key of that code (Page Down quits, Delete starts a game).
void ActOnMenuKey() {
  switch (State.MenuKey) {
    case MorePlayersKey:
      if (State.PlayerCount < 3) ++State.PlayerCount;
      break;
    case FewerPlayersKey:
      if (State.PlayerCount > 1) --State.PlayerCount;
      break;
    case SlowerKey:
      if (State.TickDelay < 255) ++State.TickDelay;
      break;
    case FasterKey:
      if (State.TickDelay > 1) --State.TickDelay;
      break;
    default:
      break;
  }
}

}  // namespace

void MainMenu() {
  DrawMenuScreen();
  // Only the chart and the two values change while the menu is open.
  do {
    SpeedChart();
    ShowSettings();
    State.MenuKey = ReadKey();
    ActOnMenuKey();
  } while (!Leaving());
}
