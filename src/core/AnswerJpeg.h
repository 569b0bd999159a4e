// The answer key's JPEG: the maze's picture with its solution marked (DrawSolution), byte for byte
// as EncodeJpeg makes it at MazeJpegQuality, at a small part of EncodeJpeg's cost.
//
// An answer key is made of few kinds of 8 x 8 blocks: each luma block of the grid holds the lower
// half of one cell and the upper half of the one below it, each wall, open or on the path, and
// only the blocks under the labels differ from place to place. The encoder has libjpeg encode each
// kind of block once, reads back its coefficients, and then writes an answer key's entropy-coded
// data from the grid and the path alone, as libjpeg's baseline Huffman coder would write it. Every
// pixel is grey, so both chroma planes are flat (all coefficients zero).
//
// When the encoder is made it encodes one answer key both ways; if the bytes differ (a libjpeg
// that codes differently), every Encode takes the plain way: DrawSolution, then EncodeJpeg.
#pragma once

#include "LabelFont.h"
#include "MazeGrid.h"
#include "MazeSolution.h"
#include "Raster.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace tessarin {

class AnswerEncoder {
public:
    // Fail: tests only; the self-check sees a changed byte, as if libjpeg coded differently, so
    // the encoder takes the plain way.
    enum class SelfCheck { Run, Fail };

    // Prepares answer keys of mazes of this preset, with labels drawn in `font` (the same font the
    // mazes are drawn with). Costs about two EncodeJpeg's of the preset's size, once.
    // May throw EJPEG / std::bad_alloc.
    AnswerEncoder(const SizePreset& preset, const LabelFont& font, SelfCheck selfCheck = SelfCheck::Run);
    AnswerEncoder(AnswerEncoder&&) noexcept;
    AnswerEncoder& operator=(AnswerEncoder&&) noexcept;
    ~AnswerEncoder();

    // The JPEG of the answer key: exactly EncodeJpeg(picture after DrawSolution(picture, path),
    // MazeJpegQuality). Precondition: `picture` holds the maze as DrawMaze drew it for `grid`.
    // The fast way reads only grid and path and leaves `picture` as it is. What it cannot take (a
    // grid of another size than the preset's, a path cell outside the grid) goes the plain way,
    // which marks `picture` and encodes it, as does every call when Fast() is false; afterwards
    // `picture` holds the answer key. An empty path is the maze itself. Safe to call from several
    // threads at once on one encoder, each with its own picture. May throw EJPEG / std::bad_alloc.
    std::vector<std::uint8_t> Encode(const MazeGrid& grid, const std::vector<MazeCell>& path,
                                     Raster& picture) const;

    // Whether the fast way passed its self-check.
    bool Fast() const { return FTables != nullptr; }

private:
    struct Tables;
    std::unique_ptr<const Tables> FTables; // null: every answer key the plain way
};

} // namespace tessarin
