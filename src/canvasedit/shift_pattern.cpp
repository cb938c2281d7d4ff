// Shifting a pattern round its tile: the row-cycle form for plain tiles, the
// line-by-line form for brick layouts, the document step, the script command
// and the navigation tool's drag.
#include "canvasedit/shift_pattern.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <numeric>
#include <vector>

#include "commands/menu_refresh.h"
#include "masks/frisket_queue_ops.h"
#include "picture/canvas.h"
#include "picture/masks_neighbour.h"
#include "picture/picture.h"
#include "picture/picture_fill.h"
#include "picture/selections_neighbour.h"
#include "picture/tile_store.h"
#include "picture/undo.h"
#include "platform/core/main_thread.h"
#include "resources/alerts.h"
#include "script/builtin_vocabulary.h"
#include "script/session.h"
#include "script/token_descriptor.h"
#include "tools/tool.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace Zantiq::Orvella::CanvasEdit {

namespace {

// Moves a pattern's pixels, and its depth plane when that is valid, by rotating whole rows and
// columns read from the tile store and written back to it. Two paths lead in: a script token plays
// as one shift of the document, while a drag saves the canvas at its start, shifts it at each step
// and settles everything at its end. Both save for undo before the first pixel changes, shift
// through ShiftPlanes, and close the undo step before they either finish and record the token or
// take a failed shift back.
constexpr short kShiftOutOfMemory = 11;
// Passed to the descriptor below with the range of dx and of dy.
constexpr short kDxLabel = 106, kDyLabel = 107;

// The parameters of one token, filled at playback and by rec_shift_pattern. The 16-bit fields hold
// the whole range the descriptor allows, -32767 to 32767.
struct ShiftLine {
    int16_t dx = 0, dy = 0;
};

// Playback (proc_shift_pattern) and recording (rec_shift_pattern) both go through this one
// descriptor, so the keywords and their order cannot differ between them.
const Script::TokenDescriptor<ShiftLine> kShiftLine{
    kShiftPatternToken,
    "shift_pattern",
    {{"dx", &ShiftLine::dx, {-32767, 32767}, Script::kAnyValue, "%d", Script::ShortValue(kDxLabel, -32767, 32767)},
     {"dy", &ShiftLine::dy, {-32767, 32767}, Script::kAnyValue, "%d", Script::ShortValue(kDyLabel, -32767, 32767)}}};

// Without a document nothing changes and the playback goes on.
bool PlayShift(const ShiftLine& l) {
    (void)shift_document_pattern(Picture::canvas::GetCanvasMainBuffer(), l.dx, l.dy);
    return true;
}

// Any layer number but kShiftDepthPlane selects the pixels. A plane that is not valid gives null,
// which both shift forms turn into a false return.
RIP::IPictureDatabase* PlaneOf(Picture::picture* p, int layer) {
    Picture::picture_database& plane = layer == kShiftDepthPlane ? p->depth_db : p->pixel_db;
    return plane.valid() ? plane.get() : nullptr;
}

// The first index of the old line that lands at 0.
int RotationStart(int n, int s) {
    // The remainder keeps the sign of s, hence the two cases. For n = 10, s = 3 gives 7 and s = -3
    // gives 3; s = 0 gives 10, which the last % n brings back to 0.
    const int r = s % n;
    return (r >= 0 ? n - r : -r) % n;
}

// Rotates the first n entries and leaves the rest alone, because shiftPatternCompat uses one
// buffer sized for the longer side on both rows and columns.
void RotateInPlace(std::vector<uint32_t>& line, int n, int s) {
    if (n <= 0) return;
    const int k = RotationStart(n, s);
    if (k != 0) std::rotate(line.begin(), line.begin() + k, line.begin() + n);
}

bool SizedShiftLine(std::vector<uint32_t>& v, int n) {
    try {
        v.resize(size_t(std::max(n, 1)));
    } catch (const std::bad_alloc&) {
        // A failed allocation becomes a return value, so that the shift can show its alert and
        // stop before any line is written.
        return false;
    }
    return true;
}

// Rotates one row (or column) of the plane in place by s.
bool RotateLine(RIP::IPictureDatabase* db, bool column, int index, int n, int s, std::vector<uint32_t>& buffer) {
    // Whole turns leave the line as it is, so it is neither read nor written. n must not be 0; the
    // callers check the picture's size first.
    if (s % n == 0) return true;
    if (!(column ? tile_store::get_column(db, 0, index, n, buffer.data())
                 : tile_store::get_row(db, index, 0, n, buffer.data())))
        return false;
    RotateInPlace(buffer, n, s);
    return column ? tile_store::put_column(db, 0, index, n, buffer.data())
                  : tile_store::put_row(db, index, 0, n, buffer.data());
}

} // namespace

