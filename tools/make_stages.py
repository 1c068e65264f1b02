#!/usr/bin/env python3
"""Writes the stage scenes (assets/scenes/stageN.json) from the short layouts below.

Each stage is a ground board with walkers, breakable targets and obstacles; everything a stage
needs (navigation sources, the fireworks under the StageSceneManager, the physics layers) is
filled in here so that the layouts stay readable. Run it after editing a layout:

    python3 tools/make_stages.py            write every stage (only files that change)
    python3 tools/make_stages.py 3 7        only stages 3 and 7
    python3 tools/make_stages.py --check    write nothing; exit 1 when a file is out of date
    python3 tools/make_stages.py --notes    also the placement and design notes of every stage

It says which files it wrote; problems go to the standard error with exit status 1 (a stage that
cannot be placed) or 2 (bad arguments). A stage's info file keeps the fields the rating wrote
into it ("shortestWin" and the stars' thresholds).

The camera of MainScene looks down at the board from -z, so a stage reads from the bottom of
the screen (small z) to the top (large z); the board is 12 wide (x -6..6) and 22 deep unless a
layout gives its own "board".

A layout: "name" (at most 18 characters) and "idea" (written to stageN.info.json), "walkers"
({"at": [x, z], "speed", optional "delay" in seconds; from stage AROUND_FROM on every walker goes
around walls unless it is "plain"), "targets", "obstacles" ({"at", "size"}),
"solution" (tools/stroke.py shapes joined by "+", written to stageN.solution.json), optional
"budget" (the wall budget as a factor of the solution's length), "board" and "shift" ([dx, dz]:
its own placement). Layouts play in the order of ORDER; each keeps its own placement where no
walker starts against the stage before it, else the cheapest chain of moves and mirrors over the
whole order places it ("shift": "fixed" forbids moving it, "slide" keeps it to one axis,
"nomirror" forbids mirroring).

Elements: "water" ({"at", "size"}: ground that takes no wall), "gates" ({"at", "size", "open"}:
a block that opens "open" seconds after the lift), a target's "move" ([dx, dz]: the far end of
its track) and "speed"; "clock" (the survival clock's seconds, CLOCK unless given; 0: none);
"breather": true marks an easier stage in the info file.
"""
import argparse
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import stroke  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SCENES = os.path.join(ROOT, "assets", "scenes")
MAT = "materials/"

BOARD = {"size": [12, 22], "center": [0, 1]}
CLOCK = 12  # seconds after the lift: every play ends within them
AROUND_FROM = 8  # from this stage on every walker goes around walls, unless marked "plain"

