#pragma once
// What a computer player sees of a game: the board's pixels and every worm's head. The screen is
// the only record of the trails, so the bots read it as the game does.
#include <array>
#include <cstdint>

#include "services/backend.h"
#include "state/game_state.h"

struct Worm {
  int X = 0;
  int Y = 0;
  char Heading = '6';
  bool Alive = false;
};

struct Position {
  const FrameBuffer* Board = nullptr;
  int Players = 0;
  PerPlayer<Worm> Worms{};
  // A pixel taken that the board does not show yet: a head one step on, as a bot sees it when
  // its key is read a tick late.
  int TakenX = -1;
  int TakenY = -1;
  // A way a head is thought to go, taken too: from (RunX, RunY) RunLength steps of (RunDx,
  // RunDy), that start pixel excluded.
  int RunX = 0;
  int RunY = 0;
  int RunDx = 0;
  int RunDy = 0;
  int RunLength = 0;

  // A pixel a head may step on: inside the edge and black.
  bool Free(int x, int y) const {
    return x > 0 && y > 0 && x < Board->Width - 1 && y < Board->Height - 1 &&
           Board->Pixels[static_cast<std::size_t>(y) * Board->Width + x] == 0 &&
           (x != TakenX || y != TakenY) && (RunLength == 0 || !OnRun(x, y));
  }

 private:
  bool OnRun(int x, int y) const {
    const int dx = x - RunX;
    const int dy = y - RunY;
    const int along = RunDx != 0 ? dx * RunDx : dy * RunDy;
    return along >= 1 && along <= RunLength && dx == along * RunDx && dy == along * RunDy;
  }
};

Position PositionOf(const GameState& state, const FrameBuffer& board);

// The headings clockwise from up, and a heading turned by `eighths` of a full turn (+ clockwise).
inline constexpr std::array<char, 8> Clockwise = {'8', '9', '6', '3', '2', '1', '4', '7'};
char Turned(char heading, int eighths);

// Free steps straight ahead from (x, y), at most `limit`.
int FreeRun(const Position& position, int x, int y, char heading, int limit);
// As FreeRun, also stopping where another living worm may stand first: anywhere it can reach
// within a few steps, and further on where it gets going straight (a head-on approach meets in
// the middle). A tie goes to the lower number, which moves first.
int SafeRun(const Position& position, int player, int x, int y, char heading, int limit);
// The free pixels reachable from (x, y) by 8-way steps, counted up to `cap`.
int ReachablePixels(const Position& position, int x, int y, int cap);
// Pixels around (x, y) a head may not step on: how close it keeps to what is there.
int BlockedAround(const Position& position, int x, int y);
// Whether the latest ReachablePixels count came to (x, y).
bool WasReached(int x, int y);
