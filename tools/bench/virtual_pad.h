#pragma once
// A virtual game controller of the standard layout, as the window finds a pad plugged in; it
// counts SDL's reads of it, so the benchmark and the pads' tests can wait for the window to see it.
#include <SDL.h>

#include <atomic>

class VirtualPad {
 public:
  VirtualPad();
  ~VirtualPad() { Unplug(); }
  VirtualPad(const VirtualPad&) = delete;
  VirtualPad& operator=(const VirtualPad&) = delete;

  bool Attached() const { return Joystick != nullptr; }
  // SDL's reads of the pad so far: one at every read of the pads.
  int Reads() const { return ReadCount; }
  void Unplug();
  void Set(SDL_GameControllerButton button, bool down);
  void Stick(Sint16 x, Sint16 y);

 private:
  SDL_Joystick* Joystick = nullptr;
  std::atomic<int> ReadCount = 0;
};