// The two buffers must not overlap, since old entries are still read after new ones are written.
// With n = 5 and s = 2, k is 3: new[0] is old[3], and old[0] lands at new[2].
void rotate_line(const uint32_t* old_line, uint32_t* new_line, int n, int s) {
    if (n <= 0) return;
    const int k = RotationStart(n, s);
    for (int j = 0; j < n; ++j) new_line[j] = old_line[(j + k) % n];
}

int shift_into_range(int amount, int size) {
    if (size <= 0) return 0;
    // A negative amount leaves a negative remainder, lifted by one size: -3 in a size of 10 gives
    // 7. The test above keeps a size of 0 out of the division.
    const int r = amount % size;
    return r < 0 ? r + size : r;
}

// Works row by row and needs just two row buffers. Type 2 keeps only dx, type 3 only dy, and a
// type outside 1 to 3 drops both, so the call then returns true without touching a row. When it
// fails midway, the rows already written stay moved, and the caller has to undo them.
bool shiftPatternFast(Picture::picture* p, int layer, int dx, int dy) {
    if (p == nullptr || p->width <= 0 || p->height <= 0) return false;
    RIP::IPictureDatabase* db = PlaneOf(p, layer);
    if (db == nullptr) return false;
    const int width = p->width, height = p->height;
    switch (p->pattern_type) {
    case 1: break;
    case 2: dy = 0; break;
    case 3: dx = 0; break;
    default: dx = dy = 0; break;
    }
    dx %= width;
    dy %= height;
    std::vector<uint32_t> spare, row;
    if (!SizedShiftLine(spare, width) || !SizedShiftLine(row, width)) {
        stop_alert(kShiftOutOfMemory);
        return false;
    }
    // Applies the sideways shift while the row is in memory, so that a move on both axes still
    // writes each row once.
    const auto put = [&](std::vector<uint32_t>& line, int y) {
        if (dx != 0) RotateInPlace(line, width, dx);
        return tile_store::put_row(db, y, 0, width, line.data());
    };
    if (dy != 0) {
        const int r = dy % height;
        const int o = r >= 0 ? height - r : -r;
        // Row w takes the old row (w + o) mod height, along the cycles of
        // that permutation: every row is read once and written once.
        const int cycles = std::gcd(height, o);
        // With height 6 and dy 2, o is 4 and there are gcd(6, 4) = 2 cycles. The first keeps row 0
        // aside, moves row 4 to 0 and row 2 to 4, and puts the kept row in 2, which is dy below
        // its start.
        for (int i = 0; i < cycles; ++i) {
            // The cycle's first row is overwritten first and needed last, so it is kept in spare.
            if (!tile_store::get_row(db, i, 0, width, spare.data())) return false;
            int w = i;
            for (int from = (i + o) % height; from != i; from = (from + o) % height) {
                if (!tile_store::get_row(db, from, 0, width, row.data()) || !put(row, w)) return false;
                // The row just read has been copied to its new place, so it is free to be the next
                // one written.
                w = from;
            }
            // The last row of the cycle takes the kept one, whose own place was overwritten at the
            // cycle's start.
            if (!put(spare, w)) return false;
        }
    } else if (dx != 0) {
        // With no vertical move the rows stay in place and each is rotated by itself.
        for (int y = 0; y < height; ++y)
            if (!RotateLine(db, false, y, width, dx, row)) return false;
    }
    return true;
}

