/*
 * Looks a colour number up in a fixed table of Czech names written without accents: 2 gives
 * "zelena", while -1 or 16 gives an empty string instead of reading outside the table.
 */
#include "backends/shared/colour_names.h"

#include <array>

namespace {

// By colour number, black first.
constexpr auto Names = std::to_array<const char*>({
    "cerna",
    "modra",
    "zelena",
    "tyrkysova",
    "cervena",
    "fialova",
    "hneda",
    "svetle seda",
    "tmave seda",
    "svetle modra",
    "svetle zelena",
    "svetle tyrkysova",
    "svetle cervena",
    "svetle fialova",
    "zluta",
    "bila",
});

}  // namespace

const char* ColourName(int colour) {
  return colour >= 0 && colour < static_cast<int>(Names.size()) ? Names[colour] : "";
}
