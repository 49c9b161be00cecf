#include "menu/main_menu.h"

#include "services/keyboard.h"
#include "services/text.h"
#include "shell/game_state.h"

// FIXME: stand-in until the menu screen exists: edits the settings, returns on "Q" or "S".
void MainMenu() {
  for (;;) {
    State.MenuKey = ReadKey();
    switch (State.MenuKey) {
      case '+': if (State.PlayerCount < 3) ++State.PlayerCount; break;
      case '-': if (State.PlayerCount > 1) --State.PlayerCount; break;
      case '/': if (State.TickDelay < 255) ++State.TickDelay; break;
      case '*': if (State.TickDelay > 1) --State.TickDelay; break;
      default: break;
    }
    if (UpCase(State.MenuKey) == 'Q' || UpCase(State.MenuKey) == 'S') return;
  }
}