// Expects dx and dy smaller than the picture's sides, as shift_pattern leaves them; the tests for
// wrapped lines count on that. The offset is applied to the lines about to wrap before the other
// axis moves them, so the order of the loops matters. A failure midway leaves the lines already
// written as they are.
bool shiftPatternCompat(Picture::picture* p, int layer, int dx, int dy) {
    if (p == nullptr || p->width <= 0 || p->height <= 0) return false;
    RIP::IPictureDatabase* db = PlaneOf(p, layer);
    if (db == nullptr) return false;
    const int width = p->width, height = p->height;
    const int offset = p->pattern_shift;
    const int type = p->pattern_type;
    std::vector<uint32_t> line;
    // One buffer serves both directions, so it takes the longer side.
    if (!SizedShiftLine(line, std::max(width, height))) {
        stop_alert(kShiftOutOfMemory);
        return false;
    }
    if (type == 3) {
        // Columns that wrap round a side edge continue a step up or down.
        for (int i = 0; i < width; ++i) {
            int s = dy;
            // These columns still stand at their old places. With width 100 and dx 10, columns 90
            // to 99 will land at 0 to 9 in the row loop below, so they get dy - offset here.
            if (dx > 0 && i >= width - dx) s = dy - offset;
            if (dx < 0 && i < -dx) s = dy + offset;
            if (!RotateLine(db, true, i, height, s % height, line)) return false;
        }
    }
    // Type 2 needs this loop even when dx is 0, because rows that wrap through dy still take the
    // offset.
    if (dx != 0 || type == 2) {
        for (int i = 0; i < height; ++i) {
            int s = dx;
            if (type == 2) {
                s = dx % width;
                // With height 100 and dy 10, rows 90 to 99 will wrap to the top in the column loop
                // below, so they are shifted by the offset now, while their old index tells them
                // apart.
                if (dy > 0 && i >= height - dy) s = (dx - offset) % width;
                if (dy < 0 && i < -dy) s = (dx + offset) % width;
            }
            if (!RotateLine(db, false, i, width, s, line)) return false;
        }
    }
    // Type 3 has already moved its columns by dy in the first loop.
    if (dy != 0 && type != 3)
        for (int i = 0; i < width; ++i)
            if (!RotateLine(db, true, i, height, dy, line)) return false;
    return true;
}

bool shift_pattern(Picture::picture* p, int layer, int dx, int dy) {
    if (p == nullptr || p->width <= 0 || p->height <= 0) return false;
    // The remainders keep their signs, which the brick form needs to tell which edge the lines
    // cross.
    dx %= p->width;
    dy %= p->height;
    return p->pattern_shift != 0 ? shiftPatternCompat(p, layer, dx, dy) : shiftPatternFast(p, layer, dx, dy);
}

void rec_shift_pattern(int16_t dx, int16_t dy) { Script::PutToken(kShiftLine, nullptr, ShiftLine{dx, dy}); }

namespace {

// Both planes that move with the tile.
bool ShiftPlanes(Picture::canvas* c, int dx, int dy) {
    bool ok = shift_pattern(c, kShiftPixelPlane, dx, dy);
    // An invalid depth plane would make shift_pattern return false, so it is skipped instead of
    // failing the whole shift. The depth is not started once the pixels have failed.
    if (ok && c->depth_db.valid()) ok = shift_pattern(c, kShiftDepthPlane, dx, dy);
    return ok;
}

void RedrawShifted(Picture::canvas* c) {
    Picture::inval_picture_rect(c, nullptr);
    Registered<Picture::ISelections>::get().inval_floating_selection(c, c, nullptr);
}

// After the pixels moved: the path selections no longer match them and go;
// the selection held in the pixels moved with them.
void FinishPatternShift(Picture::canvas* c, int dx, int dy) {
    RedrawShifted(c);
    if (!emptyqueue(&c->frisket_queue)) Masks::delete_all_friskets(c);
    Registered<Picture::ISelections>::get().dirty_selection(nullptr);
    Rect& b = c->selection_bounds;
    // Trims the selection's bounds to the canvas on all four sides.
    b.top = std::max<int16_t>(b.top, 0);
    b.left = std::max<int16_t>(b.left, 0);
    b.bottom = std::min<int16_t>(b.bottom, c->height);
    b.right = std::min<int16_t>(b.right, c->width);
    Registered<Picture::IMasks>::get().fri_reset(true);
    c->changes = true;
    rec_shift_pattern(int16_t(dx), int16_t(dy));
    menu_update();
}

// A failed shift takes its step back and tells the user.
void TakeShiftBack() {
    // Expects the undo step to be closed already: both callers run done_with_undo first.
    Picture::undo(true, true);
    stop_alert(kShiftOutOfMemory);
    menu_update();
}

} // namespace

bool shift_document_pattern(Picture::canvas* c, int dx, int dy) {
    ORVELLA_ASSERT_MAIN_THREAD();
    if (c == nullptr || !c->pixel_db.valid() || c->width <= 0 || c->height <= 0) return false;
    // Done before the shift, so that the recorded token carries the same amounts as the shift
    // itself.
    dx = shift_into_range(dx, c->width);
    dy = shift_into_range(dy, c->height);
    // The step keeps the path selections too, since the shift drops them.
    if (!save_selection_undo(c, nullptr, kShiftPatternToken)) return false;
    const bool ok = ShiftPlanes(c, dx, dy);
    Picture::done_with_undo();
    if (!ok) {
        TakeShiftBack();
        return false;
    }
    FinishPatternShift(c, dx, dy);
    return true;
}

