#pragma once
// The window's game controllers as pads: opened as they come and closed as they go, read at the
// window thread's wakes and turned into keys by the mapper every backend shares.
#include <SDL.h>

#include <functional>
#include <string>
#include <vector>

#include "input/pad_mapper.h"
#include "input/pad_players.h"

class WindowPads {
 public:
  WindowPads();
  ~WindowPads();
  WindowPads(const WindowPads&) = delete;
  WindowPads& operator=(const WindowPads&) = delete;

  // How long the window thread may sleep before the next Poll: with a pad open, within a frame
  // in play and a little longer while the program waits for a key; with none, a few times a
  // second, to find one plugged in.
  int PollIntervalMs(ProgramPhase phase) const;
  // Finds pads plugged in or pulled out and types, through `type`, the keys their presses give.
  void Poll(ProgramPhase phase, bool& escapeLatched, const std::function<void(PcKey)>& type);
  // The pads open now, with their players.
  int Count() const { return static_cast<int>(Pads.size()); }

 private:
  struct Pad {
    SDL_GameController* Controller;
    SDL_JoystickID Instance;
    std::string Id;
    PadMapper Mapper;
  };
  void OpenNew();
  void CloseGone();
  std::string IdOf(int deviceIndex) const;

  bool Started = false;
  std::vector<Pad> Pads;
  // Joysticks looked at and left closed: no game controllers, or pads beyond the players.
  std::vector<SDL_JoystickID> Passed;
  PadPlayers Players;
};
