#pragma once
// Ending the program from deep inside it (Ctrl-Break, a closed window, a stopped run).
#include <functional>

struct ProgramExit {
  int Code;
};

// Unwinds to the backend's entry point, which ends the run with this exit code.
[[noreturn]] void EndProgram(int code);

// Runs the program and returns its exit code, also when it ended through EndProgram.
int RunToExit(const std::function<int()>& program);