# Walker speeds are in units per second; walking must move more than MinMove (0.1) per frame at
# 60 frames per second, so every walker is faster than 6.
OLD = {
    1: {
        "name": "First Wall", "idea": "Draw one line between the walker and the vase.",
        "walkers": [{"at": [0, -7], "speed": 8}],
        "targets": [{"at": [0, 7]}],
        "obstacles": [],
        "solution": "line -3 0 3 0",
    },
    2: {
        "name": "Around the Block", "idea": "Walkers go round blocks: the wall goes where they walk.",
        "walkers": [{"at": [3, -7], "speed": 9}],
        "targets": [{"at": [2, 8]}],
        "obstacles": [{"at": [2.5, 3], "size": [7, 1.5]}],
        "solution": "line -5.5 3 -0.5 3",
    },
    3: {
        "name": "Short Wall", "idea": "The meter shows how much wall is left: a short wall in the right place.",
        "walkers": [{"at": [-3, -7], "speed": 9}],
        "targets": [{"at": [2, 6]}],
        "obstacles": [],
        "solution": "line -0.5 3.5 2.5 3.5",
        "budget": 1.3,
    },
    4: {
        "name": "Three Sides", "idea": "Walkers from three sides: bend the wall round the vase.",
        "walkers": [{"at": [-5, 6], "speed": 8}, {"at": [5, 6.5], "speed": 10}, {"at": [0, -6], "speed": 12}],
        "targets": [{"at": [0, 7]}],
        "obstacles": [],
        "solution": "arc 0 7 2.2 150 390",
    },
    5: {
        "name": "Surrounded", "idea": "Walkers from every side: close the wall into a ring.",
        "walkers": [{"at": [0, -7], "speed": 9}, {"at": [0.5, 10], "speed": 12}, {"at": [-5, 1], "speed": 8},
                    {"at": [5, 2], "speed": 10}],
        "targets": [{"at": [0, 1.5]}],
        "obstacles": [],
        "solution": "arc 0 1.5 2.2 0 380",
    },
    6: {
        "name": "Guard Two", "idea": "One ring can guard two vases at once.",
        "walkers": [{"at": [-4, -7], "speed": 8}, {"at": [4, -7], "speed": 12}, {"at": [0, 11], "speed": 10}],
        "targets": [{"at": [-1.5, 4]}, {"at": [1.5, 4]}],
        "obstacles": [],
        "solution": "poly -3.5,2 3.5,2 3.5,6 -3.5,6 -3.5,2.5",
    },
    7: {
        "name": "Cup by the Wall", "idea": "A block guards one side: cup the wall round the rest.",
        "walkers": [{"at": [-5, 4.2], "speed": 9}, {"at": [5, 4.3], "speed": 11}, {"at": [0.5, -7], "speed": 8}],
        "targets": [{"at": [0, 4]}],
        "obstacles": [{"at": [0, 5.6], "size": [8, 1.2]}],
        "solution": "poly -2.3,5.4 -2.3,1.7 2.3,1.7 2.3,5.4",
    },
    8: {
        "breather": True, "name": "Pen Them In", "idea": "Guard the walkers instead of the vases.",
        "walkers": [{"at": [-0.7, -1.9], "speed": 9}, {"at": [0.7, -1.9], "speed": 11}, {"at": [0, -0.7], "speed": 10}],
        "targets": [{"at": [0, 4.5]}, {"at": [-4.5, -4.5]}, {"at": [4.5, -5]}],
        "obstacles": [],
        "solution": "arc 0 -1.5 2.2 0 380",
        "budget": 1.2,
    },
    9: {
        "name": "Pen by the Edge", "idea": "The board's edge holds walkers too: pen them against it, past the ponds.",
        "walkers": [{"at": [-5, 7.3], "speed": 9}, {"at": [-4.6, 4.2], "speed": 12}, {"at": [-5, 1.1], "speed": 8}],
        "targets": [{"at": [0.5, 10.5]}, {"at": [1.5, 4.2]}, {"at": [0.5, -2.5]}],
        "water": [{"at": [-4.45, 2.65], "size": [3.1, 0.8]}, {"at": [-4.45, 5.75], "size": [3.1, 0.8]}],
        "obstacles": [],
        "solution": "poly -5.2,8.8 -2.2,8.8 -2.2,-0.6 -5.8,-0.6",
        "slide": "z",
        "budget": 1.1,
    },
    10: {
        "breather": True, "name": "Crowd", "idea": "A breather: one ring holds a whole crowd.",
        "walkers": [{"at": [-1, 0.5], "speed": 8}, {"at": [1, 0.5], "speed": 13}, {"at": [0, 1.8], "speed": 10},
                    {"at": [0, -0.8], "speed": 11}, {"at": [-1.1, -0.9], "speed": 9}],
        "targets": [{"at": [-5, 7]}, {"at": [5, 7]}, {"at": [5, -6]}, {"at": [-5, -7]}],
        "obstacles": [],
        "solution": "arc 0 0.2 2.9 90 470",
        "budget": 1.3,
    },
    11: {
        "name": "Pen on a Block", "idea": "Lean the pen on a block and save wall; the ponds part the walkers.",
        "walkers": [{"at": [-2.65, 6.2], "speed": 9}, {"at": [0, 6.2], "speed": 10}, {"at": [2.65, 6.2], "speed": 11}],
        "targets": [{"at": [-5.5, 8.5]}, {"at": [5.3, 8.6]}, {"at": [0, 1]}],
        "water": [{"at": [-1.5, 5.55], "size": [1.0, 2.7]}, {"at": [1.5, 5.55], "size": [1.0, 2.7]}],
        "obstacles": [{"at": [0, 7.5], "size": [8, 1.2]}],
        "solution": "poly -3.8,6.0 -3.8,3.4 3.8,3.4 3.8,6.4",
        "budget": 1.1,
    },
    12: {
        "name": "Narrow Board", "idea": "A slanting row on a narrow board: lean a tight pen on the edge.",
        "board": {"size": [8, 22], "center": [0, 1]},
        "walkers": [{"at": [-2.7, -3.6], "speed": 9}, {"at": [-1.5, -1.52], "speed": 12}, {"at": [-0.3, 0.56], "speed": 7},
                    {"at": [0.9, 2.64], "speed": 10}],
        "targets": [{"at": [0.07, -5.2]}, {"at": [-3.4, 0.08]}, {"at": [2.12, -0.84]}, {"at": [-1.87, 4.24]}],
        "obstacles": [],
        "solution": "poly -3.3,-4.945 -1.92,-4.945 2.069,1.965 + arc 0.9 2.64 1.35 -30 150 + line -0.269 3.315 -3.1 -1.592",
        "shift": [0, -3],
        "budget": 1.05,
    },
    13: {
        "name": "Late Walkers", "idea": "A slanting row, two of them late: one long pen round all five, late ones too.",
        "walkers": [{"at": [-3.722, 7.822], "speed": 9}, {"at": [-2.167, 6.267], "speed": 11, "delay": 2}, {"at": [-0.611, 4.711], "speed": 10}, {"at": [0.944, 3.156], "speed": 12, "delay": 3.5}, {"at": [2.5, 1.6], "speed": 8}],
        "targets": [{"at": [-1.74, 9.8]}, {"at": [-4.15, 4.29]}, {"at": [1.37, 6.69]}, {"at": [-1.04, 1.18]}, {"at": [0.52, -0.38]}],
        "obstacles": [],
        "solution": "line 0.344 5.666 3.455 2.555 + arc 2.5 1.6 1.35 45 -135 + line 1.545 0.645 -4.677 6.867"
                    " + arc -3.722 7.822 1.35 225 45 + line -2.767 8.777 0.415 5.595",
        "budget": 1.05,
        "shift": "fixed",
    },
    14: {
        "name": "Horseshoe", "idea": "Two walkers close in on the vase at the crossing, two head out: pen all four in a horseshoe that leaves the crossing out.",
        "walkers": [{"at": [-2.819, -5.526], "speed": 7}, {"at": [-1.525, -7.141], "speed": 14},
                    {"at": [1.525, -7.141], "speed": 10, "delay": 2}, {"at": [2.819, -5.526], "speed": 12}],
        "targets": [{"at": [0, -4.5]}, {"at": [-2.75, -9.263]}, {"at": [2.75, -9.263]}, {"at": [-5, 1]}, {"at": [5, 1]}],
        "obstacles": [],
        "solution": "arc 0 -4.5 4.2 270 400 + line 3.217 -1.8 1.149 -3.536 + arc 0 -4.5 1.5 400 140"
                    " + line -1.149 -3.536 -3.217 -1.8 + arc 0 -4.5 4.2 140 270",
        "shift": "fixed",
        "budget": 1.03,
    },
    15: {
        "name": "Long Pen", "idea": "A slanting row of walkers: a long, thin pen along it, not a box round it.",
        "walkers": [{"at": [-2.26, -0.76], "speed": 8}, {"at": [-0.42, 1.08], "speed": 12}, {"at": [1.42, 2.92], "speed": 10}, {"at": [3.26, 4.76], "speed": 9}],
        "targets": [{"at": [-0.49, -4.36]}, {"at": [-3.46, 3.41]}, {"at": [4.11, 0.23]}, {"at": [0.92, 7.8]}],
        "obstacles": [],
        "solution": "poly -2.19,-2.67 5.17,4.69 3.19,6.67 -4.17,-0.69 -2.19,-2.67",
        "shift": [0, 0],
        "budget": 1.05,
    },
    16: {
        "name": "Two Pens", "idea": "Two groups, one stroke: pen one, cross over, pen the other.",
        "walkers": [{"at": [1.2, -3], "speed": 9}, {"at": [0.4, -3.8], "speed": 12},
                    {"at": [-1.2, 6.2], "speed": 10}, {"at": [-0.4, 7], "speed": 8}],
        "targets": [{"at": [4.8, -1.6]}, {"at": [4.4, -6]}, {"at": [-4.8, 4.8]}, {"at": [-4.4, 9.2]}],
        "obstacles": [],
        "solution": "arc 0.8 -3.4 2 120 480 + line -0.2 -1.668 0.2 4.868 + arc -0.8 6.6 2 -60 300",
        "budget": 1.03,
    },
    17: {
        "name": "Edge Pens", "idea": "Two rows along two edges, ponds between them: each pen leans on its corner.",
        "walkers": [{"at": [-5, -1.2], "speed": 9}, {"at": [-4.6, -4.4], "speed": 12}, {"at": [-5, -7.6], "speed": 8},
                    {"at": [5, 10.6], "speed": 10}, {"at": [4.6, 7.4], "speed": 11}, {"at": [5, 4.2], "speed": 7}],
        "targets": [{"at": [-3.7, 2.8]}, {"at": [0.2, -4.4]}, {"at": [-0.5, -9.2]},
                    {"at": [0.5, 11.3]}, {"at": [-0.2, 7.4]}, {"at": [4.3, -1.4]}],
        "water": [{"at": [-4.45, -2.8], "size": [3.1, 0.8]}, {"at": [-4.45, -6.0], "size": [3.1, 0.8]},
                  {"at": [4.45, 9.0], "size": [3.1, 0.8]}, {"at": [4.45, 5.8], "size": [3.1, 0.8]},
                  {"at": [-4.45, 1.65], "size": [3.1, 1.0]}],
        "obstacles": [],
        "solution": "poly -2.2,-9.8 -2.2,0.2 -5.8,0.2 5.8,1.2 2.2,1.2 2.2,11.8",
        "budget": 1.05,
        "shift": "fixed",
    },
    18: {
        "name": "Ring and Tail", "idea": "Pen the group, then let the wall run on across the far walker's way to its vase.",
        "walkers": [{"at": [-1.6, -3.8], "speed": 9}, {"at": [1.6, -3.8], "speed": 11}, {"at": [0, -1.4], "speed": 10},
                    {"at": [-8.2, 2.3], "speed": 8, "plain": True}],
        "board": {"size": [18, 22], "center": [0, 1]},
        "targets": [{"at": [0, 3]}, {"at": [-3.2, 2.2]}, {"at": [4.5, -6.5]}],
        "obstacles": [],
        "solution": "arc 0 -3 3.3 135 -225 + line -2.333 -0.667 -5.6 3.0",
        "budget": 1.02,
    },
    19: {
        "name": "Square Board",
        "idea": "A small square board, a pair in each low corner heading two ways: cut both corners off.",
        "board": {"size": [12, 12], "center": [0, 4.5]},
        "walkers": [{"at": [-4.9, 0.7], "speed": 10}, {"at": [-3.9, -0.5], "speed": 8},
                    {"at": [4.6, 1.8], "speed": 13}, {"at": [3.8, 0.9], "speed": 11}],
        "targets": [{"at": [-2.8, 3.8]}, {"at": [-0.5, 0.5]}, {"at": [2.6, 4.3]}, {"at": [0.6, 0.8]}],
        "obstacles": [],
        "solution": "arc -6 -1.5 4.6 80 12 + line -1.501 -0.544 1.174 -0.649 + arc 6 -1.5 4.9 170 95",
        "budget": 1.03,
        "shift": [0, 4.2],
    },
    20: {
        "breather": True, "name": "Big Crowd", "idea": "A breather: six walkers, one wide ring, wall to spare.",
        "walkers": [{"at": [0, 2.4], "speed": 8}, {"at": [1.3, 1.6], "speed": 13}, {"at": [1.2, 0], "speed": 10},
                    {"at": [-0.1, -0.7], "speed": 11}, {"at": [-1.3, 0.1], "speed": 9}, {"at": [-1.2, 1.6], "speed": 12}],
        "targets": [{"at": [0, 9]}, {"at": [5.5, 5]}, {"at": [5.5, -4]}, {"at": [0, -8]}, {"at": [-3.5, -7.5]},
                    {"at": [-5.5, 5]}],
        "obstacles": [],
        "solution": "arc 0.05 0.85 2.9 0 380",
        "budget": 1.3,
        "shift": "auto",
    },
    21: {
        "name": "Lean on the L", "idea": "An L of stone saves two sides of a pen; ring the others.",
        "walkers": [{"at": [-1.6, 6.7], "speed": 9}, {"at": [1.4, 6.6], "speed": 11}, {"at": [0, 5.1], "speed": 10},
                    {"at": [-0.7, -4.6], "speed": 12}, {"at": [0.7, -4.6], "speed": 8}, {"at": [0, -5.8], "speed": 10}],
        "targets": [{"at": [-5.5, 9]}, {"at": [5.3, 9.1]}, {"at": [0, 1.5]},
                    {"at": [0, -9.6]}, {"at": [-4.5, -1.5]}, {"at": [4.5, -1]}],
        "obstacles": [{"at": [0, 8], "size": [8, 1.2]}, {"at": [3.6, 5.8], "size": [1.2, 4.4]}],
        "solution": "poly -3,7.7 -3,3.8 3.3,3.8 2.2,-5 + arc 0 -5 2.2 360 0",
        "budget": 1.02,
        "shift": "auto",
    },
    22: {
        "name": "Two Tails", "idea": "Two walkers come from the sides for the vase above the ring: a short tail for each.",
        "walkers": [{"at": [-1.1, 1.9], "speed": 9}, {"at": [1.1, 1.9], "speed": 11}, {"at": [0, 0.5], "speed": 10},
                    {"at": [-5.0, 7.0], "speed": 8, "plain": True}, {"at": [5.0, 7.5], "speed": 13, "plain": True}],
        "targets": [{"at": [0, 7.2]}, {"at": [-3, -2.4]}, {"at": [3.9, -2.3]}],
        "obstacles": [],
        "solution": "line -1.9 8.0 0 4.1 + arc 0 1.4 2.7 90 450 + line 0 4.1 1.9 8.0",
        "budget": 1.02,
        "shift": "auto",
    },
    23: {
        "name": "Three Pens", "idea": "Three pairs, three pens, one unbroken stroke: the low pair walks up to the vase between the others.",
        "walkers": [{"at": [-3, 3.3], "speed": 9}, {"at": [-2.2, 4.1], "speed": 12},
                    {"at": [3, 3.3], "speed": 10}, {"at": [2.2, 4.1], "speed": 8},
                    {"at": [-0.6, -6.3], "speed": 11}, {"at": [0.6, -6.3], "speed": 9}],
        "targets": [{"at": [-1, -0.5]}, {"at": [-4.3, 7]}, {"at": [4.3, 7]}],
        "obstacles": [],
        "solution": "arc -2.6 3.7 1.8 0 360 + line -0.8 3.7 0.8 3.7 + arc 2.6 3.7 1.8 180 630"
                    " + line 2.6 1.9 0 -4.5 + arc 0 -6.3 1.8 90 450",
        "budget": 1.02,
        "shift": "auto",
    },
    24: {
        "name": "Edge and Ring", "idea": "One row leans on the edge past its ponds, the other group needs a ring.",
        "walkers": [{"at": [5, 2.6], "speed": 9}, {"at": [4.6, -0.6], "speed": 12}, {"at": [5, -3.8], "speed": 8},
                    {"at": [-4.2, -4.6], "speed": 10}, {"at": [-2.8, -4.6], "speed": 11}, {"at": [-3.5, -5.8], "speed": 13}],
        "targets": [{"at": [4.5, 6.0]}, {"at": [0.6, 1.6]}, {"at": [4.5, -7.3]},
                    {"at": [-3.5, -9.6]}, {"at": [-5.7, -1]}, {"at": [0.3, -3.2]}],
        "water": [{"at": [4.45, 1.0], "size": [3.1, 0.8]}, {"at": [4.45, -2.2], "size": [3.1, 0.8]}],
        "obstacles": [],
        "solution": "poly 5.8,4.2 2.2,4.2 2.2,-5.4 5.8,-5.4 + line 5.8 -5.4 -1.3 -5 + arc -3.5 -5 2.2 0 360",
        "budget": 1.1,
        "slide": "z",
    },
    25: {
        "breather": True, "name": "Wide Ring", "idea": "A breather: a long oval holds seven.",
        "walkers": [{"at": [-3, 1.2], "speed": 8}, {"at": [-1.5, 0.6], "speed": 13}, {"at": [0, 1.3], "speed": 10},
                    {"at": [1.7, 0.5], "speed": 11}, {"at": [3, 1.2], "speed": 9}, {"at": [-0.8, 2.4], "speed": 12},
                    {"at": [0.8, 2.4], "speed": 7}],
        "targets": [{"at": [-5.5, 6]}, {"at": [0, 8.5]}, {"at": [5.5, 6]}, {"at": [5.5, -5.5]}, {"at": [0, -6]},
                    {"at": [-5.5, -4]}],
        "obstacles": [],
        "solution": "poly -4.4,-0.6 4.4,-0.6 4.4,3.9 -4.4,3.9 -4.4,-1.1",
        "budget": 1.3,
        "shift": [0, 2.5],
    },
    26: {
        "name": "Stone Pair", "idea": "Two groups either side of one stone: lean a pen on each side of it and save wall.",
        "walkers": [{"at": [3, 3.6], "speed": 9}, {"at": [1, 3.6], "speed": 12}, {"at": [2, 5.4], "speed": 10},
                    {"at": [-3, 0.4], "speed": 11}, {"at": [-1, 0.4], "speed": 8}, {"at": [-2, -1.4], "speed": 13}],
        "targets": [{"at": [3.5, 9.1]}, {"at": [0.6, 9.4]}, {"at": [-3.5, -5.1]}, {"at": [-0.6, -5.4]}],
        "obstacles": [{"at": [0, 2], "size": [9.8, 1.2]}],
        "solution": "poly 4.5,3 4.5,6.9 -0.5,6.9 -0.5,3 -4.5,1 -4.5,-2.9 0.5,-2.9 0.5,1",
        "budget": 1.03,
        "shift": [-1, 2.5],
    },
    27: {
        "name": "Through the Gaps", "idea": "Walkers behind the stones come through the gaps: close both.",
        "walkers": [{"at": [-0.7, -2.6], "speed": 9}, {"at": [0.7, -2.6], "speed": 11}, {"at": [0, -3.8], "speed": 10},
                    {"at": [-3.5, 9], "speed": 12}, {"at": [4.6, 9], "speed": 8, "delay": 1.5}],
        "targets": [{"at": [0, -9]}, {"at": [-4.5, -1]}, {"at": [4.5, -0.5]}, {"at": [0, 2.2]}],
        "obstacles": [{"at": [-4.4, 4], "size": [3.2, 1.2]}, {"at": [0, 4], "size": [2.4, 1.2]},
                      {"at": [4.4, 4], "size": [3.2, 1.2]}],
        "solution": "poly 3.2,3.1 -3.2,3.1 0,-0.8 + arc 0 -3 2.2 90 450",
        "budget": 1.1,
        "shift": "auto", "slide": "z",
    },
    28: {
        "name": "Narrow Pens", "idea": "Two rings on a narrow board, joined down the middle.",
        "board": {"size": [8, 22], "center": [0, 1]},
        "walkers": [{"at": [-0.7, 7.8], "speed": 9}, {"at": [0.7, 7.8], "speed": 12}, {"at": [0, 9], "speed": 8, "delay": 2},
                    {"at": [-0.7, -5.1], "speed": 10}, {"at": [0.7, -5.1], "speed": 13}, {"at": [0, -6.3], "speed": 11}],
        "targets": [{"at": [0, 11.7]}, {"at": [-3.4, 6]}, {"at": [3.4, 5.8]},
                    {"at": [0, -9.8]}, {"at": [-3.4, -2.2]}, {"at": [3.4, -2]}],
        "obstacles": [],
        "solution": "arc 0 8.2 2 270 630 + line 0 6.2 0 -3.5 + arc 0 -5.5 2 90 450",
        "budget": 1.03,
    },
    29: {
        "name": "Four Pens", "idea": "Four pairs, four pens: a vase between the top pairs decides the order of the pens.",
        "walkers": [{"at": [-4, 3.8], "speed": 9}, {"at": [-3.2, 4.6], "speed": 12},
                    {"at": [4, 3.8], "speed": 10}, {"at": [3.2, 4.6], "speed": 8, "delay": 2},
                    {"at": [4, -3.8], "speed": 11}, {"at": [3.2, -4.6], "speed": 9},
                    {"at": [-4, -3.8], "speed": 13, "delay": 3}, {"at": [-3.2, -4.6], "speed": 10}],
        "targets": [{"at": [-2.9, 8.5]}, {"at": [2.9, 8.5]}, {"at": [0, 4.6]}, {"at": [-2, -7.4]}, {"at": [2, -7.4]}],
        "obstacles": [],
        "solution": "arc -3.6 4.2 1.8 270 630 + line -3.6 2.4 -3.6 -2.4 + arc -3.6 -4.2 1.8 90 -360"
                    " + line -1.8 -4.2 1.8 -4.2 + arc 3.6 -4.2 1.8 180 -270 + line 3.6 -2.4 3.6 2.4"
                    " + arc 3.6 4.2 1.8 270 630",
        "budget": 1.02,
    },
    30: {
        "name": "Last Stand", "idea": "Nine in the middle, two late ones outside: ring and two tails.",
        "walkers": [{"at": [-1.1, -0.1], "speed": 9}, {"at": [0, -0.1], "speed": 12}, {"at": [1.1, -0.1], "speed": 8},
                    {"at": [-1.1, 1], "speed": 11}, {"at": [0, 1], "speed": 13, "delay": 2.5}, {"at": [1.1, 1], "speed": 10},
                    {"at": [-1.1, 2.1], "speed": 7}, {"at": [0, 2.1], "speed": 12}, {"at": [1.1, 2.1], "speed": 9, "delay": 2.5},
                    {"at": [-5, 10.5], "speed": 10}, {"at": [5, 10.5], "speed": 12, "delay": 2}],
        "targets": [{"at": [0, 8.5]}, {"at": [-5, 6.5]}, {"at": [5, 6.5]}, {"at": [-5.5, 1]}, {"at": [5.5, 1]},
                    {"at": [-4.5, -5]}, {"at": [4.5, -5]}, {"at": [0, -6]}],
        "obstacles": [],
        "solution": "line -5.5 8.8 -2.051 3.051 + arc 0 1 2.9 135 -315 + line 2.051 3.051 5.5 8.8",
        "budget": 1.1,
    },
}



