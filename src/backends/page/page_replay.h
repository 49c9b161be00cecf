#pragma once
// A recording opened in the page (a file, a dropped file, a link), read by the runner's own
// parser: a recording the runner or the window refuses is refused here for the same fault.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "recording/replay_script.h"

struct PageReplay {
  std::uint32_t Seed = 0;
  ReplayScript Script;
};

// The replay, or nullopt with one line in `error` that names the fault.
std::optional<PageReplay> ReadPageReplay(std::string_view text, std::string& error);
