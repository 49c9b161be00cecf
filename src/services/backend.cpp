#include "services/backend.h"

#include <cstdlib>
#include <utility>

#include "services/active_backend.h"

namespace {

Backend* Active = nullptr;

struct ProgramExit {
  int Code;
};

// The backend stays installed exactly as long as the run; a run inside a run (a probe in front
// of the real backend) gives the outer one back.
class Installed {
 public:
  explicit Installed(Backend& backend) : Previous(std::exchange(Active, &backend)) {}
  ~Installed() { Active = Previous; }
  Installed(const Installed&) = delete;
  Installed& operator=(const Installed&) = delete;

 private:
  Backend* Previous;
};

}  // namespace

void UseBackend(Backend* backend) {
  Active = backend;
}

Backend& CurrentBackend() {
  if (Active == nullptr) std::abort();  // every run installs its backend first
  return *Active;
}

void EndProgram(int code) {
  throw ProgramExit{code};
}

int RunOnBackend(Backend& backend, int (*program)()) {
  const Installed installed(backend);
  const int code = [program] {
    try {
      return program();
    } catch (const ProgramExit& exit) {
      return exit.Code;
    }
  }();
  backend.ShowFinalScreen(CurrentScreen());
  return code;
}
