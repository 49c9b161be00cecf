/*
 * Adapts SDL's key codes and modifier bits to the shared key table, and recognises the window's
 * own shortcuts directly from SDL's values.
 */
#include "backends/window/key_translation.h"

#include <cstdint>

#include "input/physical_keys.h"

// SDL's scan codes are the USB usages of the keys' positions, which the shared table is keyed by.

namespace {

std::uint16_t UsageOf(SDL_Scancode scancode) {
  return static_cast<std::uint16_t>(scancode);
}

KeyModifiers ModifiersOf(Uint16 modifiers) {
  KeyModifiers held;
  // Each of the Shift, Ctrl and Alt masks covers the left and right key, so either one counts as
  // held.
  held.Shift = (modifiers & KMOD_SHIFT) != 0;
  held.Ctrl = (modifiers & KMOD_CTRL) != 0;
  held.Alt = (modifiers & KMOD_ALT) != 0;
  held.CapsLock = (modifiers & KMOD_CAPS) != 0;
  held.NumLock = (modifiers & KMOD_NUM) != 0;
  return held;
}

}  // namespace

std::optional<PcKey> TranslateKey(SDL_Scancode scancode, Uint16 modifiers) {
  return TranslateUsage(UsageOf(scancode), ModifiersOf(modifiers));
}

bool IsCtrlBreak(SDL_Scancode scancode, Uint16 modifiers) {
  return IsCtrlBreakUsage(UsageOf(scancode), ModifiersOf(modifiers));
}

bool IsScreenshotKey(SDL_Scancode scancode, Uint16 modifiers) {
  return scancode == SDL_SCANCODE_PRINTSCREEN &&
         (modifiers & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) == 0;
}

bool IsStatsKey(SDL_Scancode scancode, Uint16 modifiers) {
  // Unlike the screenshot key, this one also refuses Shift. Caps Lock and Num Lock are not tested,
  // so F3 works with either on.
  return scancode == SDL_SCANCODE_F3 &&
         (modifiers & (KMOD_CTRL | KMOD_ALT | KMOD_GUI | KMOD_SHIFT)) == 0;
}
