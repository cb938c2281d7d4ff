// Pixel blocks in memory-manager handles. A block's header is trusted only as
// far as its handle is large enough to hold what the header describes.
#include "picture/pixel_handles.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "picture/memory_info.h"
#include "picture/resampling_neighbour.h"
#include "picture/tile_store.h"
#include "picture/ui_neighbour.h"
#include "platform/classic/memory.h"
#include "rip/orvella_rip.h"
#include "rip/tile_manager.h"

namespace Utility = Zantiq::Orvella::Utility;
namespace RIP = Zantiq::Orvella::RIP;

namespace Zantiq::Orvella::Picture {

namespace {

// A block is a Rect followed at once by its pixels, row after row with no padding. Row and the
// size check in ShapeOf both depend on this layout.
constexpr int kHeader = int(sizeof(Rect));

// One handle is kept for short-lived pictures and lent to one user at a time. The limit starts at
// kQuickPicBytes and is lowered for good when that much memory cannot be had.
char** gQuickPic = nullptr;
int gMaxQuickPic = kQuickPicBytes;
bool gQuickPicInUse = false;

// A handle of `bytes` after the tile store made room; null when it couldn't.
char** NewBlock(long long bytes, bool clear) {
    // The count arrives as a long long so that an oversized request can be recognised here, before
    // it is narrowed to Size.
    if (bytes < kHeader || bytes > 0x7FFFFFFF) return nullptr;
    if (!RIP::IRIP::GetTileManager()->memory_prep((unsigned long long)bytes)) return nullptr;
    Handle h = clear ? NewHandleClear(Size(bytes)) : NewHandle(Size(bytes));
    // Runs whether or not the handle was obtained, so h may still be null when it is returned.
    resume_mem_with_mainbuf();
    return h;
}

// The handle must already be at least a header long; nothing is checked here.
void SetHeader(char** block, int height, int width) {
    const Rect header = {0, 0, int16_t(height), int16_t(width)};
    std::memcpy(*block, &header, sizeof header);
}

Rect HeaderOf(char** block) {
    Rect r;
    std::memcpy(&r, *block, sizeof r);
    return r;
}

// A block's size as its header gives it, when the handle holds that many
// pixels of `bytesPerPixel`; false for anything else.
struct BlockShape {
    int height, width;
};
// A 32-bit block of 100 by 50 needs the header plus 20000 bytes. A larger handle passes too, which
// the quick picture needs, since its handle is usually bigger than its header describes. Zero
// sides also pass, so callers have to cope with empty blocks.
bool ShapeOf(char** block, int bytesPerPixel, BlockShape& shape) {
    if (block == nullptr || *block == nullptr) return false;
    const long long size = GetHandleSize(block);
    if (size < kHeader) return false;
    const Rect h = HeaderOf(block);
    shape = {h.bottom - h.top, h.right - h.left};
    if (shape.height < 0 || shape.width < 0) return false;
    // The product is formed in long long, as two large sides times four bytes would overflow an
    // int.
    return size >= kHeader + (long long)shape.height * shape.width * bytesPerPixel;
}

template <class T>
T* Row(char** block, const BlockShape& shape, int row) {
    // The handle is dereferenced anew on each call. A pointer from here should not be kept across
    // anything that may resize or move the handle's memory.
    return reinterpret_cast<T*>(*block + kHeader) + size_t(row) * size_t(shape.width);
}

// Right and bottom are exclusive, so they may equal the block's size. An empty rectangle passes,
// but a reversed one does not.
bool Inside(const Rect* r, const BlockShape& shape) {
    return r->top >= 0 && r->left >= 0 && r->bottom <= shape.height && r->right <= shape.width &&
           r->bottom >= r->top && r->right >= r->left;
}

// The checks of every copy: both blocks well formed, both rectangles inside,
// equal sizes.
bool CopyArgs(char** source, const Rect* sr, int sourceBytes, char** dest, const Rect* dr,
              BlockShape& s, BlockShape& d) {
    // The destination is measured at 4 bytes a pixel whatever the source is, so copies into 8-bit
    // blocks make their own checks.
    if (sr == nullptr || dr == nullptr) return false;
    if (!ShapeOf(source, sourceBytes, s) || !ShapeOf(dest, 4, d)) return false;
    if (!Inside(sr, s) || !Inside(dr, d)) return false;
    return sr->bottom - sr->top == dr->bottom - dr->top &&
           sr->right - sr->left == dr->right - dr->left;
}

// Each colour channel of d moved toward s by w (of 32768), rounding down.
unsigned int Blend(unsigned int d, unsigned int s, int w) {
    // Only the three colour bytes are written, so the result's top byte is 0 whatever d and s had
    // there.
    unsigned int out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int cd = int((d >> shift) & 0xFF), cs = int((s >> shift) & 0xFF);
        // Half a unit is added before the shift. Moving 100 toward 200 with w at 16384 adds 50 and
        // gives 150.
        out |= unsigned(cd + (((cs - cd) * w + 16384) >> 15)) << shift;
    }
    return out;
}

// Walks the pixel pairs of two equal rectangles.
template <class S, class D, class Pixel>
void ForEachPair(char** source, const BlockShape& s, const Rect* sr, char** dest,
                 const BlockShape& d, const Rect* dr, Pixel pixel) {
    // Nothing is checked here: the blocks and rectangles must have passed the callers' tests. The
    // extent comes from the source rectangle alone, which is why the two sizes have to be equal.
    const int rows = sr->bottom - sr->top, columns = sr->right - sr->left;
    for (int y = 0; y < rows; ++y) {
        const S* from = Row<S>(source, s, sr->top + y) + sr->left;
        D* to = Row<D>(dest, d, dr->top + y) + dr->left;
        for (int x = 0; x < columns; ++x) pixel(from[x], to[x]);
    }
}

// The remainder takes the sign of the value in C++, so -1 by 8 gives -1, which becomes 7 here. The
// modulus must be above zero.
int PositiveModulo(int value, int modulus) {
    const int r = value % modulus;
    return r < 0 ? r + modulus : r;
}

// The picture's bounds as a 32-bit block read from its colour plane.
char** PictureToBlock(picture* p) {
    if (p == nullptr) return nullptr;
    const int height = p->bounds.bottom - p->bounds.top, width = p->bounds.right - p->bounds.left;
    if (height < 0 || width < 0) return nullptr;
    // The new block's pixels are not initialised; the loop below writes each row of it.
    char** block = make_new_pic(short(height), short(width));
    if (block == nullptr) return nullptr;
    const BlockShape shape = {height, width};
    // If one row cannot be read the block is disposed of, so the caller gets a complete copy or
    // null.
    for (int y = 0; y < height; ++y)
        if (!tile_store::get_row_extended(p->pixel_db.get(), p->bounds.top + y - p->v,
                                          p->bounds.left - p->h, width,
                                          Row<unsigned int>(block, shape, y))) {
            DisposeHandle(block);
            return nullptr;
        }
    return block;
}

// The place reached in a block while it is resized. The row to be handled next lives here because
// the scan callbacks get nothing but a context pointer.
struct RowCursor {
    char** block;
    BlockShape shape;
    int row;
};

// Supplies the next source row and moves on. Past the last row it leaves the caller's buffer as it
// was.
void GetPicScan(void* context, unsigned int* row) {
    auto* cursor = static_cast<RowCursor*>(context);
    if (cursor->row >= cursor->shape.height) return;
    std::memcpy(row, Row<unsigned int>(cursor->block, cursor->shape, cursor->row),
                size_t(cursor->shape.width) * 4);
    ++cursor->row;
}

// The counterpart for the destination: stores the next row, and ignores rows offered past the end
// of the block.
void PutPicScan(void* context, unsigned int* row) {
    auto* cursor = static_cast<RowCursor*>(context);
    if (cursor->row >= cursor->shape.height) return;
    std::memcpy(Row<unsigned int>(cursor->block, cursor->shape, cursor->row), row,
                size_t(cursor->shape.width) * 4);
    ++cursor->row;
}

} // namespace

