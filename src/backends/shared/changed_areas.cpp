#include "backends/shared/changed_areas.h"

#include <algorithm>
#include <cstring>

namespace {

// Rows this close are sent as one rectangle: fewer, slightly larger copies to the display.
constexpr int JoinedGap = 8;

// The columns [left, right) where a row differs; left == right when it does not.
void ChangedColumns(const FrameBuffer& before, const FrameBuffer& after, int row, int& left,
                    int& right) {
  const std::size_t start = static_cast<std::size_t>(row) * after.Width;
  const std::uint8_t* was = before.Pixels.data() + start;
  const std::uint8_t* is = after.Pixels.data() + start;
  left = right = 0;
  const auto versioned = static_cast<std::size_t>(after.Height);
  if (before.RowVersions.size() == versioned && after.RowVersions.size() == versioned &&
      before.RowVersions[row] == after.RowVersions[row]) {
    return;  // unchanged since both were drawn
  }
  if (std::memcmp(was, is, after.Width) == 0) return;
  right = after.Width;
  while (was[left] == is[left]) ++left;
  while (was[right - 1] == is[right - 1]) --right;
}

}  // namespace

bool SameLayout(const FrameBuffer& before, const FrameBuffer& after) {
  return before.Width == after.Width && before.Height == after.Height &&
         before.Background == after.Background && before.Pixels.size() == after.Pixels.size();
}

std::vector<ChangedArea> ChangedAreas(const FrameBuffer& before, const FrameBuffer& after) {
  std::vector<ChangedArea> changed;
  for (int row = 0; row < after.Height; ++row) {
    int left = 0;
    int right = 0;
    ChangedColumns(before, after, row, left, right);
    if (left == right) continue;
    if (!changed.empty() && row - changed.back().End < JoinedGap) {
      ChangedArea& joined = changed.back();
      joined.End = row + 1;
      joined.Left = std::min(joined.Left, left);
      joined.Right = std::max(joined.Right, right);
    } else {
      changed.push_back({row, row + 1, left, right});
    }
  }
  return changed;
}
