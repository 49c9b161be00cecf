/*
 * Points standard error at /dev/null for the object's lifetime, keeping a duplicate to put back.
 */
#include "backends/window/quiet_standard_error.h"

#include <fcntl.h>
#include <unistd.h>

QuietStandardError::QuietStandardError() : Saved(dup(STDERR_FILENO)) {
  const int nothing = open("/dev/null", O_WRONLY);
  if (nothing < 0) return;
  dup2(nothing, STDERR_FILENO);
  close(nothing);
}

QuietStandardError::~QuietStandardError() {
  // Negative when dup failed: nothing to put back.
  if (Saved < 0) return;
  dup2(Saved, STDERR_FILENO);
  close(Saved);
}