// The pixels are left uninitialised, so the caller must write them before reading. A block of
// 30000 by 30000 would take over 3.6 billion bytes, beyond what NewBlock accepts, and gives null.
char** make_new_pic(short height, short width) {
    if (height < 0 || width < 0) return nullptr;
    char** block = NewBlock(kHeader + (long long)height * width * 4, false);
    if (block) SetHeader(block, height, width);
    return block;
}

// Unlike the 32-bit kind, this block starts with its pixels at 0.
char** make_new_pic8(short height, short width) {
    if (height < 0 || width < 0) return nullptr;
    char** block = NewBlock(kHeader + (long long)height * width, true);
    if (block) SetHeader(block, height, width);
    return block;
}

// Lends out the shared block. Null can mean that it is already lent or that the picture is too
// large, so a caller needs another way to go on. The handle goes back through dispose_quick_pic
// and must not be disposed of by the borrower.
char** quick_make_new_pic(short height, short width) {
    if (gQuickPicInUse || height < 0 || width < 0) return nullptr;
    const long long needed = kHeader + (long long)height * width * 4;
    if (needed > gMaxQuickPic) return nullptr;
    if (gQuickPic == nullptr) {
        // Halves the request after each failure and gives up once a try below 10000 bytes has
        // failed: from 40000 it tries 20000, 10000 and 5000. The lowered limit also holds for
        // later calls.
        for (;;) {
            resume_mem_with_mainbuf();
            if (RIP::IRIP::GetTileManager()->memory_prep((unsigned long long)gMaxQuickPic))
                gQuickPic = NewHandle(gMaxQuickPic);
            if (gQuickPic) break;
            if (gMaxQuickPic < 10000) return nullptr;
            gMaxQuickPic /= 2;
        }
        resume_mem_with_mainbuf();
        // Tested a second time because the loop may have lowered the limit below what this picture
        // needs.
        if (needed > gMaxQuickPic) return nullptr;
    }
    // Marked as lent only after the last test, so a refused request does not block the next one.
    gQuickPicInUse = true;
    SetHeader(gQuickPic, height, width);
    return gQuickPic;
}

