// SPDX-License-Identifier: MIT
// The methods that make a maze on any grid of cells: written once against the grid's neighbour
// lists, one small unit each, drawing only from the random source they are given (and integer
// arithmetic), so one seed, grid and method make one maze everywhere. The other methods work on
// the square block grid's rows and columns alone.
#pragma once

#include "maze/Random.h"
#include "maze/cells/CellMaze.h"
#include "maze/methods/MazeMethod.h"

#include <array>
#include <string>

namespace tessarin {

// Opens passages in a maze with every side closed until it is a perfect maze over all the cells.
using CellMaker = void (*)(CellMaze& maze, RandomSource& random);

void CarveBacktracker(CellMaze& maze, RandomSource& random);
void CarvePrim(CellMaze& maze, RandomSource& random);
void CarveKruskal(CellMaze& maze, RandomSource& random);
void CarveWilson(CellMaze& maze, RandomSource& random);
void CarveAldousBroder(CellMaze& maze, RandomSource& random);
void CarveHuntAndKill(CellMaze& maze, RandomSource& random);
void CarveGrowingTree(CellMaze& maze, RandomSource& random);
// The growing tree taking the newest cell `share` per cent of the time (0 to 100; 50 is
// CarveGrowingTree).
void CarveGrowingTreeShare(CellMaze& maze, RandomSource& random, int share);

struct CellMethodRow {
    MazeMethod Method;
    CellMaker Make;
};

inline constexpr std::array<CellMethodRow, 7> CellMethods{{
    {MazeMethod::Backtracker, CarveBacktracker},
    {MazeMethod::Prim, CarvePrim},
    {MazeMethod::Kruskal, CarveKruskal},
    {MazeMethod::Wilson, CarveWilson},
    {MazeMethod::AldousBroder, CarveAldousBroder},
    {MazeMethod::HuntAndKill, CarveHuntAndKill},
    {MazeMethod::GrowingTree, CarveGrowingTree},
}};

// The row of a method that works on every grid, or nullptr.
const CellMethodRow* CellMethodFor(MazeMethod method);

// "backtracker, prim, ...": the names of the methods that work on every grid, for messages.
std::string CellMethodNames();

// Makes a new maze: every side closed, the method's passages, then the entrance and the exit.
// Precondition: CellMethodFor(method).
void MakeCellMaze(MazeMethod method, CellMaze& maze, RandomSource& random);

} // namespace tessarin
