#pragma once
// The wait at the end of every tick.
#include <cstdint>

// Waits the given number of milliseconds from now.
void Delay(unsigned milliseconds);
