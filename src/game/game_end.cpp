#include "game/game_end.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "services/colours.h"
#include "services/graphics.h"
#include "services/keyboard.h"
#include "services/rounding_and_case.h"
#include "state/game_state.h"

namespace {

struct Result {
  bool SeveralPlayers;
  PerPlayer<std::uint8_t> Alive;  // slot 0 unused
  int Colour;
  std::string_view Text;
};

// A slot above PlayerCount is never alive, so a one-player game can only meet the last row.
constexpr auto Results = std::to_array<Result>({
    {true, {0, 0, 0, 1}, Yellow, "hrac c.3"},
    {true, {0, 0, 1, 0}, Yellow, "hrac c.2"},
    {true, {0, 1, 0, 0}, Yellow, "hrac c.1"},
    {true, {0, 0, 0, 0}, LightRed, "nikdo"},
    {false, {0, 0, 0, 0}, LightRed, "Prohral jsi"},
});

bool Matches(const Result& result) {
  for (int i = 1; i <= MaxPlayers; ++i) {
    if (State.Alive[i] != result.Alive[i]) return false;
  }
  return result.SeveralPlayers == (State.PlayerCount > 1);
}

void CutResultText() {
  State.ResultText.resize(std::min(State.ResultText.size(), MaxResultLength));
}

}  // namespace

void CheckGameEnd() {
  // Every row is tried; the patterns exclude each other and a shown result changes no Alive.
  for (const Result& result : Results) {
    if (!Matches(result)) continue;
    SetColor(result.Colour);
    State.ResultText = result.Text;
    ShowResult();
  }
}

void ShowResult() {
  if (State.PlayerCount > 1) {
    State.ResultText.insert(0, State.ResultText == "nikdo" ? "Nevyhral " : "Vyhral ");
  }
  CutResultText();
  OutTextXY(R(GetMaxX() / 2.0), R(GetMaxY() / 2.0), State.ResultText);
  // Keys still waiting from the game are swallowed here, Esc included.
  while (ReadKey() != EnterKey) {
  }
  State.LastKey = EscapeKey;
}
