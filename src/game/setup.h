#pragma once
// Before every game: random headings, starting points and colours, then the colours screen.
void SetupGame();
void ShowPlayerColours();
