// The bounds of a picture database's data: each tile's data and alpha boxes (measured when the
// tile is saved), the edge of a tile's data on one side, the rectangle of non-blank tiles, the
// fill of the grid beyond the picture's size and the database's text dump.
#include "rip/picture_database.h"

#include "rip/orvella_rip.h"
#include "rip/tile_manager.h"
#include "utility/word_fill.h"
#include "utility/simd_forms.h"

#include <algorithm>

namespace Zantiq::Orvella::RIP {

namespace {

// One bounds word: tile-relative, inclusive top, left, bottom and right.
uint32_t PackBounds(int top, int left, int bottom, int right) {
    return uint32_t(top) << 24 | uint32_t(left) << 16 | uint32_t(bottom) << 8 | uint32_t(right);
}

struct Box {
    int top, left, bottom, right;
};

// Whether any of `count` consecutive words differs from `fill` in the bits of
// `bits`; no branch per word, so that the loop runs several words a step.
ORVELLA_INLINE bool AnyDiffers(const unsigned int* p, int count, uint32_t fill, uint32_t bits) {
    uint32_t any = 0;
    for (int x = 0; x < count; ++x) any |= (p[x] ^ fill) & bits;
    return any != 0;
}

bool AnyDiffersBaseline(const unsigned int* p, int count, uint32_t fill, uint32_t bits) {
    return AnyDiffers(p, count, fill, bits);
}

#if ORVELLA_HAVE_AVX2_FORM
ORVELLA_TARGET_AVX2 bool AnyDiffersWide(const unsigned int* p, int count, uint32_t fill, uint32_t bits) {
    return AnyDiffers(p, count, fill, bits);
}
#endif

using RunTest = bool (*)(const unsigned int*, int, uint32_t, uint32_t);

// The run test of the widest form the processor runs.
RunTest ActiveRunTest() {
#if ORVELLA_HAVE_AVX2_FORM
    if (Zantiq::Orvella::Utility::simd::active_level() == Zantiq::Orvella::Utility::simd::Level::avx2)
        return AnyDiffersWide;
#endif
    return AnyDiffersBaseline;
}

// Whether a word counts as data: differs from the fill value in the bits of `bits`.
struct Differs {
    uint32_t fill, bits;
    RunTest runs = ActiveRunTest();
    bool operator()(uint32_t w) const { return ((w ^ fill) & bits) != 0; }
};

// Whether any of `count` consecutive words differs.
bool RunHas(const unsigned int* p, int count, const Differs& differs) {
    return differs.runs(p, count, differs.fill, differs.bits);
}

bool RowHas(const unsigned int* data, int row, int left, int right, const Differs& differs) {
    return right >= left && RunHas(data + row * kTileSize + left, right - left + 1, differs);
}

bool ColumnHas(const unsigned int* data, int column, int top, int bottom, const Differs& differs) {
    for (int y = top; y <= bottom; ++y)
        if (differs(data[y * kTileSize + column])) return true;
    return false;
}

// The first column, 0 to `end`, that holds a differing word; -1 when none
// does. Read row by row in memory order, each row only up to the best column
// found so far.
int LeftmostColumn(const unsigned int* data, int end, const Differs& differs) {
    int best = end + 1;
    for (int y = 0; y < kTileSize && best > 0; ++y) {
        const unsigned int* row = data + y * kTileSize;
        if (!RunHas(row, best, differs)) continue;
        int x = 0;
        while (!differs(row[x])) ++x;
        best = x;
    }
    return best <= end ? best : -1;
}

// The last column, `first` to the tile's last, that holds a differing word;
// -1 when none does. Read row by row, each row only beyond the best column
// found so far.
int RightmostColumn(const unsigned int* data, int first, const Differs& differs) {
    int best = first - 1;
    for (int y = 0; y < kTileSize && best < kTileSize - 1; ++y) {
        const unsigned int* row = data + y * kTileSize;
        if (!RunHas(row + best + 1, kTileSize - 1 - best, differs)) continue;
        int x = kTileSize - 1;
        while (!differs(row[x])) --x;
        best = x;
    }
    return best >= first ? best : -1;
}

// The box of the differing words inside `within`; false when there is none.
bool ScanBox(const unsigned int* data, const Box& within, const Differs& differs, Box& found) {
    int top = within.top;
    while (top <= within.bottom && !RowHas(data, top, within.left, within.right, differs))
        ++top;
    if (top > within.bottom) return false;
    int bottom = within.bottom;
    while (!RowHas(data, bottom, within.left, within.right, differs))
        --bottom;
    int left = within.left;
    while (!ColumnHas(data, left, top, bottom, differs))
        ++left;
    int right = within.right;
    while (!ColumnHas(data, right, top, bottom, differs))
        --right;
    found = {top, left, bottom, right};
    return true;
}

constexpr Box kWholeTile = {0, 0, kTileSize - 1, kTileSize - 1};

// The edge search shared by the full and alpha forms (Algorithms of the bounds).
bool FindEdge(ITile* tile, FindTileDataBoundsEdge edge, unsigned char& position, bool rescan,
              const Differs& differs) {
    if (tile == nullptr || tile->Control() == nullptr) return false;
    const bool stored = (!(tile->Flags() & TILE_DIRTY) && !rescan) || tile->Data() == nullptr;
    const uint32_t bounds = tile->Control()->Bounds(1);
    const unsigned int* data = tile->Data();
    const int last = kTileSize - 1;
    switch (edge) {
    case kEdgeTop:
    case kEdgeLeft: {
        if (stored) {
            unsigned char b = (unsigned char)(bounds >> (edge == kEdgeTop ? 24 : 16));
            if (b > position) return false;
            position = b;
            return true;
        }
        // A position beyond the tile searches the whole tile, never past its last line.
        const int end = std::min<int>(position, last);
        if (edge == kEdgeLeft) {
            const int found = LeftmostColumn(data, end, differs);
            if (found < 0) return false;
            position = (unsigned char)found;
            return true;
        }
        for (int i = 0; i <= end; ++i)
            if (RowHas(data, i, 0, last, differs)) {
                position = (unsigned char)i;
                return true;
            }
        return false;
    }
    case kEdgeBottom:
    case kEdgeRight: {
        if (stored) {
            unsigned char b = (unsigned char)(bounds >> (edge == kEdgeBottom ? 8 : 0));
            if (b < position || b == 255) return false;
            position = b;
            return true;
        }
        if (position > last) return false;
        if (edge == kEdgeRight) {
            const int found = RightmostColumn(data, position, differs);
            if (found < 0) return false;
            position = (unsigned char)found;
            return true;
        }
        for (int i = last; i >= position; --i)
            if (RowHas(data, i, 0, last, differs)) {
                position = (unsigned char)i;
                return true;
            }
        return false;
    }
    }
    return false;
}

} // namespace

void IPictureDatabase::FindTileDataBounds(ITile* tile, FindTileDataBoundsMode mode) {
    if (tile == nullptr || tile->control == nullptr) return;
    if (!(tile->flags & TILE_DIRTY) && mode != kBoundsDataAndAlpha) return;
    uint32_t* bounds = tile->control->bounds;
    if (tile->flags & TILE_CONST) {
        if (tile->const_value == fill_value) {
            bounds[0] = bounds[1] = kTileBoundsEmpty;
        } else if (fill_value == (tile->const_value & 0xFF000000u)) {
            bounds[0] = kTileBoundsEmpty;
            bounds[1] = kTileBoundsWhole;
        } else {
            bounds[0] = bounds[1] = kTileBoundsWhole;
        }
        return;
    }
    if (tile->data == nullptr) return;

    Box data = kWholeTile;
    if (mode != kBoundsAlphaOnly && !ScanBox(tile->data, kWholeTile, {fill_value, 0xFFFFFFFFu}, data)) {
        bounds[0] = bounds[1] = kTileBoundsEmpty;
        return;
    }
    const uint32_t dataWord = PackBounds(data.top, data.left, data.bottom, data.right);
    uint32_t alphaWord = dataWord;
    if (mode != kBoundsDataOnly) {
        Box alpha;
        alphaWord = ScanBox(tile->data, data, {fill_value, 0xFF000000u}, alpha)
                        ? PackBounds(alpha.top, alpha.left, alpha.bottom, alpha.right)
                        : kTileBoundsEmpty;
    }
    bounds[0] = alphaWord;
    bounds[1] = dataWord;
}

bool IPictureDatabase::FindTileAlphaEdge(ITile* tile, FindTileDataBoundsEdge edge,
                                         unsigned char& position, bool rescan) {
    return FindEdge(tile, edge, position, rescan, {fill_value, 0xFF000000u});
}

bool IPictureDatabase::FindTileFullEdge(ITile* tile, FindTileDataBoundsEdge edge,
                                        unsigned char& position, bool rescan) {
    return FindEdge(tile, edge, position, rescan, {fill_value, 0xFFFFFFFFu});
}

bool IPictureDatabase::FindDatabaseTileBounds(int& top, int& left, int& bottom, int& right,
                                              uint32_t mask) {
    const int across = controls ? tiles_across : 0, down = controls ? tiles_down : 0;
    auto blank = [&](int c, int r) {
        const ITileControl& control = controls[r * across + c];
        return (control.flags & CTL_CONST) && (control.const_value & mask) == (fill_value & mask);
    };
    auto rowBlank = [&](int r) {
        for (int c = 0; c < across; ++c)
            if (!blank(c, r)) return false;
        return true;
    };
    auto columnBlank = [&](int c) {
        for (int r = top; r <= bottom; ++r)
            if (!blank(c, r)) return false;
        return true;
    };
    for (top = 0; top < down && rowBlank(top); ++top) {}
    for (bottom = down - 1; bottom >= 0 && rowBlank(bottom); --bottom) {}
    for (left = 0; left < across && columnBlank(left); ++left) {}
    for (right = across - 1; right >= 0 && columnBlank(right); --right) {}
    return true;
}

void IPictureDatabase::FillExtraData(short width, short height, unsigned int value) {
    // Grid size in int: the 16-bit products of the largest grids would wrap.
    const int gridWidth = kTileSize * tiles_across, gridHeight = kTileSize * tiles_down;
    if (width == gridWidth && height == gridHeight) return;
    const int fromColumn = std::max<int>(width, 0), fromRow = std::max<int>(height, 0);
    for (int r = 0; r < tiles_down; ++r) {
        const int top = r * kTileSize;
        for (int c = 0; c < tiles_across; ++c) {
            const int left = c * kTileSize;
            // Tile-relative first column and row of the area beyond the picture (240: none).
            const int x0 = std::clamp(fromColumn - left, 0, kTileSize);
            const int y0 = std::clamp(fromRow - top, 0, kTileSize);
            if (x0 == kTileSize && y0 == kTileSize) continue;
            ITile* tile = load_tile(short(c), short(r), true, false, false);
            if (tile == nullptr) continue; // a tile that cannot be loaded is skipped
            unsigned int* data = tile->data;
            for (int y = 0; y < y0; ++y)
                Utility::longfilllong(data + y * kTileSize + x0, kTileSize - x0, int(value));
            Utility::longfilllong(data + y0 * kTileSize, (kTileSize - y0) * kTileSize, int(value));
        }
    }
}

std::string IPictureDatabase::GetDataAsText(short width, short height, bool checksum) {
    std::string text;
    for (int r = 0; r < tiles_down && kTileSize * r <= height; ++r) {
        for (int c = 0; c < tiles_across && kTileSize * c <= width; ++c) {
            ITile* tile = load_tile(short(c), short(r), false, false, false);
            text += "Tile: " + std::to_string(c) + "," + std::to_string(r) + "\n";
            if (tile == nullptr) {
                text += "Null Tile!";
                continue;
            }
            const int columns = width >= kTileSize * c + kTileSize ? kTileSize : width % kTileSize;
            const int rows = height >= kTileSize * r + kTileSize ? kTileSize : height % kTileSize;
            text += tile->GetDataAsText(columns, rows, checksum);
        }
    }
    return text;
}

// Measures a tile's bounds as the swap file saves it (both boxes, clean tiles too).
void RIP_measure_saved_tile(ITile* tile) {
    if (tile != nullptr && tile->Database() != nullptr)
        tile->Database()->FindTileDataBounds(tile, kBoundsDataAndAlpha);
}

} // namespace Zantiq::Orvella::RIP
