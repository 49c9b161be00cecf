#include "backends/page/page_backend.h"

#include "backends/page/page.h"
#include "services/screen_size.h"
#include "state/game_state.h"

namespace {

// Ticks run ahead of real time by at most a frame of a 60 Hz display, so a key typed reaches
// the game at most a frame later than it would in the window.
constexpr std::int64_t FrameMicros = 16'667;
// A frame late by up to this much is caught up with ticks back to back; a longer stall (the
// browser busy elsewhere) is forgotten rather than raced through.
constexpr std::int64_t CatchUpMicros = 100'000;
// A replay shows a screen that waited for a key this long (the window's replay pauses as long),
// since a recording keeps no time for the waits.
constexpr std::int64_t ReplayKeyWaitMicros = 200'000;

PageBackend* Running = nullptr;

}  // namespace

PageBackend::PageBackend(std::uint32_t seed, KeyRecorder* recorder, const ReplayScript* replay,
                         KeySources sources)
    : Clock(FrameMicros, CatchUpMicros),
      Seed(seed),
      Recorder(recorder),
      Replay(replay),
      Sources(std::move(sources)) {
  RealBase = PageMicros();
  Clock.Resync(Real());
}

std::int64_t PageBackend::Real() const {
  return ScaledBase + (PageMicros() - RealBase) * Speed;
}

bool PageBackend::OpenScreen(int& width, int& height) {
  width = ScreenWidth;
  height = ScreenHeight;
  // As the runner does: the keys of time 0 wait from the start.
  if (Replay) NextReplayKey = TypeScriptedKeysDue(Replay->Keys, NextReplayKey, Clock.Now());
  return true;
}

void PageBackend::SleepUntil(std::int64_t deadlineMicros, const FrameBuffer& screen) {
  CurrentPhase = ProgramPhase::Play;  // only a game's ticks sleep
  if (Replay && ReplayEndsBefore(deadlineMicros)) {
    Show(screen);
    throw PageStop{true};
  }
  // Ticks further apart than a frame wait on a timer for the moment they are due: the browser
  // then draws when the screen changed and not at every frame besides. Faster ticks run in
  // batches between the browser's frames.
  const bool slowTicks = deadlineMicros - Clock.Now() > Clock.Frame();
  Clock.AdvanceTo(deadlineMicros);
  std::int64_t now = Real();
  while (Clock.MustYield(now)) {
    if (Show(screen)) ++Play.Frames;
    const std::int64_t early = Clock.Lead(now) - Clock.Frame();
    if (slowTicks && !Clock.IsPaused() && early > 0) {
      PageWaitMicros(early / Speed);
    } else {
      PageWaitForFrame();
    }
    EndIfStopped();
    now = Real();
  }
  if (Replay) NextReplayKey = TypeScriptedKeysDue(Replay->Keys, NextReplayKey, Clock.Now());
  CountTick(now);
}

void PageBackend::CountTick(std::int64_t realMicros) {
  if (InPlay) {
    ++Play.Ticks;
    Play.TickMicros += realMicros - LastTickMicros;
  }
  InPlay = true;
  LastTickMicros = realMicros;
}

void PageBackend::WaitForInput(const FrameBuffer& screen) {
  CurrentPhase = WaitingPhase(State);
  if (InputWaiting()) return;
  InPlay = false;
  Show(screen);
  if (Replay) {
    WaitForReplayKey(screen);
  } else {
    PageSetState("waiting");
    InKeyWait = true;
    while (!InputWaiting()) {
      PageWaitForInput();
      EndIfStopped();
    }
    InKeyWait = false;
    ++KeyWaits;
    PageSetState("running");
  }
  // The time spent waiting is not the game's to catch up.
  Clock.Resync(Real());
}

// As the runner does: the clock goes on to the next key's moment, which then reaches the
// program, after the screen was shown for a moment.
void PageBackend::WaitForReplayKey(const FrameBuffer& screen) {
  if (NextReplayKey == Replay->Keys.size() ||
      ReplayEndsBefore(Replay->Keys[NextReplayKey].AtMs * 1000)) {
    Show(screen);
    throw PageStop{true};
  }
  WaitReplayTime(ReplayKeyWaitMicros);
  Clock.AdvanceTo(Replay->Keys[NextReplayKey].AtMs * 1000);
  NextReplayKey = TypeScriptedKeysDue(Replay->Keys, NextReplayKey, Clock.Now());
}

// Waits so much of the replay's time: shorter at a higher speed, and none passes while held.
void PageBackend::WaitReplayTime(std::int64_t micros) {
  std::int64_t last = Real();
  while (micros > 0) {
    if (Clock.IsPaused()) {
      PageWaitForFrame();
    } else {
      PageWaitMicros(micros / Speed);
    }
    EndIfStopped();
    const std::int64_t now = Real();
    if (!Clock.IsPaused()) micros -= now - last;
    last = now;
  }
}

// As the runner stops once its clock passes the recording's end.
bool PageBackend::ReplayEndsBefore(std::int64_t micros) const {
  return Replay->EndMs && micros > *Replay->EndMs * 1000;
}

void PageBackend::Typed(const ScriptedKey& key) {
  if (Replay) return;  // a replay's keys are the recording's alone
  ScriptedKey reached = key;
  // A wait for a key ends a millisecond after it began, as in the window, so a replay hands
  // the key to the wait and not to what the program did before it.
  reached.AtMs = RecordingMs() + (InKeyWait ? 1 : 0);
  TypeScriptedKey(reached);
  if (Recorder != nullptr) Recorder->Reached(reached);
}

// The computer players type at the game clock's present moment, as the headless runner's do: a
// replay holds their keys already.
void PageBackend::AtTick(const FrameBuffer& screen) {
  if (Replay) return;
  for (KeySource* source : Sources) {
    for (const PcKey key : source->KeysAtTick(screen)) Typed(ScriptedKey::Of(key));
  }
}

void PageBackend::EndIfStopped() {
  if (!StopWanted) return;
  InKeyWait = false;
  throw PageStop{false};
}

void PageBackend::SetHidden(bool hidden) {
  Hidden = hidden;
  if (hidden) InPlay = false;
  Hold();
}

void PageBackend::SetReplayPaused(bool paused) {
  ReplayPaused = paused;
  Hold();
}

void PageBackend::Hold() {
  if (Hidden || ReplayPaused) {
    Clock.Pause(Real());
  } else {
    Clock.Resume(Real());
  }
}

void PageBackend::SetReplaySpeed(int speed) {
  ScaledBase = Real();
  RealBase = PageMicros();
  Speed = speed;
  Clock.Scale(speed);
}

bool PageBackend::Show(const FrameBuffer& screen) {
  const std::vector<ChangedArea> changed = Image.Update(screen);
  for (const ChangedArea& area : changed) PageShowArea(Image.Rgba(), area);
  return !changed.empty();
}

PageBackend* RunningPageBackend() {
  return Running;
}

void SetRunningPageBackend(PageBackend* backend) {
  Running = backend;
}
