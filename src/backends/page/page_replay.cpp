#include "backends/page/page_replay.h"

#include <sstream>
#include <utility>

#include "recording/key_script.h"
#include "services/screen_size.h"

std::optional<PageReplay> ReadPageReplay(std::string_view text, std::string& error) {
  std::istringstream input{std::string(text)};
  auto script = ParseScript(input, error);
  if (!script) return std::nullopt;
  if (!script->Seed) {
    error = "the recording names no seed";
    return std::nullopt;
  }
  if (script->Width && (*script->Width != ScreenWidth || *script->Height != ScreenHeight)) {
    error = "its size line says " + std::to_string(*script->Width) + "x" +
            std::to_string(*script->Height) + ", the page's screen is " +
            std::to_string(ScreenWidth) + "x" + std::to_string(ScreenHeight);
    return std::nullopt;
  }
  PageReplay replay;
  replay.Seed = *script->Seed;
  replay.Script.Keys = std::move(script->Keys);
  replay.Script.EndMs = script->EndMs;
  return replay;
}