# Layouts that teach the elements, and their twists.
NEW = {
    "island": {
        "name": "Island", "idea": "No wall on water: ring the vase on its island.",
        "walkers": [{"at": [0, -6], "speed": 9}, {"at": [-5, 9.5], "speed": 8}, {"at": [5.3, 3], "speed": 11},
                    {"at": [-5.3, 1], "speed": 10}],
        "targets": [{"at": [0, 5]}],
        "water": [{"at": [0, 1.5], "size": [9, 2]}, {"at": [0, 8.5], "size": [9, 2]},
                  {"at": [-3.5, 5], "size": [2, 5]}, {"at": [3.5, 5], "size": [2, 5]}],
        "obstacles": [],
        "solution": "arc 0 5 1.8 0 380",
    },
    "walking": {
        "name": "Walking Vase", "idea": "The vase walks its track: a wall across it breaks it. Pen the whole track.",
        "walkers": [{"at": [-4, -6], "speed": 9}, {"at": [0, -7.5], "speed": 11}, {"at": [4, -6], "speed": 8},
                    {"at": [-3.5, 11], "speed": 10}, {"at": [3.5, 11], "speed": 12}],
        "targets": [{"at": [-3, 6], "move": [6, 0], "speed": 1.5}],
        "obstacles": [],
        "solution": "poly 0,4.1 5.1,4.1 5.1,7.9 -5.1,7.9 -5.1,4.1 0.3,4.1",
        "budget": 1.1,
    },
    "nook": {
        "name": "Stone Nook", "idea": "The gate opens soon after the lift: close the nook's mouth.",
        "walkers": [{"at": [-3, -2], "speed": 10}, {"at": [3, -4], "speed": 8}, {"at": [0, -7], "speed": 12}],
        "targets": [{"at": [0, 8.6]}],
        "obstacles": [{"at": [-2.4, 8.8], "size": [1.2, 4.4]}, {"at": [2.4, 8.8], "size": [1.2, 4.4]},
                      {"at": [0, 11.4], "size": [3.6, 1.2]}],
        "gates": [{"at": [0, 6.2], "size": [3.6, 0.8], "open": 1}],
        "solution": "line -2.1 5.3 2.1 5.3",
        "budget": 1.15,
    },
    "moat": {
        "name": "Moat", "idea": "Walkers on an L of land round a vase: the pen must follow the land and leave the vase out.",
        "walkers": [{"at": [2.8, -2.0], "speed": 9}, {"at": [-2.25, -2.0], "speed": 11}, {"at": [-2.25, -6.55], "speed": 10}],
        "targets": [{"at": [2.0, -6.25]}, {"at": [5.3, 3.25]}, {"at": [-1.0, 2.5]}, {"at": [0.5, 6.5]}, {"at": [5.4, -9.4]}],
        "water": [{"at": [0, 0.7], "size": [12, 1.9]}, {"at": [5.275, -2.0], "size": [1.45, 3.5]},
                  {"at": [2.75, -6.025], "size": [6.5, 4.55]}, {"at": [-5.0, -4.275], "size": [2.0, 8.05]},
                  {"at": [0, -9.15], "size": [12, 1.7]}],
        "obstacles": [],
        "solution": "poly 0.5,-0.85 3.95,-0.85 3.95,-3.15 -1.1,-3.15 -1.1,-7.7 -3.4,-7.7 -3.4,-0.85 0.8,-0.85",
        "budget": 1.05,
        "shift": "fixed",
    },
    "patrol": {
        "name": "Patrol Between", "idea": "A vase patrols between two groups: a ring round all of them breaks it.",
        "walkers": [{"at": [-5, -3.8], "speed": 9}, {"at": [-4.3, -5], "speed": 12}, {"at": [-5, -6.2], "speed": 8},
                    {"at": [5, 9.4], "speed": 10}, {"at": [4.3, 8.2], "speed": 11}, {"at": [5.1, 7.2], "speed": 7}],
        "targets": [{"at": [-4.5, -0.5]}, {"at": [-0.5, -5]}, {"at": [-0.5, -8.5]},
                    {"at": [0.5, 11.2]}, {"at": [-3.5, 6], "move": [3.5, 0], "speed": 1.2}, {"at": [0.5, 8.5]}],
        "obstacles": [],
        "solution": "poly -5.8,-7.8 -2.2,-7.8 -2.2,-2.2 -5.8,-2.2 5.8,5.4 2.2,5.4 2.2,11 5.8,11",
        "budget": 1.0,
        "shift": "auto",
    },
    "pondtail": {
        "name": "Round the Pond", "idea": "The tail cannot cross the pond: stop the walker once it has waded over.",
        "walkers": [{"at": [-1.6, -3.8], "speed": 9}, {"at": [1.6, -3.8], "speed": 11}, {"at": [0, -1.4], "speed": 10},
                    {"at": [-5.5, 3.2], "speed": 8, "plain": True}],
        "targets": [{"at": [1.8, 3]}, {"at": [-4.5, -6]}, {"at": [4.5, -6.5]}],
        "water": [{"at": [-2.925, 1.9], "size": [2.95, 3.2]}],
        "obstacles": [],
        "solution": "arc 0 -3 3.3 101 -259 + line -0.63 0.239 -0.4 4.5",
        "budget": 1.05,
        "shift": "auto",
    },
    "gatepens": {
        "name": "Gate Between", "idea": "The stone between the groups is a gate: lean on it and it lets them out. Close each pen.",
        "walkers": [{"at": [3, 3.6], "speed": 12}, {"at": [1, 3.6], "speed": 9}, {"at": [2, 5.4], "speed": 11},
                    {"at": [-3, 0.4], "speed": 8}, {"at": [-1, 0.4], "speed": 13}, {"at": [-2, -1.4], "speed": 10}],
        "targets": [{"at": [3.5, 9.1]}, {"at": [0.6, 9.4]}, {"at": [-3, 4.8]},
                    {"at": [-3.5, -5.1]}, {"at": [-0.6, -5.4]}, {"at": [4.6, -1.6]}],
        "obstacles": [],
        "gates": [{"at": [0, 2], "size": [9.8, 1.2], "open": 1.5}],
        "solution": "poly -0.5,3.6 -0.5,6.9 4.5,6.9 4.5,2.2 -0.5,2.2 -0.5,3.7 -0.5,2.2 0.5,1.8 0.5,-2.9 -4.5,-2.9 -4.5,1.8 0.5,1.8",
        "budget": 1.03,
        "shift": [-1, 2.5],
    },
    "lategate": {
        "name": "Late Gate", "idea": "Late walkers behind a gate: pen them where the gate lets them out.",
        "walkers": [{"at": [-0.7, 8.6], "speed": 9, "delay": 2.2}, {"at": [0.7, 8.6], "speed": 12, "delay": 2.2},
                    {"at": [0, -4], "speed": 10}, {"at": [-0.8, -5.0], "speed": 11}, {"at": [0.8, -5.0], "speed": 8}],
        "targets": [{"at": [-5, 4]}, {"at": [5, 4.5]}, {"at": [0, 1.5]}, {"at": [-5, -9]}, {"at": [5, -9]}],
        "obstacles": [{"at": [-3.5, 7], "size": [5, 1.2]}, {"at": [3.5, 7], "size": [5, 1.2]}],
        "gates": [{"at": [0, 7], "size": [2, 1.2], "open": 2}],
        "solution": "arc 0 -4.8 2.1 90 450 + line 0 -2.7 -1.7 5.2 + line -1.7 5.2 1.7 5.2",
        "budget": 1.15,
    },
    "twotracks": {
        "breather": True, "name": "Two Tracks", "idea": "Two vases on two tracks: pen the walkers, not the vases.",
        "walkers": [{"at": [-0.7, 0.6], "speed": 9}, {"at": [0.7, 0.6], "speed": 11}, {"at": [0, 1.8], "speed": 10}],
        "targets": [{"at": [-3, 6], "move": [6, 0], "speed": 1.5}, {"at": [3, -4], "move": [-6, 0], "speed": 1.5},
                    {"at": [-5, 11]}, {"at": [5, -9]}],
        "obstacles": [],
        "solution": "arc 0 1 2.2 90 470",
        "budget": 1.1,
        "shift": "auto",
    },
    "longpatrol": {
        "name": "Long Patrol", "idea": "A vase walks up and down the middle: pen its whole track, walkers on both sides.",
        "walkers": [{"at": [-4, -7], "speed": 9}, {"at": [-4.5, 3], "speed": 11}, {"at": [4, 8], "speed": 10},
                    {"at": [4.5, -2], "speed": 8}],
        "targets": [{"at": [0, -5], "move": [0, 10], "speed": 2}],
        "obstacles": [],
        "solution": "poly -1.9,-6.9 1.9,-6.9 1.9,6.9 -1.9,6.9 -1.9,-7.4",
        "budget": 1.1,
    },
    "longisle": {
        "name": "Long Island", "idea": "Two pairs on a long island cut by a creek: pen each pair on the land and cross by the bridge, round the vase between them.",
        "walkers": [{"at": [-0.6, -5.6], "speed": 9}, {"at": [0.6, -5.6], "speed": 12}, {"at": [-3.6, 6.6], "speed": 10},
                    {"at": [-3.0, 7.6], "speed": 11}],
        "targets": [{"at": [0, -1.6]}, {"at": [-4.6, 10.6]}],
        "water": [{"at": [-4.4, 10.6], "size": [3.2, 2]}, {"at": [0, -9.2], "size": [12, 1.6]},
                  {"at": [5.5, -0.2], "size": [1, 15.6]}, {"at": [1.2, 3.5], "size": [9.6, 1]}],
        "obstacles": [],
        "solution": "arc 0 -5.6 1.85 137.4 540 + poly -1.85,-5.6 -5.4,-5.6 -5.4,7.4 -4.608,8.408 + arc -3.3 7.1 1.85 135 537.6",
        "budget": 1.03,
    },
    "crosspatrol": {
        "name": "Patrol Pen", "idea": "The vase patrols across the middle, walkers above and below: pen its track.",
        "walkers": [{"at": [-4.5, -7], "speed": 10}, {"at": [0.5, -8], "speed": 8}, {"at": [4.5, -6.5], "speed": 12},
                    {"at": [-4, 10.5], "speed": 9}, {"at": [1, 11], "speed": 11}],
        "targets": [{"at": [3.5, 1.5], "move": [-7, 0], "speed": 1.8}],
        "obstacles": [],
        "solution": "poly 0,-0.4 5.3,-0.4 5.3,3.4 -5.3,3.4 -5.3,-0.4 0.6,-0.4",
        "budget": 1.1,
    },
}

