#pragma once
// The whole program run headless from the state it has when it starts: every field 0.
#include "backends/headless/headless_run.h"

RunOutcome RunFreshProgram(const HeadlessOptions& options);
