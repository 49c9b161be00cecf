#pragma once
// The page's static folder as the server hands it out: a request's path to a file inside the
// folder, never outside it, with its MIME type and, where the client takes gzip, the
// precompressed FILE.gz beside it.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

struct SiteFile {
  std::filesystem::path Path;  // the file to send: FILE or FILE.gz
  std::string_view Type;       // the MIME type of FILE
  bool Gzipped = false;
};

class StaticSite {
 public:
  // The folder is taken as it is now, its symbolic links resolved.
  explicit StaticSite(const std::filesystem::path& root);

  // The file for a request's target ("/", "/orvan.js?v=2"); nothing for a path that is not a
  // plain name of a regular file of the folder (no "..", no hidden names, no escapes, no
  // symbolic link leading out).
  std::optional<SiteFile> Find(std::string_view target, bool acceptsGzip) const;

  const std::filesystem::path& Root() const { return root_; }

 private:
  std::optional<std::filesystem::path> Inside(const std::filesystem::path& path) const;

  std::filesystem::path root_;
};

// The MIME type of a file by its extension; a generic one for any other.
std::string_view MimeType(const std::filesystem::path& path);

// True when an Accept-Encoding header's value allows gzip (a q of 0 refuses it).
bool AcceptsGzip(std::string_view acceptEncoding);
