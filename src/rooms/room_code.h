#pragma once
// A room's code: six characters from an alphabet without look-alikes (no 0, O, 1, I or L), so a
// code read aloud or copied by hand reaches the right room.
#include <optional>
#include <string>
#include <string_view>

inline constexpr std::string_view RoomCodeAlphabet = "ABCDEFGHJKMNPQRSTUVWXYZ23456789";
inline constexpr std::size_t RoomCodeLength = 6;

// `text` as a room code in capitals (a typed code may be in small letters); nothing when it is
// not one.
std::optional<std::string> NormalRoomCode(std::string_view text);
