// Picking and moving layers on the canvas with the layer adjuster: the
// options that decide how layers are picked and painted (auto select layer,
// preserve transparency, pick up underlying colour, each recorded as its
// script parameter), the hit test that finds the layer under a point, the
// layers under a point for the context menu, the drag that picks (or floats
// the selection under the pointer, or duplicates with Option) and moves the
// selected layers in one undo step recorded as float_move_delta.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "picture/display_services.h"
#include "picture/picture.h"
#include "picture/picture_forward.h"
#include "platform/core/registered.h"
#include "script/script_line_row.h"

// The script lines of this file's handlers: keywords, token types and
// parameter numbers are held by recorded sessions, so a row never changes.
inline constexpr ScriptLineRow kAutoSelectLayerScriptLine{"proc_auto_select_layer", 22, "auto_select_layer", -1, nullptr, -1, -1, 0x0000, 0, 126, false, nullptr};
inline constexpr ScriptLineRow kPreserveTransparencyScriptLine{"proc_preserve_transparency", 22, "preserve_transparency", -1, nullptr, -1, -1, 0x0000, 0, 127, false, nullptr};
inline constexpr ScriptLineRow kPickUpUnderlyingColorScriptLine{"proc_pick_up_underlying_color", 22, "pick_up_underlying_color", -1, nullptr, -1, -1, 0x0000, 0, 129, false, nullptr};

struct mask_entry;
struct session_channel;

namespace Zantiq::Orvella::LayerOps {

// Undo entry of every text parameter change (named "Text Parameter Change" in
// the Edit menu): the text tool's controls, a text layer's shadow or handles
// dragged.
inline constexpr short kTextParametersUndo = 314;

// The three options; each lives in a byte that the program may bind to its
// settings record (the brushes read the same bytes).
class PickingOptions {
public:
    bool auto_select() const { return *mAutoSelect != 0; }
    bool preserve_transparency() const { return *mPreserve != 0; }
    bool pick_up_underlying() const { return *mPickUp != 0; }
    // Each writes its option and records its parameter (126, 127, 129);
    // preserve transparency also records pick up underlying colour after
    // itself while that is on.
    void set_auto_select(bool on, bool record = true);
    void set_preserve_transparency(bool on, bool record = true);
    void set_pick_up_underlying(bool on, bool record = true);
    // Records preserve transparency and, while it is on, pick up underlying
    // colour into the channel (every recording when it is null): the state a
    // recording starts from.
    void record_state(session_channel* channel) const;
    // Null keeps the option's own byte.
    void Bind(uint8_t* auto_select, uint8_t* preserve, uint8_t* pick_up);
    // Makes the three parameters play back; playing preserve transparency
    // first turns pick up underlying colour off.
    void register_parameters();

private:
    uint8_t mOwn[3] = {1, 0, 0};
    uint8_t* mAutoSelect = &mOwn[0];
    uint8_t* mPreserve = &mOwn[1];
    uint8_t* mPickUp = &mOwn[2];
};
// The layers panel's options (made on first use, anew at the first start-up).
PickingOptions& Picking();

// Hit tests of the vector areas (shapes, text); without them shapes and
// text are never hit.
class IVectorHits {
public:
    virtual ~IVectorHits() = default;
    virtual bool shape_hit(Picture::shape*, Point) { return false; }
    // 0 no hit, 1 the text, 2 its shadow.
    virtual int text_hit(Picture::text_cruiser*, Point, bool /*in_closed_group*/) { return 0; }
};
using VectorHits = Registered<IVectorHits>;

// A hit test of some layer kinds that hands the others on to the hit test
// registered before it (`behind`); with none behind they are never hit.
class ChainedVectorHits : public IVectorHits {
public:
    IVectorHits* behind = nullptr;

