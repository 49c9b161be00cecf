#include "game/setup.h"

#include "services/keyboard.h"

// FIXME: stand-in until the game exists.
void SetupGame() {}
void ShowPlayerColours() {
  ReadKey();
}
