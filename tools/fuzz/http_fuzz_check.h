#pragma once
// One fuzz input as the bytes a client sends orvan-server's port: read as the server reads a
// request (Beast's parser, then the server's own rules), and where it is an upgrade the server
// takes, what follows it read as the start of the member's WebSocket. What must hold: nothing
// thrown, a header taken only whole and only from the input's start, nothing after it lost,
// and no WebSocket message over the limit read.
#include <cstddef>
#include <cstdint>
#include <string>

// Empty when every rule held; otherwise the first rule broken.
std::string CheckHttpRequest(const std::uint8_t* data, std::size_t size);
