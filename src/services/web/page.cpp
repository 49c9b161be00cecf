/*
 * Connects the C++ side to the page's OrvanPage object: the JavaScript bodies make the calls, and
 * thin wrappers convert the types around them. The three waits are asynchronous and suspend the
 * C++ caller until the page's promise settles, which lets the browser run meanwhile.
 */
#include "services/web/page.h"

#include <emscripten.h>

// clang-format off
EM_JS(double, PageMillisJs, (), { return performance.now(); });
// Passes a view of the program's memory, not a copy. At width 640, first 2 and count 3 cover bytes
// 5120 up to 12800.
EM_JS(void, PageShowRowsJs, (const std::uint8_t* rgba, int width, int first, int count), {
  OrvanPage.showRows(HEAPU8.subarray(rgba + first * width * 4, rgba + (first + count) * width * 4),
                     first, count);
});
EM_JS(void, PageSetStateJs, (const char* state), { OrvanPage.setState(UTF8ToString(state)); });
EM_JS(void, PageShowEndedJs, (int exitCode, double clockMs), {
  OrvanPage.showEnded(exitCode, clockMs);
});
EM_JS(double, PageSeedJs, (), { return OrvanPage.seed; });
EM_ASYNC_JS(void, PageWaitForFrameJs, (), { await OrvanPage.nextFrame(); });
EM_ASYNC_JS(void, PageWaitForInputJs, (), { await OrvanPage.nextInput(); });
EM_ASYNC_JS(void, PageWaitForRestartJs, (), { await OrvanPage.nextRestart(); });
// clang-format on

std::int64_t PageMicros() {
  // Scaled before the cast, so fractions of a millisecond survive: 12.5 becomes 12500.
  return static_cast<std::int64_t>(PageMillisJs() * 1000.0);
}

void PageShowRows(const std::uint8_t* rgba, int width, int first, int count) {
  PageShowRowsJs(rgba, width, first, count);
}

void PageSetState(const char* state) {
  PageSetStateJs(state);
}

void PageShowEnded(int exitCode, std::int64_t clockMs) {
  PageShowEndedJs(exitCode, static_cast<double>(clockMs));
}

std::optional<std::uint32_t> PageSeed() {
  const double seed = PageSeedJs();
  // A negative number from the page stands for no seed.
  if (seed < 0) return std::nullopt;
  return static_cast<std::uint32_t>(seed);
}

void PageWaitForFrame() {
  PageWaitForFrameJs();
}

void PageWaitForInput() {
  PageWaitForInputJs();
}

void PageWaitForRestart() {
  PageWaitForRestartJs();
}
