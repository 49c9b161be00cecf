/*
 * Copies state, services, time and place at each resume point, then continues the program from a
 * chosen copy.
 */
#include "support/saved_runs.h"

#include "program/program.h"

std::vector<SavedPoint> SavedPoints;

namespace {

// Not owned: the point must outlive ProgramTakenUp's reads, and growing SavedPoints can move it.
const SavedPoint* TakenUp = nullptr;

}  // namespace

void SavingBackend::AtResumePoint(ResumePlace place) {
  SavedPoints.push_back({State, SaveServices(), NowMs(), place});
}

int FreshProgram() {
  State = GameState{};
  return RunProgram();
}

void TakeUpAt(const SavedPoint& point) {
  TakenUp = &point;
}

int ProgramTakenUp() {
  State = TakenUp->Game;
  RestoreServices(TakenUp->Services);
  return ContinueProgram(TakenUp->Place);
}
