#pragma once
// One fuzz input run through the whole of orvan-headless in this process, and what must hold
// after it. The input's first line is the command line (words split at spaces, SCRIPT is
// always "-"); the rest is the script.
#include <cstddef>
#include <cstdint>
#include <string>

// Empty when every rule held; otherwise the first rule broken.
std::string CheckOneInput(const std::uint8_t* data, std::size_t size);
