/*
 * Passes the place on to whichever backend is current.
 */
#include "services/resume_point.h"

#include "services/active_backend.h"

void MarkResumePoint(ResumePlace place) {
  CurrentBackend().AtResumePoint(place);
}
