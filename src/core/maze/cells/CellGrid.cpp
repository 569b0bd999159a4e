// SPDX-License-Identifier: MIT
#include "maze/cells/CellGrid.h"

#include "maze/cells/CellGrids.h"

#include <algorithm>
#include <charconv>

namespace tessarin {

// Turns a grid kind and a size, given as text or as a picture's side in pixels, into room counts
// and then into the grid object itself. ParseGridRooms lets through just what AreGridRooms
// accepts, which is also what MakeCellGrid requires. RoomsForSide works back from pixel sizes, and
// lengths with a factor of sqrt 3 go through CeilRoot3 so that they come out as exact integers.
// Polar grids take their own branch in these steps, with a single count of rings and Down held at
// 1.
const GridKindRow* GridKindNamed(std::string_view name) {
    const auto* row = std::find_if(GridKinds.begin(), GridKinds.end(),
                                   [name](const GridKindRow& kind) { return kind.Name == name; });
    return row == GridKinds.end() ? nullptr : row;
}

bool AreGridRooms(GridKind kind, GridRooms rooms) {
    if (kind == GridKind::Polar)
        return rooms.Across >= FewestRooms && rooms.Across <= MostRings && rooms.Down == 1;
    const auto fits = [](std::int32_t count) { return count >= FewestRooms && count <= MostRooms; };
    return fits(rooms.Across) && fits(rooms.Down);
}

std::optional<GridRooms> ParseGridRooms(GridKind kind, std::string_view text) {
    const auto number = [](std::string_view digits, std::int32_t& value) {
        const char* const end = digits.data() + digits.size();
        const auto [stop, error] = std::from_chars(digits.data(), end, value);
        // The empty check stands first because front() needs a character. "20x10x5" fails on stop,
        // which halts at the second x, while a number too large for 32 bits reads to the end and
        // is caught by error alone.
        return !digits.empty() && digits.front() != '-' && digits.front() != '+' && stop == end &&
               error == std::errc{};
    };
    // Down starts at 1 because polar text never sets it, and AreGridRooms insists on 1 there.
    GridRooms rooms{0, 1};
    if (kind == GridKind::Polar) {
        if (!number(text, rooms.Across))
            return std::nullopt;
    } else {
        const std::string_view::size_type x = text.find('x');
        if (x == std::string_view::npos || !number(text.substr(0, x), rooms.Across) ||
            !number(text.substr(x + 1), rooms.Down))
            return std::nullopt;
    }
    if (!AreGridRooms(kind, rooms))
        return std::nullopt;
    return rooms;
}

namespace {

// The least n >= 0 with 3 n^2 >= a^2 (n >= a / sqrt 3; divide) or n^2 >= 3 a^2 (n >= a sqrt 3):
// a first guess in doubles, settled in integers.
std::int64_t CeilRoot3(std::int64_t a, bool divide) {
    const auto enough = [a, divide](std::int64_t n) {
        return divide ? 3 * n * n >= a * a : n * n >= 3 * a * a;
    };
    // The cast drops the fraction, so the first loop climbs to a value that is enough and the
    // second steps back to the least such. Dividing a = 56 guesses 32; 3 * 32 * 32 = 3072 is below
    // 56 * 56 = 3136, so the result is 33.
    auto n = static_cast<std::int64_t>(divide ? static_cast<double>(a) / 1.7320508075688772
                                              : static_cast<double>(a) * 1.7320508075688772);
    while (!enough(n))
        ++n;
    while (n > 0 && enough(n - 1))
        --n;
    return n;
}

} // namespace

std::int32_t HexPictureHeight(std::int32_t down) {
    return 32 + static_cast<std::int32_t>(CeilRoot3(8 * (3 * static_cast<std::int64_t>(down) + 1), true));
}
std::int32_t TrianglePictureWidth(std::int32_t across) {
    return 8 + static_cast<std::int32_t>(CeilRoot3(8 * (static_cast<std::int64_t>(across) + 1), false));
}

GridRooms RoomsForSide(GridKind kind, std::int32_t side) {
    const auto clamp = [](std::int32_t count, std::int32_t most) {
        return std::clamp(count, FewestRooms, most);
    };
    switch (kind) {
    case GridKind::Square:
        return {clamp((side - 16) / 16, MostRooms), clamp((side - 32) / 16, MostRooms)};
    case GridKind::Hex: {
        // Heights are rounded up, so counts are tried against the real formula: at side 256, 15
        // rows take 245 pixels and 16 would take 259, giving 15.
        std::int32_t down = FewestRooms;
        while (down < MostRooms && HexPictureHeight(down + 1) <= side)
            ++down;
        return {clamp((side - 16) / 16, MostRooms), down};
    }
    case GridKind::Triangle: {
        std::int32_t across = FewestRooms;
        while (across < MostRooms && TrianglePictureWidth(across + 1) <= side)
            ++across;
        return {across, clamp((side - 32) / 24, MostRooms)};
    }
    case GridKind::Polar:
        break;
    }
    // A ring adds 16 pixels on both sides of the centre, so side 256 gives (256 - 32) / 32 = 7
    // rings.
    return {clamp((side - 32) / 32, MostRings), 1};
}

int CellGrid::SideTowards(std::int32_t cell, std::int32_t neighbour) const {
    std::array<std::int32_t, MostSides> neighbours{};
    const int count = Neighbours(cell, neighbours);
    for (int side = 0; side < count; ++side)
        if (neighbours[static_cast<std::size_t>(side)] == neighbour)
            return side;
    return -1;
}

std::unique_ptr<CellGrid> MakeCellGrid(GridKind kind, GridRooms rooms) {
    switch (kind) {
    case GridKind::Square:
        return std::make_unique<SquareCells>(rooms);
    case GridKind::Hex:
        return std::make_unique<HexCells>(rooms);
    case GridKind::Triangle:
        return std::make_unique<TriangleCells>(rooms);
    case GridKind::Polar:
        break;
    }
    return std::make_unique<PolarCells>(rooms);
}

} // namespace tessarin
