#pragma once
// Where a run's keys go as they reach the program.
#include <cstdint>
#include <string>

#include "recording/scripted_key.h"

// Told every key and Ctrl-Break as it reaches the program, stamped with the game's clock (the
// time the headless runner's clock shows at that point of the same run), and the game-clock
// time at which the run ended. Called on the program's thread and, for the end of a run cut by
// closing the window, on the window's; never on both at once.
class KeyRecorder {
 public:
  virtual ~KeyRecorder() = default;
  virtual void Reached(const ScriptedKey& key) = 0;
  virtual void Ended(std::int64_t ms) = 0;
  // Instead of anything more: the run never started (graphics could not), so no recording of
  // it is kept.
  virtual void Discard() {}
};

// The lines a run's keys and its end make in a recording (recording_file.h), kept in memory:
// for a recording written whole at the end, when its header's seed is known.
class KeptLines final : public KeyRecorder {
 public:
  void Reached(const ScriptedKey& key) override;
  void Ended(std::int64_t ms) override;
  const std::string& Lines() const { return Text; }

 private:
  std::string Text;
};
