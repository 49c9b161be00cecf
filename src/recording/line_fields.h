#pragma once
// A line of a plain-text file of ours (a key script, a key file) as its words.
#include <string_view>
#include <vector>

// The words of `line`, split at white space, as the line's writer (a person or a program) put
// them; they point into `line`.
std::vector<std::string_view> LineFields(std::string_view line);
