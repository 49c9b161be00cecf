#pragma once
// SIGTERM and SIGINT, taken as a request to stop where the run is and write what it has,
// instead of ending the process at once.

// From now on, for the rest of the process.
void CatchStopSignals();
// Whether one of them has come since.
bool StopSignalled();