# The order of play.
ORDER = [1, 2, 3, 4, 5, "island", "nook", 8, "longpatrol", "walking", "crosspatrol", "moat", 9, 10, 11, 12, 13,
         "lategate", "twotracks", 14, 15, 16, "patrol", 20, 17, "pondtail", 18, 19, 21, 22, "longisle", 25, 23, 24,
         26, "gatepens", 27, 28, 29, 30]
STAGES = {i + 1: (OLD if isinstance(k, int) else NEW)[k] for i, k in enumerate(ORDER)}

# Where the chain of placements (place_all) put the layouts that do not stand where they are
# written, kept so that reworking one layout does not move the others: ORDER key -> [dx, dz], in
# place of the layout's own "shift"; drop an entry to let the chain place it again.
PLACED = {'longpatrol': [0.0, 1.0],
          'lategate': [-1.0, 2.5],
          'twotracks': [0.5, 1.0],
          16: [0.0, 1.0],
          20: [0.5, -2.0],
          'pondtail': [0.5, 0.5],
          18: [0.5, 0.0],
          19: [0.0, 0.0],
          21: [0.0, 2.5],
          22: [0.0, 0.5],
          'longisle': [0.0, 0.0],
          25: [0.0, 0.5],
          23: [0.0, 2.5],
          26: [-1.0, 2.5],
          'gatepens': [-1.0, 2.5],
          27: [0.0, 1.0],
          28: [0.0, -0.5],
          29: [0.0, -0.5]}
