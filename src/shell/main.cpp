// The game in a real window. No command-line arguments are read.
#include "services/sdl/window.h"
#include "shell/program.h"

int main() {
  return RunInWindow(RunProgram, WindowOptions{});
}
