#pragma once
// The menu's rows: title, credit line, help text, key legend, the settings' labels and values.

// Clears the screen to dark grey and draws the fixed rows; leaves text size 1 behind.
void DrawMenuScreen();

// The player count and the SpeedSymbol beside their labels, in place of the old values.
void ShowSettings();
