#include "menu/speed_chart.h"

#include "menu/char_text.h"
#include "services/colours.h"
#include "services/graphics.h"
#include "services/rounding_and_case.h"
#include "state/game_state.h"

namespace {

constexpr int ChartRows = 5;
constexpr int CodesPerRow = 60;  // each row goes on 60 codes after the one above it
constexpr int CodeWidth = 10;

}  // namespace

std::uint8_t SpeedSymbol() {
  return static_cast<std::uint8_t>(255 - State.TickDelay);
}

void SpeedChart() {
  const double maxX = GetMaxX();
  const double maxY = GetMaxY();
  for (int code = 0; code <= 255; ++code) {
    SetColor(code == SpeedSymbol() ? LightBlue : LightRed);
    const int x0 = R(maxX / 35) + CodeWidth * code;
    // Row k starts 60k codes later, shifted back by as many cells; cells past the right edge
    // are simply not seen.
    for (int row = 0; row < ChartRows && (row == 0 || code > CodesPerRow * row); ++row) {
      OutCharXY(x0 - CodesPerRow * CodeWidth * row, R(maxY / 100 + (185 + 10 * row)),
                static_cast<std::uint8_t>(code));
    }
  }
}
