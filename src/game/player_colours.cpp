#include <array>
#include <string_view>

#include "game/setup.h"
#include "services/colours.h"
#include "services/graphics.h"
#include "services/keyboard.h"
#include "services/rounding_and_case.h"
#include "state/game_state.h"

namespace {

struct ColoursLine {
  int Player;  // drawn in this player's colour and only while they play; 0: always, in Colour
  int Colour;
  int Dy;  // below the centre of the screen
  std::string_view Text;
};

constexpr auto ColoursLines = std::to_array<ColoursLine>({
    {0, White, -13, "Barvy hracu:"},
    {1, Black, 10, "HRAC CISLO 1"},
    {2, Black, 20, "HRAC CISLO 2"},
    {3, Black, 30, "HRAC CISLO 3"},
    {0, Red, 70, "Stisknete prosim cokoliv pro zahrajeni hry ..."},
});

}  // namespace

void ShowPlayerColours() {
  const int cx = R(GetMaxX() / 2.0);
  const int cy = R(GetMaxY() / 2.0);
  for (const ColoursLine& line : ColoursLines) {
    if (line.Player > State.PlayerCount) continue;
    SetColor(line.Player != 0 ? State.Colour[line.Player] : line.Colour);
    OutTextXY(cx, cy + line.Dy, line.Text);
  }
  // Only one character is taken: the second half of a key without a character, and any key
  // typed ahead, reach the game's first ticks.
  ReadKey();
}
