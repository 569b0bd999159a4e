#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# Reads a maze's JSON description as another program would: valid against doc/maze.schema.json
# (Debian's python3-jsonschema), every passage open from both sides, every shared side the same two
# corners walked the other way, the solution a way through open sides from the entrance to the exit.
# Usage: MazeJsonCheck.py SCHEMA MAZE.json; prints what is wrong and exits 1, or exits 0.
import json
import sys

import jsonschema

schema = json.load(open(sys.argv[1]))
maze = json.load(open(sys.argv[2]))
jsonschema.Draft202012Validator(schema).validate(maze)

cells = maze["cells"]
faults = []


def corner(cell, i):
    corners = cell["corners"]
    return corners[i % len(corners)]


def near(a, b):
    return abs(a[0] - b[0]) <= 0.002 and abs(a[1] - b[1]) <= 0.002


for cell in cells:
    if not len(cell["corners"]) == len(cell["neighbours"]) == len(cell["open"]):
        faults.append("cell %d: sides and corners differ in number" % cell["id"])
        continue
    for i, other in enumerate(cell["neighbours"]):
        if other is None:
            continue
        back = [j for j, n in enumerate(cells[other]["neighbours"]) if n == cell["id"]]
        if len(back) != 1:
            faults.append("cell %d side %d: neighbour %d does not name it once" % (cell["id"], i, other))
            continue
        j = back[0]
        if cells[other]["open"][j] != cell["open"][i]:
            faults.append("cell %d side %d: open on one side only" % (cell["id"], i))
        if not (near(corner(cell, i), corner(cells[other], j + 1)) and near(corner(cell, i + 1), corner(cells[other], j))):
            faults.append("cell %d side %d: not the corners of neighbour %d's side" % (cell["id"], i, other))

solution = maze["solution"]
if solution[0] != maze["entrance"]["cell"] or solution[-1] != maze["exit"]["cell"]:
    faults.append("the solution does not run from the entrance to the exit")
for a, b in zip(solution, solution[1:]):
    sides = [i for i, n in enumerate(cells[a]["neighbours"]) if n == b]
    if not sides or not cells[a]["open"][sides[0]]:
        faults.append("the solution steps from %d to %d through a wall" % (a, b))
for end in (maze["entrance"], maze["exit"]):
    if end["side"] is not None and (cells[end["cell"]]["neighbours"][end["side"]] is not None or not cells[end["cell"]]["open"][end["side"]]):
        faults.append("an opening is not an open side of the outline")
for fault in faults[:20]:
    print(fault)
sys.exit(1 if faults else 0)
