#!/usr/bin/env python3
"""An outside player for orvan-headless --agent: goes straight on while the way is clear, and
turns where the free run is longest when it is not. One JSON line in, one line out."""
import json
import sys

STEPS = {"8": (0, -1), "9": (1, -1), "6": (1, 0), "3": (1, 1),
         "2": (0, 1), "1": (-1, 1), "4": (-1, 0), "7": (-1, -1)}
CLOCKWISE = "89632147"
LOOK = 12  # pixels that must be clear ahead before it turns
board = None


def free(x, y, width, height):
    # The edge kills, and so does any painted pixel.
    return 0 < x < width - 1 and 0 < y < height - 1 and not board[y * width + x]


def run(x, y, heading, width, height, limit):
    dx, dy = STEPS[heading]
    steps = 0
    while steps < limit and free(x + (steps + 1) * dx, y + (steps + 1) * dy, width, height):
        steps += 1
    return steps


for line in sys.stdin:
    view = json.loads(line)
    width, height = view["width"], view["height"]
    if view["tick"] == 0 or board is None:
        board = bytearray(width * height)  # a new game's line tells the whole board
    for x, y in view["trail"]:
        board[y * width + x] = 1
    me = view["worms"][view["you"] - 1]
    x, y, heading = me["x"], me["y"], me["heading"]
    answer = ""
    if run(x, y, heading, width, height, LOOK) < LOOK:
        at = CLOCKWISE.index(heading)
        # Any heading but straight back, the smaller turns first on a tie.
        turns = [CLOCKWISE[(at + t) % 8] for t in (1, -1, 2, -2, 3, -3)]
        best = max(turns, key=lambda h: run(x, y, h, width, height, 4 * LOOK))
        if run(x, y, best, width, height, LOOK) > run(x, y, heading, width, height, LOOK):
            answer = best
    print(answer, flush=True)
