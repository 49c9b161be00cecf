#pragma once
// What the C++ side asks of the page (page.js): its clock, its canvas, its state attribute and
// its three waits. The waits suspend the program (ASYNCIFY) and resume it from the browser.
#include <cstdint>
#include <optional>
#include <string>

#include "backends/shared/changed_areas.h"

// Real time in microseconds since the page loaded.
std::int64_t PageMicros();
// Shows one part of the screen's RGBA image (as wide as the canvas) on the canvas.
void PageShowArea(const std::uint8_t* rgba, const ChangedArea& area);
// The canvas's data-state: "running" or "waiting".
void PageSetState(const char* state);
// The program ended: the page keeps the screen, says how to start again and sets data-state
// "ended", data-exit-code and data-clock-ms (the program's clock when it ended).
void PageShowEnded(int exitCode, std::int64_t clockMs);
// A run begins: a live one (the keyboard, recorded) or a replay of a recording.
void PageRunStarts(bool replay);
// A replay has shown all its recording holds: the page keeps the screen and says so (and where
// a recording cut off without its end line stopped), with data-state "replayed".
void PageShowReplayOver(std::optional<std::int64_t> cutOffAtMs);
// The seed given as ?seed=N in the address; a bad one is said under the screen, once.
std::optional<std::uint32_t> PageSeed();

// Which players the computer plays in the next live run, as ?bot= or the help chose them
// ("2:easy,3"; empty: none).
std::string PageBotChoice();
// The value of `name` in the page's address ("" when it has none).
std::string PageQueryValue(const char* name);
// The line outside the screen naming the computer players (empty: none).
void PageSetBotsLine(const std::string& line);

// Suspends the program until the browser's next animation frame.
void PageWaitForFrame();
// Suspends the program for at least `micros` of real time, at most about 2 ms more (a timer:
// the browser draws no frame for it).
void PageWaitMicros(std::int64_t micros);
// Suspends the program until a key, Ctrl-Break or a change of visibility arrives.
void PageWaitForInput();
// Suspends until a key or a click asks for a fresh program.
void PageWaitForRestart();
