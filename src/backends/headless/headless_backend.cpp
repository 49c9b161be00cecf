#include "backends/headless/headless_backend.h"

#include <algorithm>
#include <utility>

#include "backends/shared/time_of_day.h"

HeadlessBackend::HeadlessBackend(HeadlessOptions options) : Options(std::move(options)) {
  if (Options.ResumedAtMs) RewindTo(*Options.ResumedAtMs * 1000);
}

void HeadlessBackend::RewindTo(std::int64_t micros) {
  ClockMicros = micros;
  NextKey = 0;
  while (NextKey < Options.Keys.size() && Options.Keys[NextKey].AtMs * 1000 <= micros) {
    ++NextKey;
  }
}

bool HeadlessBackend::OpenScreen(int& width, int& height) {
  if (Options.FailGraphics) return false;
  width = Options.Width;
  height = Options.Height;
  AdvanceTo(ClockMicros);  // keys scripted for time 0 wait from the start
  return true;
}

std::optional<std::int64_t> HeadlessBackend::LimitMicros() const {
  if (!Options.UntilMs) return std::nullopt;
  return *Options.UntilMs * 1000;
}

// Keys become waiting in script order as the clock reaches them; the keyboard drops the
// ones typed while it is full, exactly as if they had been typed at that moment.
void HeadlessBackend::AdvanceTo(std::int64_t micros) {
  const auto limit = LimitMicros();
  const bool passesLimit = limit && micros > *limit;
  const std::int64_t target = passesLimit ? *limit : micros;
  NextKey = TypeScriptedKeysDue(Options.Keys, NextKey, target, Options.Recorder);
  ClockMicros = std::max(ClockMicros, target);
  if (passesLimit) throw HeadlessStop{HeadlessStop::Reason::TimeLimit};
}

void HeadlessBackend::SleepUntil(std::int64_t deadlineMicros, const FrameBuffer& screen) {
  Shown = &screen;
  AdvanceTo(deadlineMicros);
}

void HeadlessBackend::WaitForInput(const FrameBuffer& screen) {
  Shown = &screen;
  if (InputWaiting()) return;
  if (NextKey == Options.Keys.size()) throw HeadlessStop{HeadlessStop::Reason::WaitingForKey};
  AdvanceTo(Options.Keys[NextKey].AtMs * 1000);
}

// The sources type at the clock's present moment, after the script's keys due then: a replay
// types their recorded keys in that order at the sleep ending there, before this point.
void HeadlessBackend::AtTick(const FrameBuffer& screen) {
  for (KeySource* source : Options.Sources) {
    for (const PcKey key : source->KeysAtTick(screen)) {
      ScriptedKey typed = ScriptedKey::Of(key);
      typed.AtMs = NowMs();
      Reach(typed);
    }
  }
}

void HeadlessBackend::Reach(const ScriptedKey& key) {
  TypeScriptedKey(key);
  if (Options.Recorder != nullptr) Options.Recorder->Reached(key);
}

std::uint32_t HeadlessBackend::TimeOfDaySeed() {
  return Options.Seed ? *Options.Seed : PackedTimeOfDay();
}

const FrameBuffer& HeadlessBackend::LastScreen() const {
  static const FrameBuffer None;
  return Shown != nullptr ? *Shown : None;
}
