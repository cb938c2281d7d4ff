// Thick polylines with round caps and round joins, whose half-width changes
// linearly along each segment, drawn anti-aliased (solid) or with a linearly
// fading (soft) edge into a picture's database, a mask database, or a
// caller's preview array. Main thread; one drawing pass at a time per object.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/classic/mac_types.h"
#include "rip/rip_forward.h"

namespace Zantiq::Orvella::Imaging {

// A point in target pixels, each coordinate 16.16 (x the column, y the row).
struct FixedPoint {
    int32_t x = 0;
    int32_t y = 0;
};

// Brush profile kinds that shape a mask mode's edge through a table.
inline constexpr int kLineProfileSquare = 1;   // c squared
inline constexpr int kLineProfileSmooth = 2;   // 3c^2 - 2c^3
inline constexpr int kLineProfileInverse = 4;  // 1 - (1 - c)^2

class LineRenderer {
public:
    LineRenderer();
    ~LineRenderer();
    LineRenderer(const LineRenderer&) = delete;
    LineRenderer& operator=(const LineRenderer&) = delete;

    // Picture mode on a rows x columns target. With `mask`, lines raise the
    // mask bytes of `maskDatabase` (shaped by the table of `profileKind`,
    // kinds 1 to 6; other kinds keep the table as it is), and with
    // `undoRender` also colour `picture` by `colour` weighed by `weight`;
    // otherwise they draw `colour` into `picture`. False when the row
    // buffers cannot be made (nothing is drawn then).
    bool start_picture_line_rendering(RIP::IPictureDatabase* picture, int rows, int columns,
                                      RIP::IPictureDatabase* maskDatabase, bool mask, bool undoRender,
                                      uint32_t colour, uint16_t weight, int profileKind);
    // Preview mode on a caller's rows x columns array, which is filled with
    // white of mask byte 0 first; lines draw `colour` into it.
    bool start_preview_line_rendering(uint32_t* pixels, int rows, int columns, uint32_t colour);
    // Ends the pass; picture mode frees its row buffers.
    void end_line_rendering();

    // Adds a segment to the polyline and draws what the previous segment
    // left pending (its body, up to the bisector with this one, and the
    // round join). True when pixels changed; `rect` is then their bounds. A
    // segment of no length changes nothing and leaves the pending one.
    bool render_line(FixedPoint start, FixedPoint end, int32_t startHalfWidth, int32_t endHalfWidth, Rect* rect,
                     bool solid, bool grey);
    // Ends the polyline: the pending segment's body and its end cap. False
    // when no segment was pending.
    bool render_line_end(Rect* rect, bool solid, bool grey);
    // The clipped bounds of a segment with round ends, nothing drawn; false
    // when it lies wholly outside the target.
    bool render_line_rect(FixedPoint start, FixedPoint end, int32_t startHalfWidth, int32_t endHalfWidth,
                          Rect* rect, bool solid) const;

    // The mask mode's coverage-to-mask table (4097 entries), null when none.
    const uint8_t* profile_table() const { return mProfile.empty() ? nullptr : mProfile.data(); }
    bool segment_pending() const { return mPending; }
    // Picture mode: whether a row of a line could not be read or written
    // since the pass started (a tile that could not be had); the lines are
    // then not wholly drawn, and the caller fails the command.
    bool rows_refused() const { return mRowsRefused; }

    // Test hook: the next picture-mode start cannot make its row buffers.
    bool refuseRowBuffers = false;

private:
    struct Vec {
        double x = 0, y = 0;
    };
    struct Box {
        int top = 0, left = 0, bottom = 0, right = 0;
    };
    // The rule a scan converter gives each pixel of its box: the coverage,
    // or a negative value outside the shape.
    template <class Cover> bool scan(Box box, Rect* changed, Cover cover, bool grey);
    bool clip(Box& box) const;
    void write(uint32_t& pixel, double coverage, bool grey) const;
    void undo_render_row(int row, int left, int count);
    void build_profile(int kind);

    bool render_half_circle(Vec centre, int32_t halfWidth, Vec direction, Rect* rect, bool solid, bool grey);
    // The segment's body between its start edge e1 and end edge e2. An
    // edge that is a bisector with a neighbouring segment (its direction and
    // length given) cuts only pixels that the neighbour's span reaches, so a
    // sharp turn onto a short segment leaves no gap; an end of the polyline
    // passes an unbounded length.
    struct Neighbour {
        Vec direction;
        double length;
    };
    bool render_line_interior(Vec p1, Vec p2, Vec e1, Vec e2, int32_t h1, int32_t h2, Neighbour before,
                              Neighbour after, Rect* rect, bool solid, bool grey);
    bool render_circular_section(Vec joint, int32_t halfWidth, Vec a, Vec b, Rect* rect, bool solid, bool grey);

    std::vector<uint32_t> mScanline, mScanline2;
    RIP::IPictureDatabase* mPicture = nullptr;
    RIP::IPictureDatabase* mMaskDatabase = nullptr;
    uint32_t* mPreview = nullptr;
    int mRows = 0, mColumns = 0;
    bool mPreviewCase = false, mMask = false, mUndoRender = false, mRowsRefused = false;
    uint32_t mColour = 0;
    uint16_t mWeight = 0;
    std::vector<uint8_t> mProfile;
    int mProfileKind = -1;

    bool mPending = false;
    Vec mP1, mP2;
    int32_t mHw1 = 0, mHw2 = 0;
    Vec mStartEdge; // the pending segment's start edge direction, held in 16.16
    Vec mDirection;
    double mLength = 0;
    Neighbour mBefore{}; // the segment before the pending one
};

} // namespace Zantiq::Orvella::Imaging