for _i, _k in enumerate(ORDER):
    if _k in PLACED:
        STAGES[_i + 1]["shift"] = list(PLACED[_k])

def look(name, mesh, material, position=(0, 0, 0), scale=(1, 1, 1), tiling=None):
    components = [
        {"type": "MeshFilter", "Mesh": {"asset": "builtin:" + mesh}},
        {"type": "MeshRenderer", "Material": {"asset": MAT + material}},
    ]
    if tiling:
        # Square texels however the block or board is stretched.
        components.append({"type": "AutoTiling", "repeatAxis": "XZ_RepeatedX", "repeatCount": tiling})
    return {"name": name, "position": list(position), "scale": list(scale), "components": components}


def ground(board):
    w, d = board["size"]
    cx, cz = board["center"]
    return {
        "name": "Ground",
        "tag": "Ground",
        "layer": "Ground",
        "position": [cx, 0, cz],
        "components": [
            {"type": "PlaneCollider", "size": [w, d], "thickness": 1},
            {"type": "NavMeshSource"},
        ],
        "children": [look("Look", "cube", "grass.mat.json", (0, -0.5, 0), (w, 1, d), tiling=w / 2)],
    }


EDGE_THICKNESS = 2
EDGE_HEIGHT = 3


def edges(board):
    """Four walls just outside the ground, on a layer that only walkers meet (see the collision
    matrix in assets/project.json): whatever the wall does to a walker, it stays on the board.
    EdgeKeepers takes them out of the physics world when the next stage's edges come in, so that
    a narrower board's edges do not stand on the next board while both stages are loaded."""
    w, d = board["size"]
    cx, cz = board["center"]
    t, h = EDGE_THICKNESS, EDGE_HEIGHT
    sides = [("Left", (cx - w / 2 - t / 2, cz), (t, d + 2 * t)), ("Right", (cx + w / 2 + t / 2, cz), (t, d + 2 * t)),
             ("Near", (cx, cz - d / 2 - t / 2), (w + 2 * t, t)), ("Far", (cx, cz + d / 2 + t / 2), (w + 2 * t, t))]
    return {
        "name": "BoardEdges",
        "layer": "BoardEdge",
        "components": [{"type": "EdgeKeepers"}],
        "children": [{"name": "Edge" + name, "layer": "BoardEdge", "position": [p[0], 0, p[1]],
                      "components": [{"type": "BoxCollider", "center": [0, h / 2, 0], "size": [size[0], h, size[1]]}]}
                     for name, p, size in sides],
    }


