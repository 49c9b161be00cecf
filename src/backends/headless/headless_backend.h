#pragma once
// A backend without a display: a virtual clock that jumps instead of sleeping, keys typed
// from a script at given virtual times, and a seed in place of the time of day.
#include <cstdint>
#include <optional>
#include <vector>

#include "recording/key_recorder.h"
#include "recording/scripted_key.h"
#include "services/key_source.h"
#include "services/screen_size.h"

struct HeadlessOptions {
  int Width = ScreenWidth;
  int Height = ScreenHeight;
  std::optional<std::uint32_t> Seed;    // none: from the time of day
  std::optional<std::int64_t> UntilMs;  // stop once the virtual clock passes this; <= MaxScriptMs
  bool FailGraphics = false;
  // A run taken up again (ContinueProgram): its clock starts where it was saved, the script's
  // keys up to then typed already.
  std::optional<std::int64_t> ResumedAtMs;
  std::vector<ScriptedKey> Keys;    // in order of time
  KeySources Sources;               // asked at every tick of a game, after the script's keys
  KeyRecorder* Recorder = nullptr;  // not owned; told every key as it reaches the program
};

// Thrown out of the program when a headless run stops before the program ends; a key source
// that cannot go on (an outside program steering a player) throws SourceFailed.
struct HeadlessStop {
  enum class Reason { WaitingForKey, TimeLimit, SourceFailed };
  Reason Why;
};

class HeadlessBackend : public Backend {
 public:
  explicit HeadlessBackend(HeadlessOptions options);

  bool OpenScreen(int& width, int& height) override;
  void CloseScreen() override {}
  std::int64_t NowMicros() override { return ClockMicros; }
  void SleepUntil(std::int64_t deadlineMicros, const FrameBuffer& screen) override;
  void WaitForInput(const FrameBuffer& screen) override;
  void ShowFinalScreen(const FrameBuffer& screen) override { Shown = &screen; }
  std::uint32_t TimeOfDaySeed() override;
  void AtTick(const FrameBuffer& screen) override;

  std::int64_t NowMs() const { return ClockMicros / 1000; }
  // Sets the clock back (or on) to `micros`, for a run taken up again there: the script's keys
  // after it are typed again as the clock reaches them, those up to it are taken as typed.
  void RewindTo(std::int64_t micros);
  // The screen as it was last handed over; empty before the first wait.
  const FrameBuffer& LastScreen() const;

 private:
  void AdvanceTo(std::int64_t micros);
  void Reach(const ScriptedKey& key);
  std::optional<std::int64_t> LimitMicros() const;

  HeadlessOptions Options;
  std::size_t NextKey = 0;
  std::int64_t ClockMicros = 0;
  const FrameBuffer* Shown = nullptr;
};
