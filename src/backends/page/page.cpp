#include "backends/page/page.h"

#include <emscripten.h>

#include <string>

#include "recording/seed.h"
#include "recording/shown_argument.h"

// clang-format off
EM_JS(double, PageMillisJs, (), { return performance.now(); });
EM_JS(void, PageShowAreaJs, (const std::uint8_t* rgba, int left, int top, int width, int height), {
  OrvanPage.showArea(HEAPU8, rgba, left, top, width, height);
});
EM_JS(void, PageSetStateJs, (const char* state), { OrvanPage.setState(UTF8ToString(state)); });
EM_JS(void, PageShowEndedJs, (int exitCode, double clockMs), {
  OrvanPage.showEnded(exitCode, clockMs);
});
EM_JS(void, PageRunStartsJs, (int replay), { OrvanPage.runStarts(replay !== 0); });
EM_JS(void, PageShowReplayOverJs, (double cutOffAtMs), { OrvanPage.showReplayOver(cutOffAtMs); });
EM_JS(int, PageSeedTextJs, (char* buffer, int size), {
  const text = new URLSearchParams(window.location.search).get('seed');
  if (text === null) return -1;
  stringToUTF8(text, buffer, size);
  return lengthBytesUTF8(text);
});
EM_JS(int, PageBotChoiceJs, (char* buffer, int size), {
  const text = OrvanPage.botChoice();
  stringToUTF8(text, buffer, size);
  return lengthBytesUTF8(text);
});
EM_JS(int, PageQueryValueJs, (const char* name, char* buffer, int size), {
  const text = new URLSearchParams(window.location.search).get(UTF8ToString(name)) ?? '';
  stringToUTF8(text, buffer, size);
  return lengthBytesUTF8(text);
});
EM_JS(void, PageSetBotsLineJs, (const char* text), { OrvanPage.setBotsLine(UTF8ToString(text)); });
EM_JS(void, PageSayJs, (const char* text), { OrvanPage.say(UTF8ToString(text)); });
EM_ASYNC_JS(void, PageWaitForFrameJs, (), { await OrvanPage.nextFrame(); });
EM_ASYNC_JS(void, PageWaitMillisJs, (double ms), { await OrvanPage.after(ms); });
EM_ASYNC_JS(void, PageWaitForInputJs, (), { await OrvanPage.nextInput(); });
EM_ASYNC_JS(void, PageWaitForRestartJs, (), { await OrvanPage.nextRestart(); });
// clang-format on

std::int64_t PageMicros() {
  return static_cast<std::int64_t>(PageMillisJs() * 1000.0);
}

void PageShowArea(const std::uint8_t* rgba, const ChangedArea& area) {
  PageShowAreaJs(rgba, area.Left, area.First, area.Right - area.Left, area.End - area.First);
}

void PageSetState(const char* state) {
  PageSetStateJs(state);
}

void PageShowEnded(int exitCode, std::int64_t clockMs) {
  PageShowEndedJs(exitCode, static_cast<double>(clockMs));
}

void PageRunStarts(bool replay) {
  PageRunStartsJs(replay ? 1 : 0);
}

void PageShowReplayOver(std::optional<std::int64_t> cutOffAtMs) {
  PageShowReplayOverJs(cutOffAtMs ? static_cast<double>(*cutOffAtMs) : -1.0);
}

namespace {

// Read once: the address does not change while the page runs.
std::optional<std::uint32_t> ReadSeed() {
  // A seed has at most 10 digits, so a longer text is refused on what fits.
  char text[64] = {};
  const int length = PageSeedTextJs(text, sizeof text);
  if (length < 0) return std::nullopt;
  std::uint32_t seed = 0;
  if (length < static_cast<int>(sizeof text) && ParseSeed(text, seed)) return seed;
  const std::string message = "Neplatny seed " + Shown(text) + " (cislo 0 az " +
                              std::to_string(MaxSeed) + "): start je nahodny.";
  PageSayJs(message.c_str());
  return std::nullopt;
}

}  // namespace

std::optional<std::uint32_t> PageSeed() {
  static const std::optional<std::uint32_t> seed = ReadSeed();
  return seed;
}

std::string PageBotChoice() {
  // Longer than any valid choice ("1:normal,2:normal,3:normal"): a longer one is refused as cut.
  char text[64] = {};
  const int length = PageBotChoiceJs(text, sizeof text);
  return length < static_cast<int>(sizeof text) ? std::string(text) : std::string(text) + "...";
}

std::string PageQueryValue(const char* name) {
  char text[64] = {};
  const int length = PageQueryValueJs(name, text, sizeof text);
  return length < static_cast<int>(sizeof text) ? std::string(text) : std::string(text) + "...";
}

void PageSetBotsLine(const std::string& line) {
  PageSetBotsLineJs(line.c_str());
}

void PageWaitForFrame() {
  PageWaitForFrameJs();
}

void PageWaitMicros(std::int64_t micros) {
  // Timers count whole milliseconds and may fire up to one early: a wait rounded up by one
  // more ends at or after its time, not a fraction short of it (which would cost a second wake).
  PageWaitMillisJs(static_cast<double>((micros + 999) / 1000 + 1));
}

void PageWaitForInput() {
  PageWaitForInputJs();
}

void PageWaitForRestart() {
  PageWaitForRestartJs();
}
