#pragma once
// The screen every player sees: the window and the page show it, the runner starts with it.

inline constexpr int ScreenWidth = 640;
inline constexpr int ScreenHeight = 480;
