#include "menu/main_menu.h"

#include "services/keyboard.h"
#include "services/text.h"
#include "shell/game_state.h"

// FIXME: stand-in until the menu screen exists: waits for "Q" or "S".
void MainMenu() {
  do {
    State.MenuKey = ReadKey();
  } while (UpCase(State.MenuKey) != 'Q' && UpCase(State.MenuKey) != 'S');
}
