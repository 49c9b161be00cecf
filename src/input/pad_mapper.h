#pragma once
// One pad turned into the keys a keyboard would type for its player, so that a pad is only
// another way to type the game's keys: recordings, replays and the game need nothing new.
// - In play the left stick and the d-pad steer (a heading is typed once, when it changes; back
//   to the centre types nothing), the right and left shoulders raise and lower the colour,
//   Start or B end the game (Esc). Once an Esc is typed, no pad types anything until the
//   program waits for a key again, so no heading can reach the menu, where player 2's up-left
//   is Q.
// - In the menu the d-pad's right and left give one player more or fewer, up and down a faster
//   or slower game; Start or A start it, Back quits. On the colour screen and after a result,
//   A or Start go on (Enter). B types Enter in every wait: harmless in the menu, and it goes on
//   from a result that looks like the menu to the pad (see WaitingPhase).
// Only presses type: a button held from one screen to the next types nothing there.
#include <optional>
#include <vector>

#include "input/pad_state.h"
#include "input/program_phase.h"
#include "services/backend.h"

// The eight headings of the stick, or none: sectors 45 degrees wide round each heading, a
// dead ring in the middle, and a few degrees of hysteresis so that a stick held on an edge
// does not flip between two headings.
class StickSectors {
 public:
  // The heading ('1'..'9' as on a numeric keypad, not '5') or 0 in the middle.
  char Read(float x, float y);

 private:
  char Current = 0;
};

// A keyboard's Esc in play silences the pads as a pad's own does (see PadMapper::Poll).
void LatchOnKeyboardEscape(const PcKey& typed, ProgramPhase phase, bool& escapeLatched);
// The silence after an Esc ends once the program waits for a key: at every poll, pads or none.
void EndEscapeLatchOutsidePlay(ProgramPhase phase, bool& escapeLatched);

class PadMapper {
 public:
  explicit PadMapper(int player) : Player(player) {}

  // The keys this poll types, in order. `escapeLatched` is shared by every pad of a run: set
  // once an Esc is typed in play, it silences every pad until the next wait.
  std::vector<PcKey> Poll(const PadState& pad, ProgramPhase phase, bool& escapeLatched);

 private:
  char Heading(const PadState& pad);

  int Player;
  StickSectors Stick;
  PadState Previous;
  char LastHeading = 0;
};
