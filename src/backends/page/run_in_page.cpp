#include "backends/page/run_in_page.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "backends/page/page.h"
#include "backends/page/page_backend.h"
#include "backends/page/page_recorder.h"
#include "backends/shared/time_of_day.h"
#include "services/screen_size.h"

namespace {

// What the page asked to run next, and the recording replayed.
bool Chosen = false;
bool ReplayChosen = false;
std::optional<PageReplay> Replay;

// The recording of the live run in progress (or the last one), and of the last run that had keys.
std::unique_ptr<PageRecorder> Current;
std::unique_ptr<PageRecorder> Previous;

void Choose(bool replay) {
  Chosen = true;
  ReplayChosen = replay;
  if (PageBackend* backend = RunningPageBackend()) backend->Stop();
}

std::uint32_t LiveSeed() {
  if (const auto seed = PageSeed()) return *seed;
  return PackedTimeOfDay();
}

}  // namespace

void ChooseLiveRun() {
  Choose(false);
}

void ChooseReplay(PageReplay replay) {
  Replay = std::move(replay);
  Choose(true);
}

bool ChooseReplayAgain() {
  if (!Replay) return false;
  Choose(true);
  return true;
}

std::string LastRecording() {
  if (Current && Current->HasKeys()) {
    const PageBackend* backend = RunningPageBackend();
    const bool live = backend != nullptr && !backend->Replaying();
    return live ? Current->TextEndingAt(backend->RecordingMs()) : Current->Text();
  }
  if (Previous) return Previous->Text();
  return {};
}

void RunInPage(int (*program)()) {
  for (;;) {
    Chosen = false;
    const bool replaying = ReplayChosen && Replay;
    const std::uint32_t seed = replaying ? Replay->Seed : LiveSeed();
    if (!replaying) {
      if (Current && Current->HasKeys()) Previous = std::move(Current);
      Current = std::make_unique<PageRecorder>(seed, ScreenWidth, ScreenHeight);
    }
    ResetKeyboard();
    PageBackend backend(seed, replaying ? nullptr : Current.get(),
                        replaying ? &Replay->Script : nullptr);
    SetRunningPageBackend(&backend);
    PageRunStarts(replaying);
    PageSetState("running");
    std::optional<int> code;
    bool replayOver = false;
    try {
      code = RunOnBackend(backend, program);
    } catch (const PageStop& stop) {
      replayOver = stop.ReplayOver;
    }
    SetRunningPageBackend(nullptr);
    if (!replaying) Current->Ended(backend.RecordingMs());
    if (replaying && (code || replayOver)) {
      const ReplayScript& script = Replay->Script;
      PageShowReplayOver(script.CutOff ? script.EndMs : std::nullopt);
    } else if (code) {
      PageShowEnded(*code, backend.NowMicros() / 1000);
    }
    while (!Chosen) PageWaitForRestart();
  }
}
