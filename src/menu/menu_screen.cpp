#include "menu/menu_screen.h"

#include <cstdint>
#include <string_view>

#include "menu/char_text.h"
#include "menu/speed_chart.h"
#include "services/colours.h"
#include "services/graphics.h"
#include "services/rounding_and_case.h"
#include "state/game_state.h"

namespace {

// A row's x from GetMaxX or its y from GetMaxY: a share of it plus some pixels, as the layout
// writes it, R(max / d + n), or R(max / d) + n where the share is rounded before the pixels.
struct Place {
  double Divisor;
  int Offset;
  bool RoundedFirst;

  int On(double max) const {
    return RoundedFirst ? R(max / Divisor) + Offset : R(max / Divisor + Offset);
  }
};

constexpr Place Share(double divisor, int offset = 0) {
  return {divisor, offset, false};
}

constexpr Place RoundedShare(double divisor, int offset) {
  return {divisor, offset, true};
}

// A fixed row shows its text once the screen is drawn; the others show one character, drawn
// anew after every key.
enum class Shows { Text, Block, PlayerCount, SpeedSymbol };

struct MenuRow {
  int Size;
  int Colour;
  Place X;
  Place Y;
  std::string_view Text;
  Shows What = Shows::Text;
};

// The fixed rows drawn on entry, then the ones drawn after every key; each part in this order,
// and where rows overlap on a short screen the later one lies on top.
constexpr MenuRow MenuRows[] = {
    {2, Yellow, Share(3), Share(30), "Kolvar"},
    {3, Red, Share(1.8), Share(25), "ORVAN"},
    // Author, tool, five spaces, date and the time the writing took.
    {1, LightBlue, Share(2), Share(13),
     "Napsal Ctibor Mrkvicka v jazyce Kvetak 2.1     17.3.1996 (11 hod. 40 min.)"},
    // Help text: rows 4 to 11 under the title, rows 12 to 21 at the bottom.
    {1, White, Share(4), RoundedShare(100, 60), "Vitejte do programu Kolvar Orvan."},
    {1, White, Share(2), RoundedShare(100, 70),
     "Nyni se nachazite v hlavnim menu. Zde mate moznost zmenit si nektera nastaveni"},
    {1, White, Share(2), RoundedShare(100, 80),
     "hry. Hra je urcena maximalne pro 3 hrace a vyuziva jiz me nejnovejsi rutiny."},
    {1, White, Share(2), RoundedShare(100, 90),
     "Napr. zobrazovani jiz neni (do urcite miry) zavisle na adapteru, ktery vlastni-"},
    {1, White, Share(2), RoundedShare(100, 100),
     "te, ale doporucoval bych alespon VGA na 640x480. Zde byl totiz program vyvijen."},
    {1, White, Share(2), RoundedShare(100, 110),
     "Pokud chcete pouzit mensi hraci plochu, lze zmenit rozliseni. V samotne hre se"},
    {1, White, Share(2), RoundedShare(100, 120),
     "nic strasneho nestane, ale v tomto menu mohou chybet nektere udaje"},
    {1, White, Share(2), RoundedShare(100, 130),
     "(napr. nadpis). Rozliseni ale muzete zmenit pouze vymenou typu karty."},
    {1, White, Share(2), RoundedShare(100, 350),
     "Pokud chcete tento program ukoncit, stisknete Q. Pokud chcete zahajit hru,"},
    {1, White, Share(2), RoundedShare(100, 360),
     "stisknete S. Tuto hru mate moznost kdykoliv prerusit stiskem klavesy Esc."},
    {1, White, Share(2), RoundedShare(100, 370),
     "Ve hre se pohybujete klavesami, ktere jsou znazorneny nad timto textem."},
    {1, White, Share(2), RoundedShare(100, 380),
     "Vzdy 8 klaves slouzi ke zmene smeru (nelze se hned obratit o 180 stupnu)"},
    {1, White, Share(2), RoundedShare(100, 390),
     "a 2 bocni klavesy ke zmene barvy (pro klamani nepritele) - cerna barva neni"},
    {1, White, Share(2), RoundedShare(100, 400),
     "povolena. Po zacatku hry vam bude pridelena nahodne barva, smer a umisteni,"},
    {1, White, Share(2), RoundedShare(100, 410),
     "takze se musite rychle zorientovat. Naraz do kraje obrazovky ci do drahy,"},
    {1, White, Share(2), RoundedShare(100, 420),
     "kterou tam zanechal vas protivnik nebo vy, znamena vas konec. Hodne stesti"},
    {1, White, Share(2), RoundedShare(100, 430),
     "PS: Kdyz vyhrajete, staci stisknout Enter pro navrat do menu. Klavesy pro"},
    {1, White, Share(2), RoundedShare(100, 440),
     "zmenu smeru staci vzdy jen 1x stisknout (nemusite je stale drzet)"},
    // Key legend: one column per player, direction keys as on the keyboard, then colour keys.
    {1, LightGray, Share(1.5), Share(2.4, 70), "Ovladaci klavesy pro hrace 1,2 a 3:"},
    {1, LightGreen, Share(2), Share(2.4, 90), "7 8 9"},
    {1, LightGreen, Share(2), Share(2.4, 100), "4   6"},
    {1, LightGreen, Share(2), Share(2.4, 110), "1 2 3"},
    {1, LightGreen, Share(1.5), Share(2.4, 90), "Q W E"},
    {1, LightGreen, Share(1.5), Share(2.4, 100), "A   D"},
    {1, LightGreen, Share(1.5), Share(2.4, 110), "Z X C"},
    {1, LightGreen, Share(1.2), Share(2.4, 90), "U I O"},
    {1, LightGreen, Share(1.2), Share(2.4, 100), "J   L"},
    {1, LightGreen, Share(1.2), Share(2.4, 110), "N M ,"},
    {1, Brown, Share(2), Share(2.4, 125), "+ -"},
    {1, Brown, Share(1.5), Share(2.4, 125), "T R"},
    {1, Brown, Share(1.2), Share(2.4, 125), "[ P"},
    // The settings' labels and keys; the speed chart comes with the settings.
    {2, Blue, Share(8), Share(2.4, 70), "Menu:"},
    {1, Cyan, Share(9), Share(2.1, 70), "Pocet hracu"},
    {1, Cyan, Share(8.5), RoundedShare(2, 70), "Rychlost hry"},
    {1, LightGray, Share(3), RoundedShare(2.1, 70), "+,-"},
    {1, LightGray, Share(3), RoundedShare(2, 70), "*,/"},
    {1, LightGreen, Share(8.5), Share(100, 175), "Rychlosti hry:"},
    // After every key: blocks in the background colour wipe out the old values, then the values.
    {1, DarkGray, Share(4), RoundedShare(2.1, 70), {}, Shows::Block},
    {1, DarkGray, Share(4), RoundedShare(2, 70), {}, Shows::Block},
    {1, Green, Share(4), RoundedShare(2.1, 70), {}, Shows::PlayerCount},
    {1, Green, Share(4), RoundedShare(2, 70), {}, Shows::SpeedSymbol},
};

constexpr std::uint8_t FullBlock = 219;

std::uint8_t CodeShown(Shows what) {
  switch (what) {
    case Shows::PlayerCount:
      return static_cast<std::uint8_t>('0' + State.PlayerCount);
    case Shows::SpeedSymbol:
      return SpeedSymbol();
    default:
      return FullBlock;
  }
}

void DrawRows(bool fixed) {
  const double maxX = GetMaxX();
  const double maxY = GetMaxY();
  for (const MenuRow& row : MenuRows) {
    if ((row.What == Shows::Text) != fixed) continue;
    SetTextStyle(DefaultFont, HorizDir, row.Size);
    SetColor(row.Colour);
    const int x = row.X.On(maxX);
    const int y = row.Y.On(maxY);
    if (row.What == Shows::Text) {
      OutTextXY(x, y, row.Text);
    } else {
      OutCharXY(x, y, CodeShown(row.What));
    }
  }
}

}  // namespace

void DrawMenuScreen() {
  ClearDevice();
  SetBkColor(DarkGray);
  DrawRows(true);
}

void ShowSettings() {
  DrawRows(false);
}