def obstacle(i, o):
    w, d = o["size"]
    h = o.get("height", 1.5)
    return {
        "name": "Block%d" % i,
        "layer": "Ground",
        "position": [o["at"][0], 0, o["at"][1]],
        "components": [
            {"type": "BoxCollider", "center": [0, h / 2, 0], "size": [w, h, d]},
            {"type": "NavMeshSource"},
            # Taller than the block so that its top is cut out too.
            {"type": "NavMeshObstacle", "center": [0, h / 2, 0], "size": [w, h + 1, d]},
        ],
        "children": [look("Look", "cube", "block.mat.json", (0, h / 2, 0), (w, h, d), tiling=max(1, round(w)))],
    }


def walker(i, w):
    return {
        "name": "Walker%d" % i,
        "tag": "Movable",
        "layer": "Walker",
        "position": [w["at"][0], 0, w["at"][1]],
        "components": [
            # Carried by its body only: no gravity and no height change, so that it never rubs
            # on the ground and walks at the speed its agent plans. 116 = rotation and y frozen.
            {"type": "Rigidbody", "mass": 1, "useGravity": False, "constraints": 116},
            {"type": "CapsuleCollider", "center": [0, 1.05, 0], "radius": 0.5, "height": 2},
            {"type": "NavMeshAgent", "speed": w["speed"], "acceleration": 60, "angularSpeed": 720,
             "radius": 0.5, "height": 2},
            {"type": "MoveObject", "Accel": 1, "MinMove": w.get("minMove", 0.1)},
            {"type": "Animator", "BoolParameters": ["Walk"]},
        ] + ([{"type": "StartDelay", "Delay": w["delay"]}] if w.get("delay") else [])
          + ([{"type": "WallAvoider"}] if w.get("around") else []),
        "children": [
            # A walker that sets off late wears its own colour, one that goes around walls its own.
            look("Body", "capsule", "walker_around.mat.json" if w.get("around") else
                 "walker_late.mat.json" if w.get("delay") else "walker.mat.json", (0, 1.05, 0)),
            look("Nose", "cube", "block.mat.json", (0, 1.5, 0.45), (0.3, 0.2, 0.3)),
        ],
    }


def target(i, t):
    name = "Vase%d" % i
    moving = []
    if t.get("move"):
        # A kinematic body and a trigger a little larger than the vase: the wall it meets breaks it.
        moving = [{"type": "Rigidbody", "isKinematic": True, "useGravity": False},
                  {"type": "BoxCollider", "isTrigger": True, "center": [0, 0.8, 0],
                   "size": [TARGET_SIZE + 0.2, 1.4, TARGET_SIZE + 0.2]},
                  {"type": "MovingVase", "Offset": [t["move"][0], 0, t["move"][1]], "Speed": t.get("speed", 1.5)}]
    return {
        "name": name,
        "tag": "Target",
        "layer": "Target",
        "position": [t["at"][0], 0, t["at"][1]],
        "components": moving + [
            {"type": "BoxCollider", "center": [0, 0.75, 0], "size": [TARGET_SIZE, 1.5, TARGET_SIZE]},
            {"type": "BreakableObject",
             "OriginalObject": {"ref": name + "/Look"},
             "RubbleCenter": [0, 0], "RubbleArea": [0.6, 0.6], "RubbleCount": 6,
             "RubbleTemplate": {"template": "Rubble"},
             "SmokeTemplate": {"template": "Smoke"}, "SmokeCount": 1,
             "BangTemplate": {"template": "Bang"}},
        ],
        "children": [look("Look", "cylinder", "target.mat.json", (0, 0.75, 0), (1.2, 0.75, 1.2))],
    }


def track(i, t):
    """The ground strip a moving vase walks along (no collider)."""
    x, z = t["at"]
    dx, dz = t["move"]
    length = math.hypot(dx, dz)
    angle = math.degrees(math.atan2(dx, dz))
    return {"name": "Track%d" % i, "position": [x + dx / 2, 0, z + dz / 2], "rotation": [0, round(angle, 3), 0],
            "children": [look("Look", "cube", "track.mat.json", (0, 0.01, 0), (0.5, 0.02, length + TARGET_SIZE))]}


def water(i, w):
    sx, sz = w["size"]
    return {"name": "Water%d" % i, "position": [w["at"][0], 0, w["at"][1]],
            "components": [{"type": "Water", "Size": [sx, sz]}],
            "children": [look("Look", "cube", "water.mat.json", (0, 0.02, 0), (sx, 0.04, sz))]}


def gate(i, g):
    w, d = g["size"]
    h = 1.5
    return {
        "name": "Gate%d" % i,
        "layer": "Ground",
        "position": [g["at"][0], 0, g["at"][1]],
        "components": [
            {"type": "BoxCollider", "center": [0, h / 2, 0], "size": [w, h, d]},
            {"type": "TimedGate", "OpenAfter": g["open"]},
        ],
        "children": [look("Look", "cube", "gate.mat.json", (0, h / 2, 0), (w, h, d), tiling=max(1, round(w)))],
    }


def fireworks():
    return {
        "name": "StageSceneManager",
        "components": [{"type": "StageSceneManager", "Hanabi": {"ref": "StageSceneManager/Hanabi"}}],
        "children": [{
            "name": "Hanabi",
            "active": False,
            "position": [0, 6, 6],
            "components": [{
                "type": "ParticleSystem", "duration": 1.5, "looping": True, "playOnAwake": True,
                "startLifetime": 1.6, "startSpeed": 9, "startSize": 0.35,
                "startColor": [1, 0.85, 0.2, 1], "endColor": [1, 0.2, 0.4, 0],
                "gravityModifier": 0.4, "rateOverTime": 0, "shapeAngle": 80, "shapeRadius": 0.5,
                "bursts": [{"time": 0, "count": 60}, {"time": 0.75, "count": 60}], "maxParticles": 400,
            }],
        }],
    }