    bool shape_hit(Picture::shape* s, Point pt) override { return behind != nullptr && behind->shape_hit(s, pt); }
    int text_hit(Picture::text_cruiser* t, Point pt, bool in_closed_group) override {
        return behind != nullptr ? behind->text_hit(t, pt, in_closed_group) : 0;
    }
};

// The text area's side of dragging a text layer's shadow: the text bar shown
// for the text or for its shadow, the text's settings kept in the open undo
// entry, and the shadow moved by a step in canvas pixels (answering the
// text's bounds with its shadow). The text area registers it; without it
// there are no text layers and no shadow is ever hit.
class ITextShadows {
public:
    virtual ~ITextShadows() = default;
    virtual void show_settings_for(Picture::text_cruiser*, bool /*shadow*/) {}
    virtual void add_undo_text_parameters(Picture::text_cruiser*) {}
    virtual Rect move_shadow_offset(Picture::text_cruiser* text, int16_t /*dh*/, int16_t /*dv*/) { return text->bounds; }
};
using TextShadows = Registered<ITextShadows>;

// The layer under a canvas point (with auto select off, the current layer
// whatever lies there); the outermost closed group holding it comes back in
// `closed` (null when none). Hidden and locked layers, transparent pixels of
// masked layers and layers of opacity 0 are passed over.
Picture::cruiser* floater_hit_test(Picture::canvas* c, Point pt, bool* shadow, Picture::cruiser_group** closed);
// The names of every layer under the point, top-most first, then the
// canvas's own name.
std::vector<std::string> floaters_under_location(Picture::canvas* c, Point pt);
// The top-most visible, unlocked layer of the main canvas with that name.
Picture::cruiser* find_floater_with_name(const std::string& name);
// Whether the point lies in the canvas's selection; `rectangle` tells
// whether the selection is a rectangle.
bool in_a_selection(Picture::canvas* c, Point pt, bool* rectangle);
// Makes a layer current and selected, the others deselected unless toggle;
// toggling a selected layer deselects it. Records the selection when asked.
void select_floater(Picture::canvas* c, Picture::cruiser* item, bool toggle, bool record);

// The canvas's layer-mask channel entry (through the masks area); null
// without a canvas or when it has none.
mask_entry* get_floater_layer_mask(Picture::canvas* c);

// The transparency of a layer, or the merged transparency of the selected
// layers (two or more) or of a group, as the canvas selection combined by
// `mode` (0 new, 1 add, 2 subtract, 3 intersect), with undo. A layer whose
// layer mask is the current channel gives its mask instead (through the
// masks area). False, nothing changed, without a canvas, for another mode, or
// when nothing could be merged.
bool select_layer_or_group_transparency(Picture::canvas* c, Picture::cruiser* item, short mode);

// The drag of the layer adjuster, from press to release. While it runs, the
// selected open groups that hold selected layers are closed, so each moves
// whole; every end of the drag opens them again. Between the press and the
// release no layer moves: the display draws the dragged layers at the drag's
// offset (the drag answers the display as its ILayerDragView).
class LayerDrag : public Picture::ILayerDragView {
public:
    LayerDrag() = default;
    ~LayerDrag() override;
    LayerDrag(const LayerDrag&) = delete;
    LayerDrag& operator=(const LayerDrag&) = delete;

    // Press: floats the selection under the point (Option: a copy), else
    // picks the layer there (Option: duplicates the selected layers); false
    // when nothing is dragged (a press on no layer deselects). A press on a
    // text layer's shadow drags the shadow alone: the text's settings go
    // into one undo step at the press, and the layer itself never moves.
    bool press(Picture::canvas* c, Point pt, bool option);
    // The pointer moved to a canvas point; nothing moves before it leaves
    // the five-pixel start zone.
    void move(Point pt);
    // Moves the selected layers by the drag in one undo step and records
    // float_move_delta; false when nothing moved.
    bool release();
    // The release over another document's window: the selected layers are
    // copied into it where they stood; false when nothing was copied.
    bool release_onto(Picture::canvas* target);
    int16_t delta_h() const { return mDeltaH; }
    int16_t delta_v() const { return mDeltaV; }
    bool active() const { return mActive; }
    bool dragging_shadow() const { return mShadow != nullptr; }
    Picture::canvas* source() const { return mCanvas; }
    // Where the press was, and the union of the dragged layers' bounds then
    // (what snapping to guides places).
    Point anchor() const { return mAnchor; }
    Rect original_rect() const { return mOriginal; }

    // The display's questions: is this layer of that canvas drawn moved, and by how much.
    bool is_dragging(Picture::canvas* c, Picture::cruiser* item) override;
    Point drag_delta() override;

private:
    void close_open_groups(Picture::canvas* c);
    void restore_group_states();
    void end();

    Picture::canvas* mCanvas = nullptr;
    Point mAnchor{0, 0};
    Point mPrevious{0, 0};            // where the pointer was last taken
    Picture::text_cruiser* mShadow = nullptr;  // the text whose shadow is dragged
    Rect mOriginal{0, 0, 0, 0};
    Rect mShown{0, 0, 0, 0}; // where the dragged layers were last drawn
    int16_t mDeltaH = 0, mDeltaV = 0;
    bool mActive = false;
    bool mBrokeAway = false;
    std::vector<Picture::cruiser*> mMoving;             // the dragged layers and their members
    std::vector<Picture::cruiser*> mSelectedAtPress;    // the selected layers the groups were closed for
    std::vector<Picture::cruiser_group*> mClosedGroups; // each listed once
};

} // namespace Zantiq::Orvella::LayerOps
