// The path-selection record: a 16.16 fixed-point outline in picture pixels,
// optionally described by Bezier control points, with its holes (or a
// group's members), name, feather radius and state flags. Every picture keeps
// a queue of them (`picture::frisket_queue`).
#pragma once

#include <cstdint>

#include "platform/classic/mac_types.h"
#include "platform/strings/kvo_string.h"
#include "utility/queues.h"

// Bits of `frisket::flags`.
enum : uint16_t {
    FRI_LOCKED = 0x0001,         // an operation walks the points of the record and its sub-paths
    FRI_SELECTED = 0x0002,       // selected in the path list and for the adjust tools
    FRI_INVERTED = 0x0004,       // rendering removes the outline's area
    FRI_CONTROL_POINTS = 0x0008, // the polygon is to be rebuilt from the control points
    FRI_STORED_0200 = 0x0200,    // kept through packing, set only by it
    FRI_NO_AREA = 0x0400,        // kept through packing; the outline contains no point
    FRI_WINDING = 0x0800,        // non-zero winding rule (clear: even-odd)
    FRI_FROM_MASK = 0x1000,      // traced from the pixel mask, never rendered back into it
    FRI_RENDERED = 0x2000,       // takes part in the rendered selection
    FRI_BEZIER_BUSY = 0x4000,    // the Bezier code is evaluating the record
    FRI_BEZIER_CLOSED = 0x8000,  // the Bezier outline is closed
};

// What `shape_kind` records of the shape a path selection was made from.
enum : int16_t {
    kFriShapeNone = 0,
    kFriShapeBezier = 100,
    kFriShapeRectangle = 101,
    kFriShapeOval = 102,
};

// One outline point, 16.16 picture pixels (8 bytes).
struct frisket_point {
    int32_t x;
    int32_t y;
};

// One Bezier control point: flags, the anchor and its two handles, 16.16
// (28 bytes).
struct frisket_control_point {
    int32_t fl;
    int32_t x;
    int32_t y;
    int32_t c1x;
    int32_t c1y;
    int32_t c2x;
    int32_t c2y;
};
static_assert(sizeof(frisket_point) == 8, "stored points are 8 bytes");
static_assert(sizeof(frisket_control_point) == 28, "stored control points are 28 bytes");

// A crossing record that the outline set operations attach to a record while
// they run; the record frees them with itself.
struct frisket_crossing : Zantiq::Orvella::Utility::queue {
    frisket_crossing() : Zantiq::Orvella::Utility::queue{nullptr, nullptr} {}
    virtual ~frisket_crossing() = default;
};

// One path selection. Its queue link comes first, so a record is reached from
// its link by `frisket::of`. It owns its points and control points (unless it
// is a group), every record of `subpaths` and `intersections`, and its name;
// `freefrisket` releases them. Records are made empty by the constructor and
// never copied by value (`copyfrisket` makes deep copies).
struct frisket : Zantiq::Orvella::Utility::queue {
    frisket();
    ~frisket() = default;
    frisket(const frisket&) = delete;
    frisket& operator=(const frisket&) = delete;

    // The record whose link is `link` (null for null).
    static frisket* of(Zantiq::Orvella::Utility::queue* link) {
        return static_cast<frisket*>(link);
    }
    static const frisket* of(const Zantiq::Orvella::Utility::queue* link) {
        return static_cast<const frisket*>(link);
    }

    uint16_t flags = 0;
    // Number of outline segments; the points handle holds point_count + 1
    // points, a closed outline repeating its first point as its last.
    int16_t point_count = 0;
    Handle points = nullptr;
    // Holes of a plain path selection, or the members of a group.
    Zantiq::Orvella::Utility::queue subpaths;
    Zantiq::Orvella::Utility::queue intersections;
    // xmin, ymin, xmax, ymax of the outline, the Bezier outline and all
    // sub-paths, 16.16; derived, recomputed by frisket_bounds.
    int32_t bounds[4] = {0, 0, 0, 0};
    // Depth at which the last path-list walk met the record.
    int16_t grouplevel = 0;
    int16_t control_count = 0;
    Handle controls = nullptr;
    int32_t feather_radius = 0; // 16.16 pixels, 0: no feathering
    uint16_t opacity = 0;
    bool group = false; // the members are in subpaths; points and controls unused
    bool open = false;  // the group is shown expanded in the path list
    TKvoStringUTF8 name;
    int16_t shape_kind = kFriShapeNone;

    // The outline points (point_count + 1 of them), or null without points.
    frisket_point* point_array() const {
        return points != nullptr && *points != nullptr ? reinterpret_cast<frisket_point*>(*points) : nullptr;
    }
    frisket_control_point* control_array() const {
        return controls != nullptr && *controls != nullptr ? reinterpret_cast<frisket_control_point*>(*controls)
                                                           : nullptr;
    }
    bool has_points() const { return point_count > 0 && point_array() != nullptr; }
    bool has_controls() const { return control_count > 0 && control_array() != nullptr; }
};

// The first and last record of a queue, and the neighbours of a record in
// the queue whose head is `head` (null at either end).
frisket* first_frisket(Zantiq::Orvella::Utility::queue* head);
frisket* last_frisket(Zantiq::Orvella::Utility::queue* head);
frisket* next_frisket(Zantiq::Orvella::Utility::queue* head, frisket* f);
frisket* prev_frisket(Zantiq::Orvella::Utility::queue* head, frisket* f);
// Links a record at the end of a queue.
void append_frisket(Zantiq::Orvella::Utility::queue* head, frisket* f);

// Calls `visit` on every record of a queue in queue order (the next link is
// read before the call, so the visitor may unlink the record).
template <class Visit> void for_each_frisket(Zantiq::Orvella::Utility::queue* head, Visit&& visit) {
    if (head == nullptr || head->next == nullptr) return;
    for (Zantiq::Orvella::Utility::queue* q = head->next; q != head;) {
        Zantiq::Orvella::Utility::queue* following = q->next;
        visit(frisket::of(q));
        q = following;
    }
}
