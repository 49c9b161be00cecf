/*
 * Ties a recording file to the window's options before the run: recording puts one seed in both
 * the file and the options, and replay takes seed, keys and end back from the file.
 */
#include "programs/recording_session.h"

#include "backends/shared/time_of_day.h"
#include "programs/file_recorder.h"
#include "recording/key_script.h"
#include "recording/recording_file.h"
#include "recording/script_file.h"
#include "recording/shown_argument.h"
#include "services/screen_size.h"

std::unique_ptr<KeyRecorder> StartRecording(const std::string& path, WindowOptions& options,
                                            std::string& error) {
  const std::uint32_t seed = PackedTimeOfDay();
  auto file = RecordingFile::Create(path, seed, ScreenWidth, ScreenHeight, error);
  if (!file) return nullptr;
  auto recorder = std::make_unique<FileRecorder>(std::move(file), path);
  options.Seed = seed;
  // A borrowed pointer: the caller must keep the returned recorder alive as long as the options
  // are in use. Options are set only once the file exists.
  options.Recorder = recorder.get();
  return recorder;
}

bool LoadReplay(const std::string& path, WindowOptions& options, std::string& error) {
  auto script = ReadScriptFile(path, error, {.Recording = true});
  if (!script) return false;
  // A script without a size is accepted as it is; Height is read on the strength of Width alone,
  // so the two must be set together.
  if (script->Width && (*script->Width != ScreenWidth || *script->Height != ScreenHeight)) {
    error = Shown(path) + ": its size line says " + std::to_string(*script->Width) + "x" +
            std::to_string(*script->Height) + ", the window's screen is " +
            std::to_string(ScreenWidth) + "x" + std::to_string(ScreenHeight);
    return false;
  }
  options.Seed = script->Seed;
  options.Replay = ReplayScript{std::move(script->Keys), script->EndMs, script->CutOff};
  return true;
}
