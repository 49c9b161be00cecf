/*
 * Turns a pad's polled state into keystrokes by comparing it with the poll before, so that only
 * changes type. Poll takes a heading from the d-pad or the stick, then picks steering keys, menu
 * keys or Enter by the program's phase. The caller owns escapeLatched: an Esc in play sets it, and
 * a poll outside play clears it.
 */
#include "input/pad_mapper.h"

#include <array>
#include <cmath>
#include <numbers>

#include "game/controls.h"
#include "game/game_end.h"
#include "input/typed_key.h"
#include "menu/main_menu.h"

namespace {

constexpr float DeadZone = 0.25f;  // of the stick's range
constexpr double SectorDegrees = 45.0;
constexpr double HysteresisDegrees = 5.0;  // without it a stick held on an edge flips at will

// Counter-clockwise from the right, as angles grow with y pointing up.
constexpr std::array<char, 8> SectorHeadings = {'6', '9', '8', '7', '4', '1', '2', '3'};

int SectorOf(char heading) {
  for (int i = 0; i < 8; ++i) {
    if (SectorHeadings[i] == heading) return i;
  }
  return -1;
}

// How far `degrees` lies from the middle of sector `sector`, 0..180.
double DistanceFromSector(double degrees, int sector) {
  // remainder takes the short way round the circle: -170 degrees against sector 4 (180) differ by
  // -350, which becomes 10.
  return std::fabs(std::remainder(degrees - sector * SectorDegrees, 360.0));
}

// The d-pad's heading from the arrows held; opposite arrows cancel.
char DpadHeading(const PadState& pad) {
  const int dx = (pad.Pressed[PadRight] ? 1 : 0) - (pad.Pressed[PadLeft] ? 1 : 0);
  const int dy = (pad.Pressed[PadDown] ? 1 : 0) - (pad.Pressed[PadUp] ? 1 : 0);
  // Without this the sum below would give '5', which is no heading; up with right gives '5' + 1 +
  // 3, '9'.
  if (dx == 0 && dy == 0) return 0;
  // A numeric keypad: 7 8 9 on top, 1 2 3 at the bottom.
  return static_cast<char>('5' + dx - 3 * dy);
}

struct ButtonKey {
  PadButton Button;
  char Key;
};

// Start and A stay neighbours: Poll drops the second S by looking only at the last key added.
constexpr std::array MenuButtons = {
    ButtonKey{PadRight, MorePlayersKey}, ButtonKey{PadLeft, FewerPlayersKey},
    ButtonKey{PadUp, FasterKey},         ButtonKey{PadDown, SlowerKey},
    ButtonKey{PadStart, StartKey},       ButtonKey{PadA, StartKey},
    ButtonKey{PadBack, QuitKey},         ButtonKey{PadB, static_cast<char>(EnterKey)},
};
constexpr std::array GoOnButtons = {
    ButtonKey{PadA, static_cast<char>(EnterKey)},
    ButtonKey{PadStart, static_cast<char>(EnterKey)},
    ButtonKey{PadB, static_cast<char>(EnterKey)},
};

}  // namespace

void LatchOnKeyboardEscape(const PcKey& typed, ProgramPhase phase, bool& escapeLatched) {
  if (phase == ProgramPhase::Play && !typed.Extended && typed.Char == EscapeKey) {
    escapeLatched = true;
  }
}

void EndEscapeLatchOutsidePlay(ProgramPhase phase, bool& escapeLatched) {
  if (phase != ProgramPhase::Play) escapeLatched = false;
}

char StickSectors::Read(float x, float y) {
  if (std::hypot(x, y) < DeadZone) return Current = 0;
  const double degrees = std::atan2(-y, x) * 180.0 / std::numbers::pi;
  // The current heading holds up to 22.5 + 5 = 27.5 degrees from its middle: at 25 degrees a stick
  // coming from '6' still reads '6', one coming from the centre '9'.
  if (Current != 0 &&
      DistanceFromSector(degrees, SectorOf(Current)) <= SectorDegrees / 2 + HysteresisDegrees) {
    return Current;
  }
  const long sector = std::lround(degrees / SectorDegrees);
  // atan2 also gives negative angles, so the index wraps: -45 degrees is sector -1, which becomes
  // 7, '3'.
  return Current = SectorHeadings[static_cast<std::size_t>((sector % 8 + 8) % 8)];
}

char PadMapper::Heading(const PadState& pad) {
  // Read even when the d-pad wins, so that the stick's hysteresis keeps up.
  const char stick = Stick.Read(pad.StickX, pad.StickY);
  const char dpad = DpadHeading(pad);
  return dpad != 0 ? dpad : stick;
}

std::vector<PcKey> PadMapper::Poll(const PadState& pad, ProgramPhase phase, bool& escapeLatched) {
  std::vector<PcKey> keys;
  const auto pressed = [&](PadButton button) {
    return pad.Pressed[button] && !Previous.Pressed[button];
  };
  const char heading = Heading(pad);
  const bool headingChanged = heading != LastHeading;
  // Updated in every phase, even while silenced, so a direction held into play types nothing until
  // it changes.
  LastHeading = heading;

  EndEscapeLatchOutsidePlay(phase, escapeLatched);
  if (phase == ProgramPhase::Play && !escapeLatched) {
    if (headingChanged && heading != 0) keys.push_back(TypedKey(SteeringKey(Player, heading)));
    if (pressed(PadRightShoulder)) keys.push_back(TypedKey(ColourKey(Player, +1)));
    if (pressed(PadLeftShoulder)) keys.push_back(TypedKey(ColourKey(Player, -1)));
    if (pressed(PadStart) || pressed(PadB)) {
      keys.push_back(PcKey::Character(EscapeKey));
      escapeLatched = true;
    }
  } else if (phase == ProgramPhase::Menu) {
    for (const ButtonKey& row : MenuButtons) {
      const PcKey key = TypedKey(row.Key);
      const bool typedAlready = !keys.empty() && keys.back().Char == key.Char;  // A and Start
      if (pressed(row.Button) && !typedAlready) keys.push_back(key);
    }
  } else if (phase != ProgramPhase::Play) {
    // Play silenced by the latch gets past the first test too; the phase test above keeps it from
    // typing Enter.
    for (const ButtonKey& row : GoOnButtons) {
      if (pressed(row.Button)) {
        keys.push_back(TypedKey(row.Key));
        break;  // one Enter for A and Start pressed together
      }
    }
  }
  Previous = pad;
  return keys;
}
