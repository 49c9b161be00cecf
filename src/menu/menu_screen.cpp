#include "menu/menu_screen.h"

#include "services/colours.h"
#include "services/graphics.h"
#include "services/rounding_and_case.h"

namespace {

// A row's coordinate from GetMaxX (for x) or GetMaxY (for y), written as the layout writes it:
// R(a) + n rounds before adding, R(a + n) after.
using Place = int (*)(double max);

struct MenuRow {
  int Size;
  int Colour;
  Place X;
  Place Y;
  std::string_view Text;
};

// Drawn in this order; where rows overlap on a short screen the later one lies on top.
constexpr MenuRow MenuRows[] = {
    {2, Yellow, [](double x) { return R(x / 3); }, [](double y) { return R(y / 30); }, "Kolvar"},
    {3, Red, [](double x) { return R(x / 1.8); }, [](double y) { return R(y / 25); }, "ORVAN"},
    {1, LightBlue, [](double x) { return R(x / 2); }, [](double y) { return R(y / 13); },
     CreditLine},
    // Help text: rows 4 to 11 under the title, rows 12 to 21 at the bottom.
    {1, White, [](double x) { return R(x / 2 - x / 4); }, [](double y) { return R(y / 100) + 60; },
     "Vitejte do programu Kolvar Orvan."},
    {1, White, [](double x) { return R(x / 2); }, [](double y) { return R(y / 100) + 70; },
     "Nyni se nachazite v hlavnim menu. Zde mate moznost zmenit si nektera nastaveni"},
    {1, White, [](double x) { return R(x / 2); }, [](double y) { return R(y / 100) + 80; },
     "hry. Hra je urcena maximalne pro 3 hrace a vyuziva jiz me nejnovejsi rutiny."},
    {1, White, [](double x) { return R(x / 2); }, [](double y) { return R(y / 100) + 90; },
     "Napr. zobrazovani jiz neni (do urcite miry) zavisle na adapteru, ktery vlastni-"},
    {1, White, [](double x) { return R(x / 2); }, [](double y) { return R(y / 100) + 100; },
     "te, ale doporucoval bych alespon VGA na 640x480. Zde byl totiz program vyvijen."},
    {1, White, [](double x) { return R(x / 2); }, [](double y) { return R(y / 100) + 110; },
     "Pokud chcete pouzit mensi hraci plochu, lze zmenit rozliseni. V samotne hre se"},
    {1, White, [](double x) { return R(x / 2); }, [](double y) { return R(y / 100) + 120; },
     "nic strasneho nestane, ale v tomto menu mohou chybet nektere udaje"},
    {1, White, [](double x) { return R(x / 2); }, [](double y) { return R(y / 100) + 130; },
     "(napr. nadpis). Rozliseni ale muzete zmenit pouze vymenou typu karty."},
    {1, White, [](double x) { return R(x / 2); }, [](double y) { return R(y / 100) + 350; },
     "Pokud chcete tento program ukoncit, stisknete Q. Pokud chcete zahajit hru,"},
    {1, White, [](double x) { return R(x / 2); }, [](double y) { return R(y / 100) + 360; },
     "stisknete S. Tuto hru mate moznost kdykoliv prerusit stiskem klavesy Esc."},
    {1, White, [](double x) { return R(x / 2); }, [](double y) { return R(y / 100) + 370; },
     "Ve hre se pohybujete klavesami, ktere jsou znazorneny nad timto textem."},
    {1, White, [](double x) { return R(x / 2); }, [](double y) { return R(y / 100) + 380; },
     "Vzdy 8 klaves slouzi ke zmene smeru (nelze se hned obratit o 180 stupnu)"},
    {1, White, [](double x) { return R(x / 2); }, [](double y) { return R(y / 100) + 390; },
     "a 2 bocni klavesy ke zmene barvy (pro klamani nepritele) - cerna barva neni"},
    {1, White, [](double x) { return R(x / 2); }, [](double y) { return R(y / 100) + 400; },
     "povolena. Po zacatku hry vam bude pridelena nahodne barva, smer a umisteni,"},
    {1, White, [](double x) { return R(x / 2); }, [](double y) { return R(y / 100) + 410; },
     "takze se musite rychle zorientovat. Naraz do kraje obrazovky ci do drahy,"},
    {1, White, [](double x) { return R(x / 2); }, [](double y) { return R(y / 100) + 420; },
     "kterou tam zanechal vas protivnik nebo vy, znamena vas konec. Hodne stesti"},
    {1, White, [](double x) { return R(x / 2); }, [](double y) { return R(y / 100) + 430; },
     "PS: Kdyz vyhrajete, staci stisknout Enter pro navrat do menu. Klavesy pro"},
    {1, White, [](double x) { return R(x / 2); }, [](double y) { return R(y / 100) + 440; },
     "zmenu smeru staci vzdy jen 1x stisknout (nemusite je stale drzet)"},
    // Key legend: one column per player, direction keys as on the keyboard, then colour keys.
    {1, LightGray, [](double x) { return R(x / 1.5); }, [](double y) { return R(y / 2.4 + 70); },
     "Ovladaci klavesy pro hrace 1,2 a 3:"},
    {1, LightGreen, [](double x) { return R(x / 2); }, [](double y) { return R(y / 2.4 + 90); },
     "7 8 9"},
    {1, LightGreen, [](double x) { return R(x / 2); }, [](double y) { return R(y / 2.4 + 100); },
     "4   6"},
    {1, LightGreen, [](double x) { return R(x / 2); }, [](double y) { return R(y / 2.4 + 110); },
     "1 2 3"},
    {1, LightGreen, [](double x) { return R(x / 1.5); }, [](double y) { return R(y / 2.4 + 90); },
     "Q W E"},
    {1, LightGreen, [](double x) { return R(x / 1.5); }, [](double y) { return R(y / 2.4 + 100); },
     "A   D"},
    {1, LightGreen, [](double x) { return R(x / 1.5); }, [](double y) { return R(y / 2.4 + 110); },
     "Z X C"},
    {1, LightGreen, [](double x) { return R(x / 1.2); }, [](double y) { return R(y / 2.4 + 90); },
     "U I O"},
    {1, LightGreen, [](double x) { return R(x / 1.2); }, [](double y) { return R(y / 2.4 + 100); },
     "J   L"},
    {1, LightGreen, [](double x) { return R(x / 1.2); }, [](double y) { return R(y / 2.4 + 110); },
     "N M ,"},
    {1, Brown, [](double x) { return R(x / 2); }, [](double y) { return R(y / 2.4 + 125); }, "+ -"},
    {1, Brown, [](double x) { return R(x / 1.5); }, [](double y) { return R(y / 2.4 + 125); },
     "T R"},
    {1, Brown, [](double x) { return R(x / 1.2); }, [](double y) { return R(y / 2.4 + 125); },
     "[ P"},
    // The settings' labels and keys; the values and the speed chart come with the settings.
    {2, Blue, [](double x) { return R(x / 8); }, [](double y) { return R(y / 2.4 + 70); }, "Menu:"},
    {1, Cyan, [](double x) { return R(x / 9); }, [](double y) { return R(y / 2.1 + 70); },
     "Pocet hracu"},
    {1, Cyan, [](double x) { return R(x / 8.5); }, [](double y) { return R(y / 2) + 70; },
     "Rychlost hry"},
    {1, LightGray, [](double x) { return R(x / 3); }, [](double y) { return R(y / 2.1) + 70; },
     "+,-"},
    {1, LightGray, [](double x) { return R(x / 3); }, [](double y) { return R(y / 2) + 70; },
     "*,/"},
    {1, LightGreen, [](double x) { return R(x / 8.5); }, [](double y) { return R(y / 100 + 175); },
     "Rychlosti hry:"},
};

}  // namespace

void DrawMenuScreen() {
  ClearDevice();
  SetBkColor(DarkGray);
  const double maxX = GetMaxX();
  const double maxY = GetMaxY();
  for (const MenuRow& row : MenuRows) {
    SetTextStyle(DefaultFont, HorizDir, row.Size);
    SetColor(row.Colour);
    OutTextXY(row.X(maxX), row.Y(maxY), row.Text);
  }
}
