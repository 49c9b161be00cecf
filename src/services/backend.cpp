#include "services/backend.h"

#include <cstdlib>

namespace {
Backend* Active = nullptr;
}

void UseBackend(Backend* backend) {
  Active = backend;
}

Backend& CurrentBackend() {
  if (Active == nullptr) std::abort();  // a program run always installs its backend first
  return *Active;
}