def solution_points(s):
    dx, dz = s.get("shift", (0, 0))
    cx = s.get("board", BOARD)["center"][0]
    flip = (lambda x: 2 * cx - x) if s.get("mirror") else (lambda x: x)
    return [(round(flip(x) + dx, 3), round(z + dz, 3)) for x, z in stroke.points(s["solution"].split())]


TARGET_SIZE = 1.2  # a vase's footprint (its BoxCollider), x and z


def place(s):
    """A layout moved by its "shift" (x, z): walkers, targets and blocks (the solution moves in
    solution_points). Lets a layout move clear of its neighbours without rewriting it. Then every
    target is kept wholly on its board: one whose footprint would hang over an edge is moved in
    to stand at the edge (a vase half off the ground looks wrong, and the layout check refuses it)."""
    if s.get("mirror"):
        # Mirrored left for right about the board's middle.
        cx = s.get("board", BOARD)["center"][0]
        for key in ("walkers", "targets", "obstacles", "water", "gates"):
            for o in s.get(key, []):
                o["at"] = [round(2 * cx - o["at"][0], 3), o["at"][1]]
                if o.get("move"):
                    o["move"] = [-o["move"][0], o["move"][1]]
    dx, dz = s.get("shift", (0, 0))
    if dx or dz:
        for key in ("walkers", "targets", "obstacles", "water", "gates"):
            for o in s.get(key, []):
                o["at"] = [round(o["at"][0] + dx, 3), round(o["at"][1] + dz, 3)]
    board = s.get("board", BOARD)
    w, d = board["size"]
    cx, cz = board["center"]
    mx, mz = w / 2 - TARGET_SIZE / 2, d / 2 - TARGET_SIZE / 2
    for t in s["targets"]:
        x, z = t["at"]
        t["at"] = [round(min(max(x, cx - mx), cx + mx), 3), round(min(max(z, cz - mz), cz + mz), 3)]


def path_length(pts):
    return sum(math.dist(a, b) for a, b in zip(pts, pts[1:]))


def budget_of(s):
    """The stage's wall budget in world units: its factor times the solution's length."""
    if not s.get("budget"):
        return None
    return round(path_length(solution_points(s)) * s["budget"], 1)


def stage(n, s):
    if n >= AROUND_FROM:
        for w in s["walkers"]:
            w.setdefault("around", not w.get("plain"))
    board = s.get("board", BOARD)
    objects = [ground(board), edges(board)]
    objects += [water(i + 1, w) for i, w in enumerate(s.get("water", []))]
    objects += [obstacle(i + 1, o) for i, o in enumerate(s["obstacles"])]
    objects += [gate(i + 1, g) for i, g in enumerate(s.get("gates", []))]
    objects += [walker(i + 1, w) for i, w in enumerate(s["walkers"])]
    objects += [track(i + 1, t) for i, t in enumerate(s["targets"]) if t.get("move")]
    objects += [target(i + 1, t) for i, t in enumerate(s["targets"])]
    objects.append(fireworks())
    clock = s.get("clock", CLOCK)
    if clock:
        objects.append({"name": "SurvivalClock", "components": [{"type": "SurvivalClock", "Seconds": clock}]})
    budget = budget_of(s)
    if budget:
        objects.append({"name": "WallBudget", "components": [{"type": "WallBudget", "MaxLength": budget}]})
    return {"objects": objects}


def _segment_distance(p, a, b):
    dx, dz = b[0] - a[0], b[1] - a[1]
    length = dx * dx + dz * dz
    t = 0 if length == 0 else max(0, min(1, ((p[0] - a[0]) * dx + (p[1] - a[1]) * dz) / length))
    return ((p[0] - a[0] - t * dx) ** 2 + (p[1] - a[1] - t * dz) ** 2) ** 0.5


def _box_distance(p, center, size):
    dx = max(abs(p[0] - center[0]) - size[0] / 2, 0)
    dz = max(abs(p[1] - center[1]) - size[1] / 2, 0)
    return (dx * dx + dz * dz) ** 0.5


def snapshot(s):
    """What of a placed layout the transition rule looks at."""
    return {"walkers": [tuple(w["at"]) for w in s["walkers"]],
            "targets": [(tuple(t["at"]), tuple(t["move"]) if t.get("move") else None) for t in s["targets"]],
            "blocks": [(tuple(o["at"]), tuple(o["size"])) for o in s["obstacles"] + s.get("gates", [])],
            "wall": solution_points(s)}


def clashes_between(prev, cur, n):
    """The walker starts of `cur` (stage n, a snapshot) that touch the previous stage's targets,
    blocks or solution wall, or the stage's own solution wall."""
    checks = []
    for m, snap in ((n - 1, prev), (n, cur)):
        if snap:
            pts = snap["wall"]
            checks.append(("stage%d wall" % m, lambda p, pts=pts: min(
                _segment_distance(p, a, b) for a, b in zip(pts, pts[1:])) - 0.5))
    if prev:
        for at, move in prev["targets"]:
            if move:
                # Anywhere along its track when the stage ends.
                a, b = at, (at[0] + move[0], at[1] + move[1])
                checks.append(("stage%d moving target" % (n - 1),
                               lambda p, a=a, b=b: _segment_distance(p, a, b) - TARGET_SIZE / 2 * 1.42))
                continue
            checks.append(("stage%d target" % (n - 1),
                           lambda p, at=at: _box_distance(p, at, (TARGET_SIZE, TARGET_SIZE))))
        for at, size in prev["blocks"]:
            checks.append(("stage%d block" % (n - 1), lambda p, at=at, size=size: _box_distance(p, at, size)))
    return [(list(w), what) for w in cur["walkers"] for what, dist in checks
            if dist(w) - 0.5 < 0.1]  # walker radius 0.5


def transition_clashes(n, s):
    """While the next stage (or a restart's copy) loads, the old stage and its wall are still in
    the physics world: a new walker that starts inside one of them is shoved, or breaks an old
    target. The walker starts of stage n that touch the previous stage's targets, blocks or
    solution wall, or the stage's own solution wall."""
    return clashes_between(snapshot(STAGES[n - 1]) if n - 1 in STAGES else None, snapshot(s), n)


def check_transitions():
    ok = True
    for n, s in sorted(STAGES.items()):
        for at, what in transition_clashes(n, s):
            sys.stderr.write("stage%d: walker at %s starts against the %s\n" % (n, at, what))
            ok = False
    return ok


def write_build_list():
    path = os.path.join(ROOT, "assets", "project.json")
    with open(path) as f:
        text = f.read()
    project = json.loads(text)
    scenes = ["MainScene"] + ["stage%d" % n for n in sorted(STAGES)]
    if project["scenes"] != scenes:
        start = text.index('"scenes"')
        end = text.index("]", start) + 1
        text = text[:start] + '"scenes": ' + json.dumps(scenes) + text[end:]
    put(path, text)


def design_notes():
    """Warnings about layouts that simple strokes tend to win (the rating run is the proof):
    a walker whose nearest target is nearly tied with another (a shove can switch it), and,
    from stage 8 on, walkers whose targets all lie within a half-plane seen from the walkers'
    middle (one straight line can then cross every walker's way)."""
    for n, s in sorted(STAGES.items()):
        ways = []
        cx = sum(w["at"][0] for w in s["walkers"]) / len(s["walkers"])
        cz = sum(w["at"][1] for w in s["walkers"]) / len(s["walkers"])
        for w in s["walkers"]:
            d = sorted((math.dist(w["at"], t["at"]), i) for i, t in enumerate(s["targets"]))
            if len(d) > 1 and d[1][0] - d[0][0] < 1:
                note("stage%d: walker at %s is nearly as near to target %d as to %d (%.2f, %.2f)"
                      % (n, w["at"], d[1][1] + 1, d[0][1] + 1, d[1][0], d[0][0]))
            t = s["targets"][d[0][1]]["at"]
            ways.append(math.atan2(t[1] - cz, t[0] - cx))
        ways.sort()
        gaps = [b - a for a, b in zip(ways, ways[1:])] + [ways[0] + 2 * math.pi - ways[-1]]
        if n >= 8 and max(gaps) >= math.pi - 0.2:
            note("stage%d: the walkers' targets lie within a half-plane (largest gap %.0f deg)"
                  % (n, math.degrees(max(gaps))))