// Only the mark is cleared. The memory stays allocated for the next borrower, who will overwrite
// it.
void dispose_quick_pic() { gQuickPicInUse = false; }

// Returns the block itself when the size already matches and a new one otherwise, and does not
// dispose of the original. A caller must compare the two pointers before disposing of either.
char** resize_pic(char** block, short height, short width) {
    BlockShape old;
    if (!ShapeOf(block, 4, old)) return nullptr;
    if (old.height == height && old.width == width) return block;
    char** fresh = make_new_pic(height, width);
    if (fresh == nullptr) return nullptr;
    // Each side has its own cursor, since source and destination have different numbers of rows
    // and advance independently.
    RowCursor from = {block, old, 0};
    RowCursor to = {fresh, {height, width}, 0};
    if (!Registered<IResampling>::get().resizepic(old.height, old.width, height, width, GetPicScan,
                                                  &from, PutPicScan, &to)) {
        // The half-written result is dropped and the original block is left as it was.
        DisposeHandle(fresh);
        return nullptr;
    }
    return fresh;
}

bool load_pic(char** resource) {
    // Resources are read whole when they are opened: a handle with data is loaded.
    return resource != nullptr && *resource != nullptr;
}

// The caller's rectangle keeps its old contents when the block is missing or shorter than a
// header, so it should be given a value beforehand.
void get_rect_from_pic(char** block, Rect* out) {
    if (block == nullptr || *block == nullptr || out == nullptr) return;
    if (GetHandleSize(block) < kHeader) return;
    *out = HeaderOf(block);
}

// Copies whole pixels, top byte included, and does nothing if the arguments fail the checks. No
// result is returned to tell the two apart.
void unmasked_pic_to_pic_general(char** source, Rect* sr, char** dest, Rect* dr) {
    BlockShape s, d;
    if (!CopyArgs(source, sr, 4, dest, dr, s, d) || sr->bottom == sr->top) return;
    const int rows = sr->bottom - sr->top, columns = sr->right - sr->left;
    for (int y = 0; y < rows; ++y)
        std::memmove(Row<unsigned int>(dest, d, dr->top + y) + dr->left,
                     Row<unsigned int>(source, s, sr->top + y) + sr->left, size_t(columns) * 4);
}

