#pragma once
// One fuzz input read as an online packet from another machine, and what must hold after it:
// nothing thrown, nothing over the limit read, whatever is read written back to the very same
// bytes, and its keys taken into a merged stream that stays in order.
#include <cstddef>
#include <cstdint>
#include <string>

// Empty when every rule held; otherwise the first rule broken.
std::string CheckPacket(const std::uint8_t* data, std::size_t size);
