// orvan-headless: runs the game on the headless backend from a key script.
#include <csignal>
#include <iostream>

#include "runner/outputs.h"
#include "runner/runner.h"

int main(int argc, char** argv) {
  // A reader gone from standard output is a failed write to report, not the end of the program.
  std::signal(SIGPIPE, SIG_IGN);
  const RunnerStreams io{std::cin, std::cout, std::cerr, WriteFile};
  return RunRunner(std::vector<std::string>(argv + 1, argv + argc), io).Status;
}
