#pragma once
// One game: ticks until LastKey is 27 (Esc, or a confirmed result).
void RunGame();
