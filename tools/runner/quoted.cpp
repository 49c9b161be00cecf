/*
 * Wraps text in single quotes and escapes control bytes, so 0x1B shows as \x1b, while bytes from
 * 0x80 up pass unchanged and UTF-8 stays readable.
 */
#include "runner/quoted.h"

#include <cstdio>

std::string Quoted(std::string_view text) {
  std::string out = "'";
  for (unsigned char c : text) {
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7F) {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "'";
}
