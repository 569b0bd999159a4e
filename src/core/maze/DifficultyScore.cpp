// SPDX-License-Identifier: MIT
#include "maze/DifficultyScore.h"

#include "maze/cells/CellGrids.h"
#include "maze/cells/CellScore.h"

#include <algorithm>

namespace tessarin {

// Sets score bands from a fixed sample of mazes and scores a finished block maze. EasyBand and
// HardBand each read one cut-off from CalibratedScore, and MediumBand takes what lies between
// them. ScoreBlockMaze turns the block grid into a cell maze to measure its false branches.
std::int64_t CalibratedScore(const MazeScorer& scorer, MethodChoice method, int permille) {
    std::vector<std::int64_t> scores;
    scores.reserve(CalibrationMazes);
    for (int i = 0; i < CalibrationMazes; ++i)
        scores.push_back(scorer(method, CalibrationSeed + static_cast<std::uint64_t>(i)));
    std::sort(scores.begin(), scores.end());
    // The index rounds down: 100 permille gives 9900 / 1000 = 9, the tenth lowest score, and 950
    // gives index 94. A permille of 0 to 1000 stays inside the sample.
    return scores[static_cast<std::size_t>(permille * (CalibrationMazes - 1) / 1000)];
}

ScoreBand EasyBand(const MazeScorer& scorer, MethodChoice easy) {
    return {0, CalibratedScore(scorer, easy, EasyPermille)};
}

ScoreBand MediumBand(const MazeScorer& scorer, MethodChoice easy, MethodChoice hard) {
    // Samples both methods afresh. If the hard cut-off is not at least 2 above the easy one,
    // Lowest exceeds Highest and the band contains nothing.
    return {EasyBand(scorer, easy).Highest + 1, HardBand(scorer, hard).Lowest - 1};
}

ScoreBand HardBand(const MazeScorer& scorer, MethodChoice hard) {
    return {CalibratedScore(scorer, hard, HardPermille), std::numeric_limits<std::int64_t>::max()};
}

std::int64_t ScoreBlockMaze(MazeGrid grid, const std::vector<MazeCell>& solution, const MazeFigures& figures,
                            std::int32_t& depth) {
    const SquareCells cells({(grid.MazeWidth - 1) / 2, (grid.MazeHeight - 1) / 2});
    CellMaze maze(cells);
    ReadBlockGrid(grid, maze);
    // The rooms of the block solution, in order: every second cell from the first room on.
    std::vector<std::int32_t> rooms;
    rooms.reserve(solution.size() / 2 + 1);
    for (const MazeCell cell : solution)
        if (cell.X % 2 == 1 && cell.Y % 2 == 1)
            rooms.push_back((cell.Y / 2) * cells.Rooms().Across + cell.X / 2);
    depth = FalseBranchDepth(maze, rooms);
    return ScoreMaze(figures, depth);
}

} // namespace tessarin
