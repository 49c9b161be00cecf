#include "recording/shown_argument.h"

#include <utf8.h>

#include <cstdint>
#include <cstdio>

namespace {

// Characters a terminal acts on instead of showing them: C0 and DEL, C1 (one of them, U+009B,
// starts a terminal command), and those that turn or break the line around them.
bool Acts(std::uint32_t code) {
  return code < 0x20 || (code >= 0x7F && code <= 0x9F) || code == 0x061C ||
         (code >= 0x200E && code <= 0x200F) || (code >= 0x2028 && code <= 0x202E) ||
         (code >= 0x2066 && code <= 0x2069);
}

void AppendEscaped(std::string& out, std::string_view bytes) {
  for (const char c : bytes) {
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(c));
    out += escaped;
  }
}

// The length in bytes of the UTF-8 character `text` starts with, and its code; 0 when `text`
// does not start with one (then its first byte is shown escaped).
std::size_t NextCharacter(std::string_view text, std::uint32_t& code) {
  auto at = text.begin();
  try {
    code = utf8::next(at, text.end());
  } catch (const utf8::exception&) {
    return 0;
  }
  return static_cast<std::size_t>(at - text.begin());
}

}  // namespace

std::string Shown(std::string_view argument, std::size_t maxCharacters) {
  std::string out = "'";
  std::size_t at = 0;
  for (std::size_t characters = 0; at < argument.size() && characters < maxCharacters;
       ++characters) {
    const auto byte = static_cast<unsigned char>(argument[at]);
    std::uint32_t code = byte;
    std::size_t length = byte < 0x80 ? 1 : NextCharacter(argument.substr(at, 4), code);
    if (length == 0) {
      length = 1;
      code = 0x80;  // not UTF-8: escaped like a control character
    }
    const std::string_view character = argument.substr(at, length);
    if (Acts(code)) {
      AppendEscaped(out, character);
    } else {
      out += character;
    }
    at += length;
  }
  out += "'";
  if (at < argument.size()) out += "... (" + std::to_string(argument.size()) + " bytes)";
  return out;
}
