/*
 * Maps a request's target to a file under the site's root and picks what to send for it. Find
 * strips the query, screens the name as text with PlainPath, then has Inside resolve it on disk,
 * so a symbolic link is judged by where it leads. AcceptsGzip reads an Accept-Encoding value for
 * the yes or no that Find takes.
 */
#include "static_site.h"

#include <algorithm>
#include <array>
#include <boost/beast/http/rfc7230.hpp>
#include <string>
#include <system_error>
#include <utility>

namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 9> Types{{
    {".html", "text/html; charset=utf-8"},
    {".js", "text/javascript; charset=utf-8"},
    {".wasm", "application/wasm"},
    {".json", "application/json"},
    {".webmanifest", "application/manifest+json"},
    {".png", "image/png"},
    {".css", "text/css; charset=utf-8"},
    {".txt", "text/plain; charset=utf-8"},
    {".ico", "image/x-icon"},
}};

// True for a path made only of plain names: every part neither empty, nor hidden (".", ".."
// and dot-files alike), nor holding a byte a name here never has.
bool PlainPath(std::string_view path) {
  // The length 3 is given because the set starts with a NUL, which would end a plain literal at
  // once. Nothing here decodes escapes, so %2e%2e is refused by its percent sign.
  if (path.find_first_of(std::string_view("\0\\%", 3)) != std::string_view::npos) return false;
  std::size_t start = 0;
  // The `<=` lets a trailing slash yield an empty last part: for "a/" start reaches 2, the size,
  // and the path is refused.
  while (start <= path.size()) {
    std::size_t end = std::min(path.find('/', start), path.size());
    std::string_view part = path.substr(start, end - start);
    if (part.empty() || part.front() == '.') return false;
    start = end + 1;
  }
  return true;
}

}  // namespace

StaticSite::StaticSite(const std::filesystem::path& root) {
  std::error_code error;
  root_ = std::filesystem::canonical(root, error);
  if (error) root_ = std::filesystem::absolute(root, error);
}

std::optional<std::filesystem::path> StaticSite::Inside(const std::filesystem::path& path) const {
  std::error_code error;
  std::filesystem::path real = std::filesystem::canonical(path, error);
  if (error || !std::filesystem::is_regular_file(real, error)) return std::nullopt;
  // Compares whole path parts, not characters: with the root /srv/site, /srv/site-old/a.js differs
  // at site-old and is refused.
  auto rootEnd = std::mismatch(root_.begin(), root_.end(), real.begin(), real.end()).first;
  if (rootEnd != root_.end()) return std::nullopt;
  return real;
}

std::optional<SiteFile> StaticSite::Find(std::string_view target, bool acceptsGzip) const {
  target = target.substr(0, target.find_first_of("?#"));
  if (target.empty() || target.front() != '/') return std::nullopt;
  std::string name(target.substr(1));
  if (name.empty() || name.back() == '/') name += "index.html";
  if (!PlainPath(name)) return std::nullopt;
  // PlainPath has refused a leading slash by now; with one, `/` would discard root_ and take the
  // name as an absolute path.
  std::filesystem::path asked = root_ / name;
  auto file = Inside(asked);
  // The plain file must exist even when its .gz would be sent.
  if (!file) return std::nullopt;
  std::string_view type = MimeType(asked);
  if (acceptsGzip) {
    std::filesystem::path packed = asked;
    packed += ".gz";
    if (auto gzipped = Inside(packed)) return SiteFile{*gzipped, type, true};
  }
  return SiteFile{*file, type, false};
}

std::string_view MimeType(const std::filesystem::path& path) {
  std::string extension = path.extension().string();
  // The match is exact, so .PNG gets the generic type.
  for (const auto& [each, type] : Types) {
    if (each == extension) return type;
  }
  return "application/octet-stream";
}

bool AcceptsGzip(std::string_view acceptEncoding) {
  namespace http = boost::beast::http;
  for (const auto& [coding, params] :
       http::ext_list(boost::beast::string_view(acceptEncoding.data(), acceptEncoding.size()))) {
    if (!boost::beast::iequals(coding, "gzip") && coding != "*") continue;
    for (const auto& [name, value] : params) {
      if (!boost::beast::iequals(name, "q")) continue;
      // q is 0, 0.0, 0.00 or 0.000 to refuse; anything else takes it.
      return value.find_first_not_of("0.") != boost::beast::string_view::npos;
    }
    // No q was given, which accepts the coding.
    return true;
  }
  return false;
}
