#pragma once
// What lets a browser keep the page's files: each file's entity tag (ETag), the match of a
// request's If-None-Match that answers 304 Not Modified, and a file's lifetime by its kind.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The quoted entity tag of the file sent: its size and time of last change, so that any new
// build's file gets a new one; a gzipped copy's differs from the plain file's.
std::optional<std::string> EntityTag(const std::filesystem::path& sent, bool gzipped);

// True when an If-None-Match value names `tag` (weakly, as that header compares) or is "*".
bool NoneMatchHolds(std::string_view ifNoneMatch, std::string_view tag);

// The Cache-Control of a file by its name: a name that carries a content hash never changes
// its content, so it is kept a year; any other is asked again (a 304 when unchanged) at each
// use, so a new build reaches the page and its service worker at once.
std::string_view CacheControlFor(std::string_view name);
