#include "programs/recording_session.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "backends/shared/time_of_day.h"
#include "recording/key_script.h"
#include "recording/recording_file.h"
#include "recording/script_file.h"
#include "recording/shown_argument.h"
#include "services/screen_size.h"

namespace {

// A write that fails (a full disk) is told once; the game goes on, and the recording keeps
// every line written before. A recording deleted during the game (its folder removed) is told
// at the end, when it is too late only for it.
class FileRecorder final : public KeyRecorder {
 public:
  FileRecorder(std::unique_ptr<RecordingFile> file, std::string path)
      : File(std::move(file)), Path(std::move(path)) {}

  void Reached(const ScriptedKey& key) override {
    if (!Failed && !File->WriteKey(key)) Fail();
  }
  void Ended(std::int64_t ms) override {
    if (Discarded) return;
    if (!Failed && !File->WriteEnd(ms)) Fail();
    if (File->Lost()) {
      std::fprintf(stderr, "orvan: the recording %s is lost: it was deleted during the game\n",
                   Shown(Path).c_str());
    }
  }
  void Discard() override {
    Discarded = true;
    File->Remove();
  }

 private:
  void Fail() {
    Failed = true;
    std::fprintf(stderr, "orvan: cannot write the recording %s (%s); it ends here\n",
                 Shown(Path).c_str(), std::strerror(errno));
  }

  std::unique_ptr<RecordingFile> File;
  std::string Path;
  bool Failed = false;
  bool Discarded = false;
};

}  // namespace

std::unique_ptr<KeyRecorder> StartRecording(const std::string& path, WindowOptions& options,
                                            std::string& error) {
  const std::uint32_t seed = PackedTimeOfDay();
  auto file = RecordingFile::Create(path, seed, ScreenWidth, ScreenHeight, error);
  if (!file) return nullptr;
  auto recorder = std::make_unique<FileRecorder>(std::move(file), path);
  options.Seed = seed;
  options.Recorder = recorder.get();
  return recorder;
}

bool LoadReplay(const std::string& path, WindowOptions& options, std::string& error) {
  auto script = ReadScriptFile(path, error, {.Recording = true});
  if (!script) return false;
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
