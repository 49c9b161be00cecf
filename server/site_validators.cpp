#include "site_validators.h"

#include <algorithm>
#include <cctype>
#include <sstream>
#include <system_error>

namespace {

// At least this many hex digits between separators make a name's part a content hash.
constexpr std::size_t HashDigits = 8;

bool IsHashPart(std::string_view part) {
  if (part.size() < HashDigits) return false;
  for (char each : part) {
    if (!std::isxdigit(static_cast<unsigned char>(each)) ||
        std::isupper(static_cast<unsigned char>(each))) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::optional<std::string> EntityTag(const std::filesystem::path& sent, bool gzipped) {
  std::error_code error;
  const auto size = std::filesystem::file_size(sent, error);
  if (error) return std::nullopt;
  const auto changed = std::filesystem::last_write_time(sent, error);
  if (error) return std::nullopt;
  std::ostringstream tag;
  tag << '"' << std::hex << size << '-'
      << static_cast<unsigned long long>(changed.time_since_epoch().count())
      << (gzipped ? "-gz" : "") << '"';
  return tag.str();
}

bool NoneMatchHolds(std::string_view ifNoneMatch, std::string_view tag) {
  // Our tags hold no quote or comma, so the quoted tag found anywhere in the list is one of its
  // members, W/ or not.
  if (ifNoneMatch.find(tag) != std::string_view::npos) return true;
  const auto first = ifNoneMatch.find_first_not_of(" \t");
  return first != std::string_view::npos && ifNoneMatch.substr(first, 1) == "*" &&
         ifNoneMatch.find_first_not_of(" \t", first + 1) == std::string_view::npos;
}

std::string_view CacheControlFor(std::string_view name) {
  name = name.substr(name.rfind('/') + 1);
  std::size_t start = 0;
  while (start < name.size()) {
    std::size_t end = std::min(name.find_first_of(".-_", start), name.size());
    if (IsHashPart(name.substr(start, end - start))) return "public, max-age=31536000, immutable";
    start = end + 1;
  }
  return "no-cache";
}
