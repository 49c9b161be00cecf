#pragma once
// The keys that reached the program's keyboard, by seat, until they are written to the
// recording. The menu and every wait are the host's: when the program leaves a game (Esc, or a
// result's Enter) the guests' keys still in the keyboard behind it are taken out, and out of
// the recording too, which then replays offline to the same game. So a guest's key is written
// only once it has left the keyboard.
#include <cstddef>
#include <vector>

#include "recording/scripted_key.h"
#include "services/backend.h"

struct ReachedKey {
  ScriptedKey Key;
  int Seat = 0;           // 0: no key of the keyboard's (a Ctrl-Break)
  bool Computer = false;  // typed by the computer player of an empty seat, at a tick's top
};

// Types `key` into the keyboard; false when the keyboard was full and dropped it, as a PC's
// does (a key it never held is left out of the recording: it changed nothing).
bool TypeIntoKeyboard(PcKey key);
// `held`: the keys typed into the keyboard, oldest first, of which it still holds the last; a
// resume point keeps them with the keyboard, so that going back finds whose each key is. Left
// with only those the keyboard still holds (the program reads the oldest first).
void TrimToKeyboard(std::vector<ReachedKey>& held);
// The oldest guest's key the keyboard still holds, if any (trims `held` first).
const ReachedKey* OldestGuestsKeyHeld(std::vector<ReachedKey>& held);
// Takes every guest's key out of the keyboard, out of `held` and out of `reached`; the host's
// stay, in order.
void KeepOnlyHostsKeys(std::vector<ReachedKey>& held, std::vector<ReachedKey>& reached);
