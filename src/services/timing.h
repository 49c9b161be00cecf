#pragma once
// Waiting and the time of day.
#include <cstdint>

// Waits the given number of milliseconds from now.
void Delay(unsigned milliseconds);
