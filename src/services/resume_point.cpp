/*
 * Passes a resume point to the installed backend, aborting if none is installed.
 */
#include "services/resume_point.h"

#include "services/active_backend.h"

void MarkResumePoint(ResumePlace place) {
  Backend& backend = CurrentBackend();
  backend.AtResumePoint(place);
  if (place == ResumePlace::InGame) backend.AtTick(CurrentScreen());
}
