// The ruler guides of a document and the two records that store them with it.
//
// A vertical guide has a horizontal position, a horizontal guide a vertical
// one; both are 16.16 picture coordinates. Each kind lives in its own queue of
// the canvas's guide record, kept in ascending position order (a guide whose
// position equals others goes after them). `guide_record::flag1` is "guides
// shown", `flag2` "snap to guides"; `ruler_record::flag` is "snap to ruler
// ticks".
//
// Stored records, in host (little-endian) order; the file's record swapper
// turns them into the file's order:
//   "RULR" (14 bytes): rulers shown, snap to ticks, unit (int16), origin x and
//          y (16.16), guides shown, snap to guides.
//   "GUID" (12 bytes a guide): kind (1 vertical, 0 horizontal), 0, position
//          (16.16), colour 0x00RRGGBB, locked, 0. Vertical guides first, each
//          kind from the largest position to the smallest.
// Both are outside input when read: a record of the wrong length or with a
// value out of range is refused whole and leaves the document as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "picture/guide_settings.h"
#include "picture/picture_forward.h"
#include "utility/queues.h"

struct one_guide_rec {
    Zantiq::Orvella::Utility::queue link; // first, so that the queue element is the guide
    int32_t position; // 16.16
    uint32_t color;   // 0x00RRGGBB; black when the low 24 bits are 0
    uint8_t locked;   // a locked guide can't be picked up from the ruler
};

constexpr FourCharCode kRulerRecordType = FourCC("RULR");
constexpr FourCharCode kGuidesRecordType = FourCC("GUID");
constexpr size_t kRulerRecordBytes = 14;
constexpr size_t kGuideEntryBytes = 12;
// Ruler units: 1 pixels, 2 inches, 3 centimetres, 4 points, 5 picas; the unit
// conversion also knows 6 and 7, which the rulers draw without minor ticks.
constexpr int16_t kFirstRulerUnit = 1;
constexpr int16_t kLastRulerUnit = 7;

// The guide list of one kind; null when the canvas has no guide record.
Zantiq::Orvella::Utility::queue* guide_list(Zantiq::Orvella::Picture::canvas* c, bool vertical);
// Guides of one kind in list order.
std::vector<one_guide_rec*> guides_of(Zantiq::Orvella::Picture::canvas* c, bool vertical);

// A new unlocked black guide in sorted place (after the last guide whose
// position is less than or equal); null without a canvas or guide record, or
// when memory runs out.
one_guide_rec* add_guide_direct(Zantiq::Orvella::Picture::canvas* c, int32_t position, bool vertical);
// Takes a guide out of its list and puts it back in sorted place after a drag;
// nothing when it is the only guide of its kind.
void readd_guide(Zantiq::Orvella::Picture::canvas* c, one_guide_rec* g, bool vertical);
namespace Zantiq::Orvella::Document {
class EditArea;
}
// Places a guide under a window point, only while the rulers and the guides
// show. While the pointer is still over the ruler it came from, only the
// coordinate along that ruler counts; the point snaps to the ruler ticks when
// they snap. The list is not sorted again here.
void move_guide(const Zantiq::Orvella::Document::EditArea& area, one_guide_rec* g, bool vertical, short h,
                short v);
// Unlinks and frees a guide.
void delete_guide(one_guide_rec* g);
// Deletes every guide of both kinds.
void delete_all_guides(Zantiq::Orvella::Picture::canvas* c);

// The "RULR" record of the canvas's ruler and guide settings; empty when the
// canvas lacks either record.
std::vector<uint8_t> pack_ruler_guide_prefs(Zantiq::Orvella::Picture::canvas* c);
// Reads a "RULR" record: exactly 14 bytes, flags 0 or 1, a unit from 1 to 7.
Zantiq::Orvella::Picture::guide_record_status unpack_ruler_guide_prefs(Zantiq::Orvella::Picture::canvas* c, const uint8_t* bytes, size_t length);

// The "GUID" record of the canvas's guides (empty when there are none).
std::vector<uint8_t> pack_guides(Zantiq::Orvella::Picture::canvas* c);
// Reads a "GUID" record: whole 12-byte entries with kind and locked bytes of 0
// or 1 and zero padding. Each guide goes to the front of its kind's list, so
// a packed record comes back in ascending order; existing guides are kept.
// Nothing is added unless every entry is sound.
Zantiq::Orvella::Picture::guide_record_status unpack_guides(Zantiq::Orvella::Picture::canvas* c, const uint8_t* bytes, size_t length);

namespace Zantiq::Orvella::Document {
class EditArea;
}

// Snaps a window point of the canvas's edit area to the guides: the first
// vertical guide (in ascending order) within 5 window pixels of its x gives
// the x, likewise the first horizontal guide the y. Callers check that the
// guides show and snap; nothing without an edit area.
void snap_to_guides(Zantiq::Orvella::Picture::canvas* c, Point* p);
// The same for a window point of the given edit area (of its canvas).
void snap_to_guides(const Zantiq::Orvella::Document::EditArea& area, Point* p);
// Whether the canvas's guides show and snap.
bool guides_snap(const Zantiq::Orvella::Picture::canvas* c);
// Snaps the window point to the guides when they show and snap.
void snap_to_shown_guides(Zantiq::Orvella::Picture::canvas* c, Point* p);
// The 16.16 picture point of a window point of the area: on the grid when it
// shows and snaps, else on the guides when they show and snap, else plainly
// converted. The window point snaps with it.
void snap_window_to_picture_fixed(Zantiq::Orvella::Document::EditArea& area, Point* window, int out[2]);
// Snaps a rectangle being dragged: `p` is the pointer (window point), `r`
// the rectangle's picture bounds at the start of the drag and (dx, dy) the
// pointer's offset from its top-left corner. For each kind the first guide
// within 5 picture pixels of the leading edge, the pointer or the trailing
// edge (tried in that order) places the pointer.
void snap_rect_to_guides(Zantiq::Orvella::Document::EditArea& area, Point* p, Rect r, short dx, short dy);

// Show or hide the guides / snap to them; both mark the canvas changed.
void toggle_guides(Zantiq::Orvella::Picture::canvas* c);
void toggle_snap_to_guides(Zantiq::Orvella::Picture::canvas* c);
// The menu labels that follow the current document's state.
void reset_show_hide_guides(Zantiq::Orvella::Picture::canvas* c, std::wstring& label);
void reset_show_hide_rulers(Zantiq::Orvella::Picture::canvas* c, std::wstring& label);

namespace Zantiq::Orvella::Document {
class IOverlayContext;
}
// The two end points of a guide as 16.16 picture points (horizontal first):
// across the whole canvas. False without a guide or a ruler record.
bool get_guide_coords(Zantiq::Orvella::Picture::canvas* c, one_guide_rec* g, bool vertical, int* a, int* b);
// Draws the shown guides, vertical then horizontal, each in its colour
// (opaque) or black, as window lines.
void draw_guides(const Zantiq::Orvella::Document::EditArea& area, Zantiq::Orvella::Document::IOverlayContext& ctx);
// A guide's marker in its ruler (`ruler` in window coordinates): a filled
// triangle pointing at the guide.
void draw_guide_dot(const Zantiq::Orvella::Document::EditArea& area, one_guide_rec* g, bool vertical,
                    const Rect& ruler, Zantiq::Orvella::Document::IOverlayContext& ctx);