// Repeats the tests of CopyArgs at one byte a pixel for both blocks, as that function would demand
// four times the room in the destination.
void unmasked_pic8_to_pic8_general(char** source, Rect* sr, char** dest, Rect* dr) {
    BlockShape s, d;
    if (sr == nullptr || dr == nullptr) return;
    if (!ShapeOf(source, 1, s) || !ShapeOf(dest, 1, d)) return;
    if (!Inside(sr, s) || !Inside(dr, d) || sr->bottom == sr->top) return;
    if (sr->bottom - sr->top != dr->bottom - dr->top || sr->right - sr->left != dr->right - dr->left)
        return;
    const int rows = sr->bottom - sr->top, columns = sr->right - sr->left;
    for (int y = 0; y < rows; ++y)
        std::memmove(Row<unsigned char>(dest, d, dr->top + y) + dr->left,
                     Row<unsigned char>(source, s, sr->top + y) + sr->left, size_t(columns));
}

void masked_pic_to_pic_general(char** source, Rect* sr, char** dest, Rect* dr) {
    BlockShape s, d;
    if (!CopyArgs(source, sr, 4, dest, dr, s, d)) return;
    ForEachPair<unsigned int, unsigned int>(source, s, sr, dest, d, dr,
                                            [](unsigned int from, unsigned int& to) {
                                                // The source's top byte says how much of the
                                                // destination to keep: 0 replaces the pixel whole
                                                // and 255 leaves it alone. In between, 255 - m is
                                                // scaled to the 32768 range of Blend, so 128 gives a
                                                // weight of 16319, just under half.
                                                const int m = int(from >> 24);
                                                if (m == 0) to = from;
                                                else if (m != 255)
                                                    to = Blend(to, from, ((255 - m) * 257) >> 1);
                                            });
}

void ghosted_unmasked_pic_to_pic_general(char** source, Rect* sr, char** dest, Rect* dr,
                                         int ghost) {
    BlockShape s, d;
    if (!CopyArgs(source, sr, 4, dest, dr, s, d)) return;
    // Halving brings the 16-bit strength into the range of Blend. The greatest weight is 32767,
    // not 32768, but rounding still carries each colour channel all the way to the source value.
    const int w = std::clamp(ghost, 0, 65535) >> 1;
    ForEachPair<unsigned int, unsigned int>(
        source, s, sr, dest, d, dr,
        [w](unsigned int from, unsigned int& to) { to = Blend(to, from, w); });
}

void ghosted_masked_pic_to_pic_general(char** source, Rect* sr, char** dest, Rect* dr, int ghost) {
    BlockShape s, d;
    if (!CopyArgs(source, sr, 4, dest, dr, s, d)) return;
    const int g = std::clamp(ghost, 0, 65535);
    ForEachPair<unsigned int, unsigned int>(source, s, sr, dest, d, dr,
                                            [g](unsigned int from, unsigned int& to) {
                                                const int m = int(from >> 24);
                                                if (m == 255) return;
                                                // Multiplies the strength by the weight from the
                                                // source's top byte. With g at 32768 and m at 0 that
                                                // is 16383, about half. The largest product, 65535
                                                // times 32767, still fits in a signed 32-bit int.
                                                const int w = (g * (((255 - m) * 257) >> 1)) >> 16;
                                                to = Blend(to, from, w);
                                            });
}

void shadow_to_pic_general(char** mask8, Rect* sr, char** dest, Rect* dr, int strength) {
    BlockShape s, d;
    if (sr == nullptr || dr == nullptr) return;
    if (!ShapeOf(mask8, 1, s) || !ShapeOf(dest, 4, d)) return;
    if (!Inside(sr, s) || !Inside(dr, d)) return;
    if (sr->bottom - sr->top != dr->bottom - dr->top || sr->right - sr->left != dr->right - dr->left)
        return;
    // The strength may reach 65536, an exact one in 16.16, so that a full shadow can bring the
    // factor below down to 0.
    const long long k = std::clamp(strength, 0, 65536);
    ForEachPair<unsigned char, unsigned int>(
        mask8, s, sr, dest, d, dr, [k](unsigned char e, unsigned int& to) {
            if (e == 255) return;
            // H is the share of the destination's colour that remains, out of 32768. A mask byte
            // of 0 gives the full effect: at strength 65536 H is 0 and the pixel goes black, and
            // at 32768 H is 16384, so a channel of 200 becomes 100. A byte of 255 has already
            // returned above.
            const long long H = 32767 - ((k * ((65535 - 257 * int(e)) >> 1)) >> 16);
            unsigned int out = 0;
            for (int shift = 0; shift <= 16; shift += 8) {
                const long long c = (to >> shift) & 0xFF;
                out |= unsigned((c * H + 16384) >> 15) << shift;
            }
            to = out;
        });
}

