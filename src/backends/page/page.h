#pragma once
// What the C++ side asks of the page (page.js): its clock, its canvas, its state attribute and
// its three waits. The waits suspend the program (ASYNCIFY) and resume it from the browser.
#include <cstdint>
#include <optional>

// Real time in microseconds since the page loaded.
std::int64_t PageMicros();
// Shows rows of a 640-pixel-wide RGBA image on the canvas.
void PageShowRows(const std::uint8_t* rgba, int width, int first, int count);
// The canvas's data-state: "running" or "waiting".
void PageSetState(const char* state);
// The program ended: the page keeps the screen, says how to start again and sets data-state
// "ended", data-exit-code and data-clock-ms (the program's clock when it ended).
void PageShowEnded(int exitCode, std::int64_t clockMs);
// The seed given as ?seed=N in the address; a bad one is said under the screen, once.
std::optional<std::uint32_t> PageSeed();

// Suspends the program until the browser's next animation frame.
void PageWaitForFrame();
// Suspends the program until a key, Ctrl-Break or a change of visibility arrives.
void PageWaitForInput();
// Suspends until a key or a click asks for a fresh program.
void PageWaitForRestart();
