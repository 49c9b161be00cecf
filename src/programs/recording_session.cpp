#include "programs/recording_session.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "backends/shared/time_of_day.h"
#include "recording/key_script.h"
#include "recording/recording_file.h"
#include "recording/shown_argument.h"
#include "services/screen_size.h"

namespace {

// A write that fails (a full disk) is told once; the game goes on, and the recording keeps
// every line written before.
class FileRecorder final : public KeyRecorder {
 public:
  FileRecorder(std::unique_ptr<RecordingFile> file, std::string path)
      : File(std::move(file)), Path(std::move(path)) {}

  void Reached(const ScriptedKey& key) override {
    if (!Failed && !File->WriteKey(key)) Fail();
  }
  void Ended(std::int64_t ms) override {
    if (!Failed && !File->WriteEnd(ms)) Fail();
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
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    error = "cannot read the recording " + Shown(path) + ": " + std::strerror(errno);
    return false;
  }
  auto script = ParseScript(file, error);
  if (!script) {
    error = Shown(path) + ": " + error;
    return false;
  }
  if (script->Width && (*script->Width != ScreenWidth || *script->Height != ScreenHeight)) {
    error = Shown(path) + ": its size line says " + std::to_string(*script->Width) + "x" +
            std::to_string(*script->Height) + ", the window's screen is " +
            std::to_string(ScreenWidth) + "x" + std::to_string(ScreenHeight);
    return false;
  }
  options.Seed = script->Seed;
  options.Replay = ReplayScript{std::move(script->Keys), script->EndMs};
  return true;
}
