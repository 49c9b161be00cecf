/*
 * Carries the exit code up the stack as an exception until RunToExit returns it.
 */
#include "services/program_exit.h"

void EndProgram(int code) {
  throw ProgramExit{code};
}

int RunToExit(const std::function<int()>& program) {
  try {
    return program();
  } catch (const ProgramExit& exit) {
    return exit.Code;
  }
}
