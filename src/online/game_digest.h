#pragma once
// A digest of a machine's game at a moment: its state and its screen. Machines of a room compare
// them at moments all have confirmed; they must never differ.
#include <cstdint>

#include "services/backend.h"
#include "state/game_state.h"

std::uint32_t DigestOf(const GameState& state, const FrameBuffer& screen,
                       std::uint32_t randomState);
