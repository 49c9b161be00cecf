#pragma once
// The players' own keys in the page: a key file chosen there, read by the window's own parser
// (input/key_file.h) and kept by page_keys.js in the browser's storage.
#include "input/key_file.h"

// The bindings page.js's keys go through first; none until a key file is loaded.
const KeyBindings& PageKeyBindings();
