#pragma once
// The screen as a person sees it, as a PNG: what the headless runner's --png writes and the
// window's screenshot key saves, so the two compare byte for byte.
#include <cstdint>
#include <vector>

#include "services/backend.h"

// PNG, 8-bit RGB, one image pixel a screen pixel, palette applied, index 0 in the background
// colour.
std::vector<std::uint8_t> EncodeScreenPng(const FrameBuffer& screen);
