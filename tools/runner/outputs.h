#pragma once
// What a headless run leaves behind: the screen as seen, the stored indices, the state.
#include <cstdint>
#include <string>
#include <vector>

#include "backends/shared/screen_png.h"
#include "services/backend.h"
#include "state/game_state.h"

// Binary PGM (P5, maxval 15) of the stored colour indices.
std::vector<std::uint8_t> EncodeIndicesPgm(const FrameBuffer& screen);
// One JSON object with the fields tools and tests read.
std::string EncodeStateJson(const GameState& state, std::int64_t timeMs);

// False when opening, writing or closing the file fails (errno says why).
bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes);