// A rectangle that reaches outside the block is refused as a whole, not clipped. The value
// replaces the entire pixel, including its top byte.
void fill_pic_rect(char** block, Rect* r, unsigned int value) {
    BlockShape shape;
    if (r == nullptr || !ShapeOf(block, 4, shape) || !Inside(r, shape) || r->bottom == r->top)
        return;
    for (int y = r->top; y < r->bottom; ++y) {
        unsigned int* row = Row<unsigned int>(block, shape, y);
        std::fill(row + r->left, row + r->right, value);
    }
}

void transparent_fill_pic_rect(char** block, Rect* r, unsigned int colour, int amount) {
    BlockShape shape;
    if (r == nullptr || !ShapeOf(block, 4, shape)) return;
    // Only the part of the rectangle inside the block is touched.
    const int top = std::max<int>(r->top, 0), left = std::max<int>(r->left, 0);
    const int bottom = std::min<int>(r->bottom, shape.height);
    const int right = std::min<int>(r->right, shape.width);
    // The amount is a 16.16 fraction and is not limited to the range from 0 to 1.
    const long long a = amount;
    for (int y = top; y < bottom; ++y) {
        unsigned int* row = Row<unsigned int>(block, shape, y);
        for (int x = left; x < right; ++x) {
            unsigned int out = row[x] & 0xFF000000u;
            for (int shift = 0; shift <= 16; shift += 8) {
                const long long c = (row[x] >> shift) & 0xFF, t = (colour >> shift) & 0xFF;
                // At 32768, a channel of 100 moving toward 200 becomes 150. At 131072 it would
                // overshoot to 300, so the result is clamped to a byte before it is packed;
                // otherwise it would spill into the neighbouring channel.
                long long mixed = c + ((a * (t - c)) >> 16);
                mixed = std::clamp<long long>(mixed, 0, 255);
                out |= unsigned(mixed) << shift;
            }
            row[x] = out;
        }
    }
}

void fill_pic_with_pic_pattern(char** block, short offset_h, short offset_v, char** pattern) {
    BlockShape shape, p;
    if (!ShapeOf(block, 4, shape) || !ShapeOf(pattern, 4, p)) return;
    // An empty pattern has to be turned away here, because its sides are the divisors in
    // PositiveModulo.
    if (shape.height == 0 || p.height == 0 || p.width == 0) return;
    for (int y = 0; y < shape.height; ++y) {
        unsigned int* row = Row<unsigned int>(block, shape, y);
        // The pattern repeats in both directions, and negative offsets wrap as well: with an
        // offset of -1 and a pattern 8 high, row 0 of the block takes row 7.
        const unsigned int* source = Row<unsigned int>(pattern, p, PositiveModulo(y + offset_v, p.height));
        for (int x = 0; x < shape.width; ++x)
            row[x] = (row[x] & 0xFF000000u) |
                     (source[PositiveModulo(x + offset_h, p.width)] & 0x00FFFFFFu);
    }
}

void fill_pic_with_pic8_pattern(char** block, short offset_h, short offset_v, char** pattern8) {
    BlockShape shape, p;
    if (!ShapeOf(block, 4, shape) || !ShapeOf(pattern8, 1, p)) return;
    if (shape.height == 0 || p.height == 0 || p.width == 0) return;
    for (int y = 0; y < shape.height; ++y) {
        unsigned int* row = Row<unsigned int>(block, shape, y);
        const unsigned char* source =
            Row<unsigned char>(pattern8, p, PositiveModulo(y + offset_v, p.height));
        for (int x = 0; x < shape.width; ++x) {
            // The single byte is repeated in all three colour channels, so 0x40 gives the grey
            // 0x404040, while the block's own top byte is kept.
            const unsigned int g = source[PositiveModulo(x + offset_h, p.width)];
            row[x] = (row[x] & 0xFF000000u) | (g << 16) | (g << 8) | g;
        }
    }
}

// The handle returned is a separate copy that the caller must dispose of.
char** buffer_to_pic(picture* p) { return PictureToBlock(p); }

