#pragma once
// One fuzz input read as a recording file's bytes, within small bounds, and what must hold after
// it: read alike in pieces of any size, never holding more than a line's bound, a recording
// accepted only with its seed and its end (or cut at its last whole key), a refusal one short
// line of printable text.
#include <cstddef>
#include <cstdint>
#include <string>

// Empty when every rule held; otherwise the first rule broken.
std::string CheckRecordingBytes(const std::uint8_t* data, std::size_t size);
