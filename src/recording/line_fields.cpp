/*
 * Cuts a line into words without copying them, so the result is good only while the line's own
 * bytes stay in place.
 */
#include "recording/line_fields.h"

#include <algorithm>

std::vector<std::string_view> LineFields(std::string_view line) {
  constexpr std::string_view Space = " \t\n\v\f\r";
  std::vector<std::string_view> fields;
  for (std::size_t start = line.find_first_not_of(Space); start != std::string_view::npos;) {
    // The last word may have no space after it; the search then gives npos, which min turns into
    // the line's end.
    const std::size_t stop = std::min(line.find_first_of(Space, start), line.size());
    fields.push_back(line.substr(start, stop - start));
    start = line.find_first_not_of(Space, stop);
  }
  return fields;
}
