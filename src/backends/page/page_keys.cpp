// What page_keys.js calls with a key file's text: the file read as the window reads its own.
#include "backends/page/page_keys.h"

#include <emscripten.h>

#include <string>
#include <string_view>
#include <utility>

#include "recording/shown_argument.h"

namespace {

KeyBindings& Bound() {
  static KeyBindings bindings;
  return bindings;
}

std::string Refusal;  // handed to page_keys.js, which copies it before it calls again

}  // namespace

const KeyBindings& PageKeyBindings() {
  return Bound();
}

extern "C" {

// The key file named by the `nameLength` bytes at `at`, whose `textLength` bytes follow, binds
// the page's keys from now on, or is refused with nothing changed. Returns the refusal, one line
// naming the file and the line; empty when the keys are bound. An empty text binds nothing: the
// default keys.
EMSCRIPTEN_KEEPALIVE const char* OrvanLoadKeys(const char* at, int nameLength, int textLength) {
  const std::string_view name(at, static_cast<std::size_t>(nameLength));
  const std::string_view text(at + nameLength, static_cast<std::size_t>(textLength));
  std::string problem;
  auto bindings = ParseKeyFile(text, problem);
  if (!bindings) {
    Refusal = Shown(name) + ": key file " + problem;
    return Refusal.c_str();
  }
  Bound() = std::move(*bindings);
  Refusal.clear();
  return Refusal.c_str();
}
}
