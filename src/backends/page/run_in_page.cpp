#include "backends/page/run_in_page.h"

#include "backends/page/page.h"
#include "backends/page/page_backend.h"

void RunInPage(int (*program)()) {
  for (;;) {
    ResetKeyboard();
    PageBackend backend;
    SetRunningPageBackend(&backend);
    PageSetState("running");
    const int code = RunOnBackend(backend, program);
    SetRunningPageBackend(nullptr);
    PageShowEnded(code, backend.NowMicros() / 1000);
    PageWaitForRestart();
  }
}
