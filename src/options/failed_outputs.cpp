/*
 * Builds the one-line message, with strerror's reason wherever an error number is known.
 */
#include "options/failed_outputs.h"

#include <cstring>

std::string CannotWrite(std::span<const FailedOutput> failed) {
  std::string text = "cannot write ";
  if (failed.size() == 1) {
    text += failed.front().Name;
    if (failed.front().Error != 0) {
      text += ": ";
      text += std::strerror(failed.front().Error);
    }
    return text;
  }
  // Any count but one comes here; an empty list would read "cannot write 0 outputs: ", so callers
  // ask only after a failure.
  text += std::to_string(failed.size());
  text += " outputs: ";
  for (std::size_t i = 0; i < failed.size(); ++i) {
    if (i > 0) text += ", ";
    text += failed[i].Name;
    if (failed[i].Error != 0) {
      text += " (";
      text += std::strerror(failed[i].Error);
      text += ")";
    }
  }
  return text;
}
