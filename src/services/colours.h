#pragma once
// The 16 colour indices of the PC palette, by name; 0 is also the background index.

inline constexpr int Black = 0;
inline constexpr int Blue = 1;
inline constexpr int Green = 2;
inline constexpr int Cyan = 3;
inline constexpr int Red = 4;
inline constexpr int Magenta = 5;
inline constexpr int Brown = 6;
inline constexpr int LightGray = 7;
inline constexpr int DarkGray = 8;
inline constexpr int LightBlue = 9;
inline constexpr int LightGreen = 10;
inline constexpr int LightCyan = 11;
inline constexpr int LightRed = 12;
inline constexpr int LightMagenta = 13;
inline constexpr int Yellow = 14;
inline constexpr int White = 15;
