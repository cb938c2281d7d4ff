// The one surface the brush paints through. Rows of a picture's planes are
// read and written with a status; the cells (tile-size blocks) a dab is
// stamped into are held, saved for undo before their first change and marked
// written; each piece of work runs in an atomic region that answers the
// rectangle it changed and whether it lost anything; and every failed read or
// write is collected for the running stroke. The picture model implements it
// over the tile store; tests register their own.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/classic/mac_types.h"
#include "platform/core/registered.h"
#include "rip/rip_forward.h"

namespace Zantiq::Orvella::Picture {

// A cell's side in words (32-bit planes; packed 8-bit masks hold four
// values a word).
constexpr int kPaintCellSize = 240;

// What became of a read, a write, a cell hold or a save. Converts to true
// when it succeeded; a status cannot be dropped unread.
class [[nodiscard]] pixel_status {
public:
    enum code : uint8_t {
        ok = 0,
        unreadable, // the row or cell could not be read (its tile could not be had)
        unwritable, // the row or cell could not be written
        unsaved,    // the cell could not be saved for undo before its change
    };
    constexpr pixel_status(code c = ok) : mCode(c) {}
    constexpr explicit operator bool() const { return mCode == ok; }
    constexpr code value() const { return mCode; }

private:
    code mCode;
};

// The failures collected since the stroke began.
struct paint_losses {
    uint32_t failed_reads = 0;
    uint32_t failed_writes = 0; // rows not written, cells not had for writing or not saved
    uint32_t lost_dabs = 0;     // atomic regions (one per dab) that lost any read or write
    bool any() const { return failed_reads != 0 || failed_writes != 0 || lost_dabs != 0; }
};

// What an atomic region did: the rectangle it changed (in the plane's cell
// words; empty when nothing) and whether any read or write in it failed.
struct paint_region {
    Rect dirty = {0, 0, 0, 0};
    // A word of its own, so that the region comes back in two registers
    // without the flag's byte passing through memory.
    alignas(8) bool lost = false;
};

class IPaintSurface {
public:
    virtual ~IPaintSurface() = default;

    // ---- atomic regions (main thread; they nest, each end answering its
    // own begin)
    virtual void begin_atomic();
    virtual paint_region end_atomic();

    // ---- rows: the caller clips runs to the plane first
    virtual pixel_status read_row(Zantiq::Orvella::RIP::IPictureDatabase* plane, int row, int column, int count, uint32_t* dst);
    virtual pixel_status write_row(Zantiq::Orvella::RIP::IPictureDatabase* plane, int row, int column, int count,
                                   const uint32_t* src);
    // Runs of a packed 8-bit mask's values, into or out of the top bytes of
    // 32-bit words (the other bytes untouched).
    virtual pixel_status read_mask_row(Zantiq::Orvella::RIP::IPictureDatabase* mask, int row, int column, int count, uint32_t* dst);
    virtual pixel_status write_mask_row(Zantiq::Orvella::RIP::IPictureDatabase* mask, int row, int column, int count,
                                        const uint32_t* src);
    // A read where the run may lie partly or wholly outside the plane: those
    // positions read as the plane's fill value.
    virtual pixel_status read_row_extended(Zantiq::Orvella::RIP::IPictureDatabase* plane, int row, int column, int count,
                                           uint32_t* dst);

    // ---- cells: the plane's tile-size blocks, row-major words
    // Holds a cell (loaded when needed, then kept resident) and answers its
    // words; `was_held` tells whether it was held already, and then
    // release_cell is left to the one who held it.
    virtual pixel_status hold_cell(Zantiq::Orvella::RIP::IPictureDatabase* plane, int column, int row, uint32_t*& words,
                                   bool* was_held = nullptr);
    virtual void release_cell(Zantiq::Orvella::RIP::IPictureDatabase* plane, int column, int row);
    // The words of a cell held earlier (nothing is loaded); null when it is
    // not resident.
    virtual uint32_t* held_cell(Zantiq::Orvella::RIP::IPictureDatabase* plane, int column, int row);
    // Makes the cell resident for writing and, with `save`, saves it into
    // `saved` (null: the newest undo entry's colour plane) before its first
    // change, holding it meanwhile. Unreadable: the cell could not be had;
    // unsaved: the save was needed and could not be made. Either way the
    // cell must then not be painted.
    virtual pixel_status save_cell(Zantiq::Orvella::RIP::IPictureDatabase* plane, int column, int row, bool save,
                                   Zantiq::Orvella::RIP::IPictureDatabase* saved);
    // Records that the cell's words were changed: it is written out before
    // its memory is reused, and joins the region's dirty rectangle.
    virtual void cell_written(Zantiq::Orvella::RIP::IPictureDatabase* plane, int column, int row);
    // Counts a failure the caller met on its own (a cell it needed and did
    // not get, a save that was refused).
    virtual void note_failure(pixel_status status);

    // ---- the stroke
    virtual void begin_stroke();
    virtual paint_losses stroke_losses() const;

    // ---- planes: whether the store set one up, its cell grid and fill
    virtual bool plane_live(const Zantiq::Orvella::RIP::IPictureDatabase* plane);
    virtual int cells_across(const Zantiq::Orvella::RIP::IPictureDatabase* plane);
    virtual int cells_down(const Zantiq::Orvella::RIP::IPictureDatabase* plane);
    virtual uint32_t fill_value(const Zantiq::Orvella::RIP::IPictureDatabase* plane);
    // A working plane of the brush's own, every word `fill` (floats: a plane
    // of float words); null when it cannot be made. Disposing of null does
    // nothing.
    virtual Zantiq::Orvella::RIP::IPictureDatabase* new_plane(short width, short height, uint32_t fill, bool floats);
    virtual void dispose_plane(Zantiq::Orvella::RIP::IPictureDatabase* plane);

private:
    void count(pixel_status status);
    void grow_dirty(const Rect& r);

    struct open_region {
        uint32_t failures_before;
        Rect dirty_before;
        bool had_dirty;
    };
    std::vector<open_region> mRegions;
    // Failures counted since the stroke began (any thread).
    std::atomic<uint32_t> mFailedReads{0}, mFailedWrites{0};
    uint32_t mLostDabs = 0;
    std::mutex mDirtyLock;
    Rect mDirty = {0, 0, 0, 0};
    bool mHasDirty = false;
};

using PaintSurface = Registered<IPaintSurface>;

} // namespace Zantiq::Orvella::Picture
