#pragma once
// One fuzz input read as a room's text message, by the server (a request) and by a member (a
// notice), and what must hold after it: nothing thrown, a message over the limit never read, a
// request's room a normal code, and whatever is read printed and read again to the same.
#include <cstddef>
#include <cstdint>
#include <string>

// Empty when every rule held; otherwise the first rule broken.
std::string CheckRoomMessage(const std::uint8_t* data, std::size_t size);
