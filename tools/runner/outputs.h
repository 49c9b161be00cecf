#pragma once
// What a headless run leaves behind: the screen as seen, the stored indices, the state.
#include <cstdint>
#include <string>
#include <vector>

#include "services/backend.h"
#include "state/game_state.h"

// PNG, 8-bit RGB, palette applied, index 0 in the background colour.
std::vector<std::uint8_t> EncodeScreenPng(const FrameBuffer& screen);
// Binary PGM (P5, maxval 15) of the stored colour indices.
std::vector<std::uint8_t> EncodeIndicesPgm(const FrameBuffer& screen);
// One JSON object with the fields tools and tests read.
std::string EncodeStateJson(const GameState& state, std::int64_t timeMs);

// False when opening, writing or closing the file fails (errno says why).
bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes);
