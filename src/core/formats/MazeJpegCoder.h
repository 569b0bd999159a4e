// SPDX-License-Identifier: MIT
// The JPEG of a maze, byte for byte as EncodeJpeg makes it at MazeJpegQuality, or of its answer
// key (the maze with its solution marked, DrawSolution) as EncodeGreyJpeg makes it, at a small part
// of their cost.
//
// A maze picture is made of few kinds of 8 x 8 block: each luma block of the grid holds the lower
// half of one cell and the upper half of the one below it, each wall, open or on the path, and
// only the blocks under the labels differ from place to place. The coder learns each kind's
// coefficients once, and then writes a picture's entropy-coded data from the grid and the path
// alone, as libjpeg's baseline Huffman coder would write it (JpegStream). A maze's blocks have
// the coefficients libjpeg gives them (encoded once and read back), so a maze is libjpeg's bytes;
// a key's blocks, all of them, those of libjpeg's C rule (FloatDct), so a key has the same bytes
// on every machine. Every pixel is grey, so both chroma planes are flat (all coefficients zero).
//
// When the coder is made it checks itself (for a shape larger than the presets, on a maze of the
// smallest preset's shape, whose blocks are the same): a picture of the blocks of mazes and a maze
// of the shape written the fast way must be EncodeJpeg's bytes, a picture of all the blocks
// EncodeGreyJpeg's, and every block of the maze's answer key, drawn the plain way, the block the
// fast way puts there. If not (a libjpeg that codes differently), every Encode takes the plain
// way: the picture drawn, then EncodeJpeg for a maze, EncodeGreyJpeg for a key.
#pragma once

#include "files/ByteSink.h"
#include "maze/MazeGrid.h"
#include "maze/MazeSolution.h"
#include "picture/LabelFont.h"
#include "picture/Raster.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace tessarin {

class MazeJpegCoder {
public:
    // Fail: tests only; the self-check sees a changed byte, as if libjpeg coded differently, so
    // the coder takes the plain way.
    enum class SelfCheck { Run, Fail };

    // Prepares the pictures of grids of this shape with labels drawn in `font` (the font the
    // pictures are drawn with), which must outlive the coder. Costs a few EncodeJpeg's of the
    // shape's picture, once (of a 512 x 512 picture for shapes larger than the presets). A shape the fast way
    // cannot take (W or H even or below 5) leaves the coder on the plain way. May throw EJPEG /
    // std::bad_alloc.
    MazeJpegCoder(MazeShape shape, const LabelFont& font, SelfCheck selfCheck = SelfCheck::Run);
    MazeJpegCoder(const SizePreset& preset, const LabelFont& font, SelfCheck selfCheck = SelfCheck::Run)
        : MazeJpegCoder(preset.Shape(), font, selfCheck) {}
    MazeJpegCoder(MazeJpegCoder&&) noexcept;
    MazeJpegCoder& operator=(MazeJpegCoder&&) noexcept;
    ~MazeJpegCoder();

    // The JPEG of the grid's picture with `path` marked: exactly EncodeGreyJpeg(picture after
    // DrawSolution(picture, path), MazeJpegQuality); an empty path gives the maze itself, exactly
    // EncodeJpeg(picture, MazeJpegQuality).
    // Precondition: `picture` holds the maze as DrawMaze drew it for `grid` in Font(). The fast way
    // reads only grid and path and leaves `picture` as it is. What it cannot take (a grid of
    // another shape, a path cell outside the grid) goes the plain way, which marks `picture` and
    // encodes it, as does every call when Fast() is false; afterwards `picture` holds the answer
    // key. Safe to call from several threads at once on one coder, each with its own picture.
    // May throw EJPEG / std::bad_alloc.
    std::vector<std::uint8_t> Encode(ConstMazeGrid grid, const std::vector<MazeCell>& path,
                                     Raster& picture) const;

    // The same without a picture: the plain way draws one of its own (SetImageSize, DrawMaze in
    // Font(), DrawSolution) and encodes it.
    std::vector<std::uint8_t> Encode(ConstMazeGrid grid, const std::vector<MazeCell>& path) const;

    // The same into `sink`, a part at a time: the fast way writes the stream as it goes, the plain
    // way draws the picture a band at a time (MazeBands) for EncodeJpeg or EncodeGreyJpeg. The grid
    // and path must be valid as for the plain way, whose picture they draw. Passes on what the sink
    // raises.
    void Encode(ConstMazeGrid grid, const std::vector<MazeCell>& path, ByteSink& sink) const;

    // About how many pixels libjpeg codes to make a coder for `shape`: a picture costs less the
    // coder's way once the pictures to code hold more pixels than this. Shapes larger than the
    // presets' learn on the smallest preset's shape and use the result at their own size, so this
    // stays small however large their pictures.
    static std::uint64_t SetupPixels(MazeShape shape);

    // Whether the fast way passed its self-check.
    bool Fast() const { return FTables != nullptr; }
    MazeShape Shape() const { return FShape; }
    const LabelFont& Font() const { return *FFont; }

private:
    struct Tables;
    // The tables of a shape FastShape takes, learnt from pictures of the shape drawn and coded the
    // plain way; null when the self-check fails.
    static std::unique_ptr<Tables> Learn(MazeShape shape, const LabelFont& font, SelfCheck selfCheck);
    MazeShape FShape;
    const LabelFont* FFont;
    std::unique_ptr<const Tables> FTables; // null: every picture the plain way
};

} // namespace tessarin
