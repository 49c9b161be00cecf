#pragma once
// The game speed shown as a character: the chart of all 256 codes with the current one picked out.
#include <cstdint>

// The code that stands for the current TickDelay: a faster game has a higher code.
std::uint8_t SpeedSymbol();

// Every code 0..255 on five rows under "Rychlosti hry:", the SpeedSymbol in light blue.
void SpeedChart();
