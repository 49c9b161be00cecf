/*
 * Turns a heading digit into a step by searching a small table; diagonals move one pixel on both
 * axes, so '9' gives {+1, -1}, right and up.
 */
#include "game/direction.h"

#include <array>

namespace {

struct DirectionRow {
  char Code;
  Step Move;
};

constexpr auto Directions = std::to_array<DirectionRow>({
    {'7', {-1, -1}},
    {'8', {0, -1}},
    {'9', {+1, -1}},
    {'4', {-1, 0}},
    {'6', {+1, 0}},
    {'1', {-1, +1}},
    {'2', {0, +1}},
    {'3', {+1, +1}},
});

}  // namespace

Step StepOf(char direction) {
  for (const DirectionRow& row : Directions) {
    if (row.Code == direction) return row.Move;
  }
  return {0, 0};
}