// Gives null when there is no clone source, because PictureToBlock accepts a null picture.
char** current_pattern_to_pic() { return PictureToBlock(clone_source); }

char** mask_to_pic8(picture* p) {
    if (p == nullptr) return nullptr;
    const int height = p->bounds.bottom - p->bounds.top, width = p->bounds.right - p->bounds.left;
    if (height < 0 || width < 0) return nullptr;
    char** block = make_new_pic8(short(height), short(width));
    if (block == nullptr) return nullptr;
    // Rows come from the tile store as 32-bit pixels, so they pass through one run that is reused
    // for each row. At least one element is requested, even for a picture of no width.
    std::unique_ptr<unsigned int[]> run(new (std::nothrow) unsigned int[size_t(std::max(width, 1))]);
    if (!run) {
        DisposeHandle(block);
        return nullptr;
    }
    const BlockShape shape = {height, width};
    for (int y = 0; y < height; ++y) {
        if (!tile_store::get_row_extended(p->pixel_db.get(), p->bounds.top + y - p->v,
                                          p->bounds.left - p->h, width, run.get())) {
            DisposeHandle(block);
            return nullptr;
        }
        unsigned char* row = Row<unsigned char>(block, shape, y);
        // The top byte of each pixel is its mask value; the colour is dropped.
        for (int x = 0; x < width; ++x) row[x] = (unsigned char)(run[x] >> 24);
    }
    return block;
}

void remove_mask_from_pic(char** source, Rect* r, char** dest, Rect* r2) {
    BlockShape s, d;
    if (r == nullptr || r2 == nullptr || !ShapeOf(source, 4, s) || !ShapeOf(dest, 4, d)) return;
    // Both rectangles move together from their top-left corners; what lies
    // outside either block, or past either rectangle, is left out.
    const int cutTop = std::max({0, -int(r->top), -int(r2->top)});
    // The same cut is applied to both rectangles so that their pixels stay paired: if one starts
    // at -2 and the other at 3, they start at 0 and 5.
    const int cutLeft = std::max({0, -int(r->left), -int(r2->left)});
    const int sTop = r->top + cutTop, sLeft = r->left + cutLeft;
    const int dTop = r2->top + cutTop, dLeft = r2->left + cutLeft;
    // The smallest of four limits: the end of each rectangle and the end of each block. It can be
    // negative, in which case the loop does not run.
    const int rows = std::min({r->bottom - sTop, s.height - sTop, r2->bottom - dTop,
                               d.height - dTop});
    const int columns = std::min({r->right - sLeft, s.width - sLeft, r2->right - dLeft,
                                  d.width - dLeft});
    for (int y = 0; y < rows; ++y) {
        const unsigned int* from = Row<unsigned int>(source, s, sTop + y) + sLeft;
        unsigned int* to = Row<unsigned int>(dest, d, dTop + y) + dLeft;
        // Where the source has a non-zero top byte, the destination pixel becomes white with a top
        // byte of 0. Its other pixels stay as they are, and the source is only read.
        for (int x = 0; x < columns; ++x)
            if ((from[x] & 0xFF000000u) != 0) to[x] = 0x00FFFFFFu;
    }
}

void pic_to_CPicture(char** block, Utility::CPicture& view) {
    BlockShape shape;
    if (!ShapeOf(block, 4, shape)) return;
    // The view borrows the block's pixels, as ownsPixels at 0 records. It holds only while the
    // handle exists and its memory stays where it is. For a malformed block the view is not
    // touched at all, so its earlier valid flag stands.
    view.pixels = *block + kHeader;
    view.width = shape.width;
    view.height = std::abs(shape.height);
    // Rows are packed at four bytes a pixel, so the stride equals the content and both slack and
    // skip are 0.
    view.rowBytes = 4 * shape.width;
    view.bitsPerPixel = 32;
    view.depth = 32;
    view.bytesPerPixel = 4;
    view.topDown = 1;
    view.rowContentBytes = 4 * shape.width;
    view.rowSlack = 0;
    view.rowStep = view.rowBytes;
    view.rowSkip = 0;
    view.ownsPixels = 0;
    view.valid = 1;
}

unsigned int GetBackgroundColor() {
    return Registered<IUserInterface>::get().GetBackgroundColor();
}

} // namespace Zantiq::Orvella::Picture
