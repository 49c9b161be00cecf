#include "backends/page/page_replay.h"

#include <utility>

#include "recording/key_script.h"
#include "services/screen_size.h"

std::optional<PageReplay> ReadPageReplay(std::string_view text, std::string& error) {
  // Read as the window's --replay reads a file: a recording, whatever its first line says.
  ScriptReader reader({.Recording = true});
  reader.Feed(text);
  auto script = reader.Finish();
  if (!script) {
    error = reader.Error();
    return std::nullopt;
  }
  if (script->Width && (*script->Width != ScreenWidth || *script->Height != ScreenHeight)) {
    error = "its size line says " + std::to_string(*script->Width) + "x" +
            std::to_string(*script->Height) + ", the page's screen is " +
            std::to_string(ScreenWidth) + "x" + std::to_string(ScreenHeight);
    return std::nullopt;
  }
  PageReplay replay;
  replay.Seed = *script->Seed;  // a recording without one is refused by the reader
  replay.Script.Keys = std::move(script->Keys);
  replay.Script.EndMs = script->EndMs;
  replay.Script.CutOff = script->CutOff;
  return replay;
}
