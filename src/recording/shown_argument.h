#pragma once
// An argument or value as a refusal shows it: in single quotes, with control characters written
// as \xHH, so the message naming it stays on one line (both command lines, the window's and
// orvan-headless's, and the runner's script messages).
#include <string>
#include <string_view>

std::string Shown(std::string_view argument);