bool proc_shift_pattern(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Script::HandleToken(kShiftLine, PlayShift, request, channel, header, text);
}

namespace {

using Document::DocEvent;
using Tools::IReplacementServices;

// The navigation tool's pattern-shift drag, in front of the replacement
// services registered before it, to which everything else goes: the canvas
// saved at the press, each step shifted live, one step and one token for
// the whole drag at the release.
class PatternShiftDrag : public IReplacementServices {
public:
    // Takes the services that stood before this one; null is allowed and handled in rest().
    void setRest(IReplacementServices* rest) { mRest = rest; }

    void PatternShiftBegin(Picture::canvas* c) override {
        ORVELLA_ASSERT_MAIN_THREAD();
        // Cleared first, so that a press that is refused or whose undo cannot be saved leaves no
        // drag open, and the later steps and the release are ignored.
        mCanvas = nullptr;
        mDx = mDy = 0;
        mFailed = false;
        if (c == nullptr || !c->is_pattern || !c->pixel_db.valid() || c->width <= 0 || c->height <= 0) return;
        if (save_selection_undo(c, nullptr, kShiftPatternToken)) mCanvas = c;
    }
    void PatternShiftBy(Picture::canvas* c, int dx, int dy) override {
        // After one failed step the rest of the drag moves nothing more; the release then takes
        // the whole drag back.
        if (c == nullptr || c != mCanvas || mFailed) return;
        mFailed = !ShiftPlanes(c, dx, dy);
        // Keeps the total within one tile as the steps come in. With width 100, steps of -30 and
        // -80 give 70 and then 90, the same place as -110.
        mDx = shift_into_range(mDx + dx, c->width);
        mDy = shift_into_range(mDy + dy, c->height);
        RedrawShifted(c);
    }
    void PatternShiftEnd(Picture::canvas* c, int, int) override {
        if (c == nullptr || c != mCanvas) return;
        // Closes the drag before anything else, so a second release does nothing. The amounts
        // passed in go unused; the totals gathered by PatternShiftBy count.
        mCanvas = nullptr;
        Picture::done_with_undo();
        if (mFailed) {
            TakeShiftBack();
        } else if (mDx == 0 && mDy == 0) {
            // Back where it started: no step and no token.
            Picture::undo(true, true);
            menu_update();
        } else {
            FinishPatternShift(c, mDx, mDy);
        }
    }

    void FrisketOperation(Tools::ReplacementTool code, int phase, const DocEvent& event, Tools::CTool& tool) override {
        rest().FrisketOperation(code, phase, event, tool);
    }
    void FrisketSelToPath(const DocEvent& event, Tools::CTool& tool) override { rest().FrisketSelToPath(event, tool); }
    void FrisketPickThenTransform(const DocEvent& event, Tools::CTool& tool) override {
        rest().FrisketPickThenTransform(event, tool);
    }
    void CopySelectedFriskets(Picture::canvas* c) override { rest().CopySelectedFriskets(c); }
    Tools::ReplacementTool FrisketPressOperation(const DocEvent& event, bool hotSpots, int* cursor) override {
        return rest().FrisketPressOperation(event, hotSpots, cursor);
    }
    bool FrisketHotSpotAt(const DocEvent& event, int* which) override { return rest().FrisketHotSpotAt(event, which); }
    void SelectionToPathForAdjuster(Tools::EditArea* area) override { rest().SelectionToPathForAdjuster(area); }

private:
    using DocEvent = Tools::DocEvent;
    IReplacementServices& rest() {
        // A plain IReplacementServices answers when nothing was registered before, so the
        // forwarding methods need no null test.
        static IReplacementServices headless;
        return mRest ? *mRest : headless;
    }
    IReplacementServices* mRest = nullptr;
    Picture::canvas* mCanvas = nullptr;
    int mDx = 0, mDy = 0;
    bool mFailed = false;
};

} // namespace

void attach_shift_pattern() {
    ORVELLA_ASSERT_MAIN_THREAD();
    static PatternShiftDrag drag;
    // Without the test a second call would make the drag its own rest, and each forwarded call
    // would recurse without end.
    if (&Tools::ReplacementServices::get() != &drag) drag.setRest(Tools::ReplacementServices::set(&drag));
    attach_script_handler("proc_shift_pattern", proc_shift_pattern);
}

} // namespace Zantiq::Orvella::CanvasEdit
