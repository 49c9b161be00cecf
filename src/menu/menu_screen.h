#pragma once
// The menu's fixed part: title, credit line, help text, key legend and the settings' labels.
#include <string_view>

// Row 3, under the title: author, tool, five spaces, date and the time the writing took.
inline constexpr std::string_view CreditLine =
    "Napsal Ctibor Mrkvicka v jazyce Kvetak 2.1     17.3.1996 (11 hod. 40 min.)";

// Clears the screen to dark grey and draws the fixed rows; leaves text size 1 behind.
void DrawMenuScreen();
