#pragma once
// A headless run saved at every point the program can be taken up at, and the program taken up
// again at one of them, as online play goes back to take in a late key.
#include <cstdint>
#include <vector>

#include "backends/headless/headless_backend.h"
#include "services/snapshot.h"
#include "state/game_state.h"

struct SavedPoint {
  GameState Game;
  ServicesSnapshot Services;
  std::int64_t AtMs = 0;
  ResumePlace Place = ResumePlace::TopOfLoop;
};

// Every point the latest SavingBackend runs stood at, in order; cleared by the tests.
extern std::vector<SavedPoint> SavedPoints;

class SavingBackend final : public HeadlessBackend {
 public:
  using HeadlessBackend::HeadlessBackend;
  void AtResumePoint(ResumePlace place) override;
};

// The program from its state at start-up (every field 0).
int FreshProgram();
// The program taken up at the point TakeUpAt named last.
void TakeUpAt(const SavedPoint& point);
int ProgramTakenUp();
