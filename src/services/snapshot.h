#pragma once
// Everything the services hold for a run, as plain data: a run saved where the program stands
// can later be taken up again from there, as online play does to take in a key that came late.
#include <array>
#include <cstdint>

#include "services/backend.h"

struct GraphicsSnapshot {
  FrameBuffer Screen;
  int LastResult = 0;
  int DrawColour = 0;
  int TextSize = 0;
  int JustifyX = 0;
  int JustifyY = 0;
};

struct KeyboardSnapshot {
  std::array<PcKey, KeyQueueCapacity> Keys{};
  int First = 0;
  int Count = 0;
  bool BreakPending = false;
  bool ScanWaiting = false;
  std::uint8_t WaitingScan = 0;
};

struct ServicesSnapshot {
  GraphicsSnapshot Graphics;
  KeyboardSnapshot Keyboard;
  std::uint32_t RandomSeed = 0;
};

GraphicsSnapshot SaveGraphics();
// The screen comes back with a version above every one shown so far, every row changed: a
// backend that compares versions then shows the restored screen whole.
void RestoreGraphics(const GraphicsSnapshot& snapshot);
KeyboardSnapshot SaveKeyboard();
void RestoreKeyboard(const KeyboardSnapshot& snapshot);
std::uint32_t SaveRandom();

ServicesSnapshot SaveServices();
void RestoreServices(const ServicesSnapshot& snapshot);
