#pragma once
// What a seat's key may do in a room's game, decided where the key reaches the program, so every
// machine decides alike. In play each player steers only its own worm and changes only its own
// colour, with whichever of the three key blocks it presses, and Esc from any seat ends the
// game for all, as at one keyboard; other keys do nothing there and are left out. While the
// program waits for a key (the menu, the colour screen, a result) only the host's keys count:
// the menu and Enter are the host's.
#include <optional>

#include "rooms/seats.h"
#include "services/backend.h"

std::optional<PcKey> SeatKey(int seat, PcKey typed, bool inPlay);
