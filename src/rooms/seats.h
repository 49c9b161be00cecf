#pragma once
// The seats of a room: the host plays as player 1 and owns the menu, guests take 2 and 3;
// watchers sit at 0 and type nothing.

inline constexpr int HostSeat = 1;
inline constexpr int MaxSeats = 3;
inline constexpr int WatcherSeat = 0;
