#pragma once
// Unguessable text: room codes, room keys and seat tokens, from the kernel's CSPRNG (getrandom(2)).
#include <cstddef>
#include <string>
#include <string_view>

// `length` characters of `alphabet` (at most 256 of them), each equally likely and independent
// of the others; one getrandom call for all of them, almost always.
std::string RandomText(std::string_view alphabet, std::size_t length);
