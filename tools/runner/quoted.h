#pragma once
// A value as the runner's messages show it: in single quotes, control characters escaped, so a
// message naming it stays on one line.
#include <string>
#include <string_view>

std::string Quoted(std::string_view text);
