#pragma once
// An argument or value as a refusal shows it: in single quotes, cut to its first few dozen
// characters (how long it was follows), with every control character (C0, DEL, C1), every
// text-direction mark or override and every line or paragraph separator written as \xHH for
// each of its bytes, and so are bytes that are not UTF-8, so the message naming it stays one
// short line that a terminal shows as it is (both command lines, the window's and
// orvan-headless's, the runner's and the replay's script messages, the page's seed).
#include <cstddef>
#include <string>
#include <string_view>

// The most characters of a value shown: a file name or an option's value.
inline constexpr std::size_t MaxShownCharacters = 64;
// The most characters shown of a line read from a file, which may hold anything.
inline constexpr std::size_t MaxExcerptCharacters = 16;

std::string Shown(std::string_view argument, std::size_t maxCharacters = MaxShownCharacters);
