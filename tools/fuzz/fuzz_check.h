#pragma once
// One fuzz input run through the whole of orvan-headless in this process, and what must hold
// after it. The input's first line is the command line (words split at spaces, SCRIPT is
// always "-"); the rest is the script.
#include <cstddef>
#include <cstdint>
#include <string>

struct InputCheck {
  bool Refused = false;  // the runner refused the command line or the script
  std::string Broken;    // empty when every rule held; otherwise the first rule broken
};

InputCheck CheckOneInput(const std::uint8_t* data, std::size_t size);
