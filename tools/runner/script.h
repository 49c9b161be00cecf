#pragma once
// Key scripts: one key a line, "MS CODE", "MS 0 SCAN" or "MS break"; "#" starts a comment.
#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "services/headless/headless_backend.h"

// Returns the keys, or nullopt with a message naming the offending line (numbered from
// `firstLine`, which only tests change). A stream that fails to read is refused too.
std::optional<std::vector<ScriptedKey>> ParseScript(std::istream& input, std::string& error,
                                                    std::uint64_t firstLine = 1);
