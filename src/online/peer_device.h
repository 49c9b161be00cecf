#pragma once
// What a machine gives the online game: the display, a real clock, a way to sleep that new
// keys or messages cut short, and the keys typed on it. A window, a page and a headless peer
// each give one.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "online/online_event.h"
#include "recording/scripted_key.h"
#include "services/backend.h"

class PeerDevice {
 public:
  virtual ~PeerDevice() = default;
  virtual bool OpenScreen(int& width, int& height) = 0;
  virtual void CloseScreen() = 0;
  virtual void ShowFinalScreen(const FrameBuffer& screen) = 0;
  virtual std::int64_t RealMicros() = 0;
  // Shows `screen` and returns at real time `untilMicros` (never, for -1) or earlier, once a
  // key is typed or a message arrives.
  virtual void Wait(std::int64_t untilMicros, const FrameBuffer& screen) = 0;
  // The keys typed on this machine since the last call; a Ctrl-Break comes as Break.
  struct Typed {
    bool Break = false;
    PcKey Key;
    // A key or Ctrl-Break as a script or a window names it.
    static Typed Of(const ScriptedKey& key) {
      if (key.Type == ScriptedKey::Kind::Break) return {true, {}};
      return {false, key.Type == ScriptedKey::Kind::Extended ? PcKey::WithScan(key.Scan)
                                                             : PcKey::Character(key.Char)};
    }
  };
  virtual std::vector<Typed> TakeTyped() = 0;
  // A fact for the line beside the game's screen (holding for the others, a player gone, the
  // server lost); nullopt clears it. The device picks the words.
  virtual void Tell(const std::optional<OnlineEvent>& event) = 0;
  // Asked as the game waits: whether this machine leaves the room now (a time limit, a signal,
  // or `ownKeyEndsWait`, a wait only its keys can end, with none left to type). A player's
  // machine leaves only when the player says so.
  virtual bool Leaves(bool /*ownKeyEndsWait*/) { return false; }
};