def _configure(s, base, shift, mirror):
    s["shift"], s["mirror"] = list(shift), mirror
    for k in base:
        s[k] = [dict(o) for o in base[k]]
    place(s)


def _fits(s, base):
    """Whether the placed layout stays on its board and keeps its targets off the edges."""
    board = s.get("board", BOARD)
    w, d = board["size"]
    cx, cz = board["center"]
    dx, dz = s["shift"]
    flip = (lambda x: 2 * cx - x) if s.get("mirror") else (lambda x: x)
    mx, mz = w / 2 - TARGET_SIZE / 2, d / 2 - TARGET_SIZE / 2

    def clamped(x, z):
        return min(max(x, cx - mx), cx + mx), min(max(z, cz - mz), cz + mz)

    kept = True
    for t, b in zip(s["targets"], base["targets"]):
        bx, bz = clamped(*b["at"])  # where it stands unmoved
        kept = kept and math.dist(t["at"], (flip(bx) + dx, bz + dz)) < 0.6
    pts = solution_points(s) + [tuple(o["at"]) for k in base for o in s[k]]
    return kept and all(abs(x - cx) <= w / 2 - 0.3 and abs(z - cz) <= d / 2 - 0.3 for x, z in pts)


def _placements(s, base):
    """A layout's placements, its own first: for a layout marked "shift": "auto" (or one whose own
    placement clashes), every move of half units up to 4.5 each way, and each mirrored left for
    right, the smallest first ("slide" keeps the moves to one axis, "nomirror" forbids mirroring)."""
    own = s.get("shift") if isinstance(s.get("shift"), list) else [0, 0]
    out = [(tuple(own), False)]
    xs = range(-9, 10) if s.get("slide", "x") == "x" else [0]
    zs = range(-9, 10) if s.get("slide", "z") == "z" else [0]
    mirrors = [False, True] if not s.get("nomirror") else [False]
    moves = sorted(((dx / 2, dz / 2, m) for dx in xs for dz in zs for m in mirrors),
                   key=lambda m: (abs(m[0]) + abs(m[1]) + 1.5 * m[2], abs(m[0])))
    for dx, dz, m in moves:
        if (dx, dz) == tuple(own) and not m:
            continue
        _configure(s, base, (dx, dz), m)
        if _fits(s, base):
            out.append(((dx, dz), m))
    return out


def place_all(keep=200):
    """Places every layout so that each is clear of the stage before it, at the least cost over
    the whole order (a move costs its length, a mirror 1.5, a layout's own placement nothing):
    each layout's `keep` cheapest placements, the best chain through them found stage by stage."""
    keys = sorted(STAGES)
    bases = {n: {k: [dict(o) for o in STAGES[n].get(k, [])] for k in ("walkers", "targets", "obstacles", "water", "gates")}
             for n in keys}
    options = {}
    for n in keys:
        s = STAGES[n]
        cands = _placements(s, bases[n])[:keep] if s.get("shift") != "fixed" else [((0, 0), False)]
        own = cands[0][0]
        opts = []
        for shift, mirror in cands:
            _configure(s, bases[n], shift, mirror)
            snap = snapshot(s)
            cost = 0 if (shift, mirror) == (own, False) else abs(shift[0]) + abs(shift[1]) + 1.5 * mirror
            opts.append((cost, shift, mirror, snap))
        options[n] = opts
    # best[n][j]: the least cost of a chain up to stage n ending in its placement j; a clash costs
    # far more than any move, so a chain with fewer clashes always wins.
    best, back = {}, {}
    for i, n in enumerate(keys):
        best[n], back[n] = [], []
        for cost, shift, mirror, snap in options[n]:
            if i == 0:
                best[n].append(cost + 100 * len(clashes_between(None, snap, n)))
                back[n].append(None)
                continue
            prev = keys[i - 1]
            b, arg = math.inf, None
            for j, (pc, _, _, psnap) in enumerate(options[prev]):
                if best[prev][j] + cost >= b:
                    continue
                c = best[prev][j] + cost + 100 * len(clashes_between(psnap, snap, n))
                if c < b:
                    b, arg = c, j
            best[n].append(b)
            back[n].append(arg)
    j = min(range(len(best[keys[-1]])), key=lambda k: best[keys[-1]][k])
    for i in range(len(keys) - 1, -1, -1):
        n = keys[i]
        cost, shift, mirror, _ = options[n][j]
        _configure(STAGES[n], bases[n], shift, mirror)
        if cost:
            note("stage%d: placed at %s%s" % (n, list(shift), ", mirrored" if mirror else ""))
        j = back[n][j]


NOTES = False  # --notes: print the placement and design notes
CHECK = False  # --check: write nothing, list what is out of date
CHANGED = []


def note(line):
    if NOTES:
        print(line)


def put(path, text):
    """Writes text to path unless the file already holds it; remembers what changed."""
    try:
        with open(path) as f:
            if f.read() == text:
                return
    except FileNotFoundError:
        pass
    CHANGED.append(os.path.relpath(path, ROOT))
    if not CHECK:
        with open(path, "w") as f:
            f.write(text)


# Fields of an info file that the rating writes (wallbreak --rate --write-shortest) or a person
# sets: kept when the generator writes the file again.
KEPT_INFO = ("shortestWin", "starMargin", "starBudgetShare")


def info_text(n, s):
    assert len(s["name"]) <= 18, s["name"]
    info = {"name": s["name"], "idea": s["idea"]}
    if s.get("breather"):
        info["breather"] = True
    try:
        with open(os.path.join(SCENES, "stage%d.info.json" % n)) as f:
            old = json.load(f)
        for k in KEPT_INFO:
            if k in old:
                info[k] = old[k]
    except (FileNotFoundError, ValueError):
        pass
    return json.dumps(info) + "\n"


def arguments():
    parser = argparse.ArgumentParser(
        prog="tools/make_stages.py",
        description="Writes assets/scenes/stageN.json, stageN.solution.json and stageN.info.json from the "
                    "layouts in this file, and the build list of assets/project.json. Writes only the files "
                    "that change.")
    parser.add_argument("stages", nargs="*", type=int, metavar="N", help="only these stages (default: all)")
    parser.add_argument("--check", action="store_true",
                        help="write nothing; list the files that are out of date and exit 1 if there are any")
    parser.add_argument("--notes", action="store_true",
                        help="also print the placement and design notes (layouts simple strokes tend to win)")
    args = parser.parse_args()
    unknown = sorted(set(args.stages) - set(STAGES))
    if unknown:
        parser.error("no stage %s here (stages %d to %d)" % (", ".join(map(str, unknown)), min(STAGES), max(STAGES)))
    return args


def main():
    global NOTES, CHECK
    args = arguments()
    NOTES, CHECK = args.notes, args.check
    place_all()
    only = set(args.stages)
    for n, s in sorted(STAGES.items()):
        if only and n not in only:
            continue
        put(os.path.join(SCENES, "stage%d.json" % n), json.dumps(stage(n, s), indent=1) + "\n")
        pts = solution_points(s)
        # Every point reaches the wall: none closer to the one before than the wall's MinInterval.
        assert all(math.dist(a, b) >= 1 for a, b in zip(pts, pts[1:])), "stage%d: solution points closer than 1" % n
        put(os.path.join(SCENES, "stage%d.solution.json" % n), stroke.solution_text(pts))
        put(os.path.join(SCENES, "stage%d.info.json" % n), info_text(n, s))
    write_build_list()
    if NOTES:
        design_notes()
    for path in CHANGED:
        print(("out of date: " if CHECK else "wrote ") + path)
    if not CHANGED:
        print("every file is up to date")
    ok = check_transitions()
    if not ok or (CHECK and CHANGED):
        sys.exit(1)


if __name__ == "__main__":
    main()
