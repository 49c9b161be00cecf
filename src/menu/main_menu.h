#pragma once
// The main menu: shows the settings, edits them, and returns on "Q" or "S" (in MenuKey).
void MainMenu();

// The menu's keys; letters act in either case.
inline constexpr char MorePlayersKey = '+';
inline constexpr char FewerPlayersKey = '-';
inline constexpr char FasterKey = '*';
inline constexpr char SlowerKey = '/';
inline constexpr char StartKey = 'S';
inline constexpr char QuitKey = 'Q';
