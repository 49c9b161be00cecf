#pragma once
// The page's game pads: the Gamepad API's pads with the standard mapping, read by page_pads.js
// once an animation frame while one is connected and turned into keys here by the mapper every
// backend shares; their keys take the keyboard's way to the run in progress.
#include "services/backend.h"

// A key typed on the keyboard, for the Esc latch the pads share with it.
void PadsSawKeyboardKey(const PcKey& typed);
