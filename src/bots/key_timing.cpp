/*
 * Works from a keyboard snapshot: counts what waits, then checks whether a single waiting key is
 * the player's own.
 */
#include "bots/key_timing.h"

#include "bots/position.h"
#include "game/controls.h"
#include "services/keyboard.h"
#include "services/rounding_and_case.h"
#include "services/snapshot.h"

std::optional<int> TicksUntilRead(int player) {
  const KeyboardSnapshot keyboard = SaveKeyboard();
  const int waiting = keyboard.Count + (keyboard.ScanWaiting ? 1 : 0);
  if (waiting == 0) return 0;
  // ScanWaiting refuses even when nothing else waits; past here exactly one key waits, at First.
  if (waiting > 1 || keyboard.ScanWaiting) return std::nullopt;
  const PcKey key = keyboard.Keys[static_cast<std::size_t>(keyboard.First)];
  const char read = static_cast<char>(UpCase(key.Char));
  for (const char heading : Clockwise) {
    if (SteeringKey(player, heading) == read) return std::nullopt;
  }
  if (read == ColourKey(player, 1) || read == ColourKey(player, -1)) return std::nullopt;
  return 1;
}
