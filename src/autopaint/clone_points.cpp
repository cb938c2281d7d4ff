/*
 * Keeps up to four source points and four destination points that map the clone source onto a
 * document, in a state record owned by the chosen brush. The clone type sets how many points
 * count; clone_cnt counts placed source points upwards, and clone_awaiting counts missing
 * destination points downwards. Placing or moving a point ends in clone_points_changed, which
 * refigures the mapping before it tells the controls. Small adapter objects let the tools, the
 * brush engine, the brush library and the picture model reach these functions once
 * AttachClonePoints has registered them.
 */
#include "autopaint/clone_points.h"

#include <algorithm>
#include <cmath>

#include "autopaint/clone_source_line.h"
#include "autopaint/clone_tokens.h"
#include "brush/engine/chosen_brush.h"
#include "brush/engine/clone_mapping.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/engine_state.h"
#include "brush/engine/engine_host.h"
#include "brushlib/brush_library_state.h"
#include "brushlib/current_variant.h"
#include "brushlib/brush_methods.h"
#include "brushlib/brush_pictures.h"
#include "commands/update_dispatch.h"
#include "content/types/pattern_item.h"
#include "document/doc_event.h"
#include "document/edit_area.h"
#include "picture/canvas.h"
#include "picture/clone_reference.h"
#include "picture/clone_mapping_neighbour.h"
#include "picture/clone_source_panel.h"
#include "picture/clone_source_neighbour.h"
#include "picture/media_neighbour.h"
#include "platform/core/main_thread.h"
#include "script/session.h"
#include "tools/cloner_tool.h"
#include "tools/rubber_stamp_tool.h"
#include "tools/tool_selector.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Zantiq::Orvella::AutoPaint {

namespace {

// The record is fetched from the chosen brush at each use and not kept here, so the helpers and
// the engine work on the same points.
Brush::clone_control_state& State() {
    return *Brush::ChosenBrush::get().clone_points();
}

// Drawing a brush preview must not disturb the user's own points, so the functions that reset
// points or change the type ask this first.
bool Previewing() { return BrushLib::IsDoingStrokePreview(); }

// The engine reads whether a destination is awaited through its own flag.
void PublishAwaiting() { Brush::ChosenBrush::get().publish_clone_awaiting(); }

// Point i takes entries 2i and 2i + 1, horizontal first, so i must be 0 to 3. The whole-pixel copy
// is cut towards zero and clamped, because converting a double outside the 16-bit range is
// undefined: -3.7 becomes -3 and 40000 becomes 32767.
void SetSource(int i, double h, double v) {
    Brush::clone_control_state& cs = State();
    cs.clone_src[2 * i] = h;
    cs.clone_src[2 * i + 1] = v;
    cs.clone_org_h[i] = int16_t(std::clamp(std::trunc(h), -32768.0, 32767.0));
    cs.clone_org_v[i] = int16_t(std::clamp(std::trunc(v), -32768.0, 32767.0));
}

// Laid out like the source points: point 2 fills entries 4 and 5 of clone_dest.
void SetDest(int i, double h, double v) {
    Brush::clone_control_state& cs = State();
    cs.clone_dest[2 * i] = h;
    cs.clone_dest[2 * i + 1] = v;
    cs.clone_dest_h[i] = int16_t(std::clamp(std::trunc(h), -32768.0, 32767.0));
    cs.clone_dest_v[i] = int16_t(std::clamp(std::trunc(v), -32768.0, 32767.0));
}

// Makes each destination point equal to its source point, so the two pictures coincide.
void DestsFromSources() {
    Brush::clone_control_state& cs = State();
    for (int i = 0; i < 4; ++i) {
        cs.clone_dest[2 * i] = cs.clone_src[2 * i];
        cs.clone_dest[2 * i + 1] = cs.clone_src[2 * i + 1];
        // The whole-pixel values are copied, not cut again from the doubles, which preserves the
        // rounded corners that CornerReset stores for a scaled pattern.
        cs.clone_dest_h[i] = cs.clone_org_h[i];
        cs.clone_dest_v[i] = cs.clone_org_v[i];
    }
}

void ClearOffsets() {
    Brush::clone_control_state& cs = State();
    cs.clone_delta_h = cs.clone_delta_v = cs.master_clone_delta_h = cs.master_clone_delta_v = 0;
}

// Without a clone source the points are forgotten and every destination
// point awaited.
void ForgetPoints() {
    Brush::clone_control_state& cs = State();
    // During a preview the counts and offsets stay as they are, but the mapping is still refigured
    // below.
    if (!Previewing()) {
        cs.clone_cnt = 0;
        cs.clone_awaiting = cs.clone_max;
        ClearOffsets();
        PublishAwaiting();
    }
    clone_points_changed();
}

bool SourceIsCurrentPattern() {
    // The null test matters: with no clone source and no current pattern, two null pointers would
    // compare equal.
    return Picture::clone_source != nullptr &&
           Picture::clone_source == Registered<Picture::IMediaState>::get().GetCurrentPatternFromLibrary();
}

// The source points go to the corners of the clone source (a scaled pattern
// keeps its far corners at the scaled size); awaited destination points take
// the source points.
void CornerReset() {
    Picture::picture* source = Picture::clone_source;
    // Without a source there are no corners to take, so the counts are reset instead.
    if (source == nullptr) {
        ForgetPoints();
        return;
    }
    const int W = source->width, H = source->height;
    // The far corner is the last pixel, not the size: a source of 100 by 80 ends at 99, 79.
    double farH = W - 1, farV = H - 1;
    if (SourceIsCurrentPattern()) {
        // The scale is a 16.16 value and the division gives another. With a scale of 131072 and a
        // width of 100, 99 becomes 49.5, and farH is 48.5. The product needs 64 bits, and the
        // lower limit of 1 prevents division by zero.
        const int64_t s = std::max<int64_t>(1, Content::GetPatternScale());
        const auto scaled = [s](int side) { return int64_t(side) * 65536 * 65536 / s; };
        farH = double(scaled(W - 1)) / 65536.0 - 1;
        farV = double(scaled(H - 1)) / 65536.0 - 1;
    }
    // The corners run around the picture: origin, far end of the first row, opposite corner, start
    // of the last row. All four are set even when the clone type uses fewer.
    const double corners[8] = {0, 0, farH, 0, farH, farV, 0, farV};
    for (int i = 0; i < 4; ++i) SetSource(i, corners[2 * i], corners[2 * i + 1]);
    if (SourceIsCurrentPattern()) {
        // The whole-pixel far corners round the 16.16 value.
        const int64_t s = std::max<int64_t>(1, Content::GetPatternScale());
        // Adding 32768 before the shift rounds to the nearest pixel. In the example of 49.5 this
        // gives 50 and then 49, where SetSource had cut 48.5 to 48.
        const int16_t x = int16_t(((int64_t(W - 1) * 65536 * 65536 / s + 32768) >> 16) - 1);
        const int16_t y = int16_t(((int64_t(H - 1) * 65536 * 65536 / s + 32768) >> 16) - 1);
        Brush::clone_control_state& cs = State();
        // Points 1 and 2 share the far column, and points 2 and 3 the far row.
        cs.clone_org_h[1] = cs.clone_org_h[2] = x;
        cs.clone_org_v[2] = cs.clone_org_v[3] = y;
    }
    Brush::clone_control_state& cs = State();
    // One missing destination point is enough to replace all four, including those already placed.
    // When none is awaited, the user's destination points are kept.
    if (cs.clone_awaiting != 0) {
        cs.clone_awaiting = 0;
        PublishAwaiting();
        DestsFromSources();
    }
    clone_points_changed();
}

// Shows the stored values without recording anything, so it can run after a change from any
// origin.
void RefreshControls() {
    const Brush::clone_control_state& cs = State();
    const BrushDef::BrushDefinition& brush = Brush::ChosenBrush::get().definition();
    const uint8_t flags = brush.clone_flags;
    update_short_dispatcher(kCloneTypeCategory, cs.clone_type, false);
    update_bool_dispatcher(kObeySourceSelectionCategory, (flags & 1) != 0, false);
    update_bool_dispatcher(kCopySourceSelectionCategory, (flags & 2) != 0, false);
    update_bool_dispatcher(kFourPointTilingCategory, (flags & 4) != 0, false);
    // Four-point tiling can be switched only with a type that has four points, and only while the
    // brush clones, either by its method or by using clone colour.
    const bool cloning = BrushLib::get_methods_category() == BrushLib::kClonerMethodCategory ||
                         brush.clone_sample != 0;
    enable_disable_objects_in_updt_cat(cloning && cs.clone_max == 4, kFourPointTilingCategory, false);
}

// The type is held twice and must change in both places: set_clone_type compares with the brush
// definition, while placing points reads the state record.
void StoreType(int type) {
    Brush::ChosenBrush::get().choose([type](BrushDef::BrushDefinition& b) { b.clone_type = uint8_t(type); }, false);
    State().clone_type = int16_t(type);
}

// Writes the horizontal value before the vertical one, the reverse of the order in which a Point
// is initialised.
void PutPoint(short token, int16_t h, int16_t v) {
    token_put_header(nullptr, token, 12);
    token_put_to(nullptr, &h, 2, 1);
    token_put_to(nullptr, &v, 2, 1);
}

void SetOption(uint8_t bit, short parameter, short category, bool on) {
    Brush::ChosenBrush::get().choose(
        [bit, on](BrushDef::BrushDefinition& b) {
            // Changes one bit and keeps the others: flags 5 with bit 4 turned off become 1.
            b.clone_flags = on ? uint8_t(b.clone_flags | bit) : uint8_t(b.clone_flags & ~bit);
        },
        false);
    // Read back from the definition after the change, so that the state record holds the same
    // flags as the brush.
    State().clone_flags = Brush::ChosenBrush::get().definition().clone_flags;
    rec_short_parameter_change(parameter, on ? 1 : 0);
    update_bool_dispatcher(category, on, false);
}

// The markers of the brush tool, the brush engine's first dab of a one-point
// clone and the picture model's embedded clone sources reach the mapping
// through these.
class ClonePointServices final : public Tools::ICloningServices {
public:
    // The AutoPaint qualifier is needed here and in the other adapters: the bare name would find
    // the member itself and call it without end.
    void clone_src_down(const Document::DocEvent& event) override { AutoPaint::clone_src_down(event); }
    void clone_dest_down(const Document::DocEvent& event) override { AutoPaint::clone_dest_down(event); }
    void rec_clone_move(bool source, int index, double dx, double dy) override {
        AutoPaint::rec_clone_move(source ? 1 : 0, index, dx, dy);
    }
    void CloneMappingChanged() override { clone_points_changed(); }
    std::wstring CurrentCategoryKey() override { return BrushLib::CurrentBrushSelection::getCategoryKey(); }
    void GotoCategory(const std::wstring& key) override { BrushLib::goto_brush_by_key(key, std::wstring()); }
    // Leaving the cloner ends point-to-point cloning in the clone-source panel.
    void DisablePointToPointCloning() override { Picture::CloneSourcePanel::get().disablePointToPointCloning(); }
};

class CloneEngineHost final : public Brush::IEngineCloneHost {
public:
    void add_clone_dest_cp(Point p) override { AutoPaint::add_clone_dest_cp(p); }
    void init_clone_marker() override { AutoPaint::init_clone_marker(); }
    void remove_clone_marker() override { AutoPaint::remove_clone_marker(); }
    void update_clone_marker(short h, short v, bool same) override { AutoPaint::update_clone_marker(h, v, same); }
    bool rubber_stamp_current() override { return Tools::g_Tool().number() == Tools::kRubberStampToolNumber; }
};

// Loading a brush variant applies its clone type and forgets the points.
class VariantCloneType final : public BrushLib::IVariantCloning {
public:
    void set_clone_type(int type, bool quiet, bool force) override { AutoPaint::set_clone_type(type, quiet, force); }
    void reset_clone_cp() override { AutoPaint::reset_clone_cp(); }
};

class CloneCorners final : public Picture::ICloneMapping {
public:
    void set_source_points_to_corners(Picture::picture* p) override {
        // The corner reset measures the global clone source, so the picture has to be put there
        // first.
        Picture::clone_source = p;
        set_clone_src_cp_to_corners();
    }
};

// Each adapter is a function-local static: made on first use, kept until the program ends, and at
// one address. Registration stores that address and DetachClonePoints compares against it.
ClonePointServices& Services() {
    static ClonePointServices services;
    return services;
}
CloneEngineHost& EngineHost() {
    static CloneEngineHost host;
    return host;
}
CloneCorners& Corners() {
    static CloneCorners corners;
    return corners;
}
VariantCloneType& VariantCloning() {
    static VariantCloneType cloning;
    return cloning;
}

// The marker leaves the screen where it was last shown.
void HideCloneMarker() {
    // The flag goes down before the move, which repeats the last area and position, so it is the
    // flag that makes the difference.
    Tools::CloneMarkers& m = Tools::clone_markers();
    m.markerOnScreen = false;
    Tools::MoveCloneMarker(m.markerArea, m.lastMarker, m.lastMarkerPicture);
}

} // namespace

// The session record belongs to the movie code; here its clone_movie flag is cleared when a
// document becomes the source.
CloneSession& clone_session() {
    ORVELLA_ASSERT_MAIN_THREAD();
    return FileIO::movie_clone();
}

// Types 2 to 5 all use two points, type 6 three, and types 7 and 8 four, the most the point arrays
// hold. An unknown type has none.
int clone_point_count(int type) {
    static constexpr int kCounts[9] = {0, 1, 2, 2, 2, 2, 3, 4, 4};
    return type >= 0 && type <= 8 ? kCounts[type] : 0;
}

void clone_points_changed() {
    // Comes before the notification, so that listeners find the new mapping and not the previous
    // one.
    Brush::ChosenBrush::get().refigure_clone_mapping();
    update_void_dispatcher(kClonePointsCategory, false);
}

void set_clone_type(int type, bool quiet, bool force) {
    ORVELLA_ASSERT_MAIN_THREAD();
    // A preview leaves at once, so it neither changes the type nor records a line.
    if (Previewing()) return;
    if (type < 0 || type > 8) type = 0;
    Brush::clone_control_state& cs = State();
    // Compared with the brush definition and not with the state record, so this must be read
    // before StoreType overwrites it.
    const bool changed = type != Brush::ChosenBrush::get().definition().clone_type;
    // Choosing the same type again keeps the points and offsets, unless force asks for the full
    // path.
    if (!changed && !force) {
        StoreType(type);
        update_void_dispatcher(kClonePointsCategory, false);
    } else {
        const int count = clone_point_count(type);
        // Points are reset only when their number changes. Going from type 3 to type 4 keeps both
        // points and clears just the offsets.
        if (count != cs.clone_max) {
            cs.clone_max = int16_t(count);
            if (Picture::clone_source != nullptr) {
                // Set to the full count because the corner reset supplies every source point at
                // once.
                cs.clone_cnt = int16_t(count);
                CornerReset();
            } else {
                ForgetPoints();
            }
            update_void_dispatcher(kClonePointsCategory, false);
            // CornerReset keeps the destination points when none is awaited. Copying here makes a
            // new point count start from coinciding points instead of ones placed for the old
            // type.
            DestsFromSources();
        }
        StoreType(type);
        ClearOffsets();
        clone_points_changed();
    }
    // quiet holds back the recording only when the type stayed the same; a real change is recorded
    // even then.
    if (!(quiet && !changed)) rec_short_parameter_change(kCloneTypeParameter, int16_t(type));
    RefreshControls();
}

// Resets the counts and offsets but leaves the coordinates in place. Unlike ForgetPoints it does
// not refigure the mapping.
void reset_clone_cp() {
    if (Previewing()) return;
    Brush::clone_control_state& cs = State();
    cs.clone_cnt = 0;
    cs.clone_awaiting = cs.clone_max;
    ClearOffsets();
    PublishAwaiting();
}

void set_clone_src_cp_to_corners() {
    if (Picture::clone_source == nullptr) {
        ForgetPoints();
        return;
    }
    // Marks all source points of the type as placed, so the next source press starts again at the
    // first one.
    State().clone_cnt = State().clone_max;
    CornerReset();
}

void add_clone_src_cp(Point p) {
    Brush::clone_control_state& cs = State();
    // Type 0 has no points, so a press first switches to the one-point type. The switch is forced
    // and recorded.
    if (cs.clone_type == 0 && !Previewing()) set_clone_type(1, false, true);
    // In one-point cloning a new source point begins a new pair, so a new destination is awaited.
    // This also holds just after the switch from type 0 when a source exists, because its corner
    // already counted as placed.
    if (cs.clone_cnt == 1 && cs.clone_type == 1) {
        cs.clone_awaiting = 1;
        PublishAwaiting();
    }
    // A full set starts over: with two points and a count of 2, this press replaces point 0 and
    // leaves the count at 1.
    if (cs.clone_cnt >= cs.clone_max || cs.clone_cnt < 0) cs.clone_cnt = 0;
    // A type without points (a stroke preview kept it at 0) places none.
    if (cs.clone_max == 0) return;
    SetSource(cs.clone_cnt, p.h, p.v);
    ++cs.clone_cnt;
    clone_points_changed();
}

void add_clone_dest_cp(Point p) {
    Brush::clone_control_state& cs = State();
    // Without points there is nothing to place, so only leftover counts and offsets are cleared.
    if (cs.clone_type == 0) {
        ClearOffsets();
        cs.clone_awaiting = 0;
        cs.clone_cnt = 0;
        PublishAwaiting();
        return;
    }
    // n is the number of points still missing, this one included. None awaited means the set is
    // complete, and the press starts a new one.
    const int n = cs.clone_awaiting > 0 ? cs.clone_awaiting : cs.clone_max;
    // With four points and three awaited, n is 3 and the press sets point 1, leaving two awaited.
    // With none awaited, n is 4 and it sets point 0.
    const int i = cs.clone_max - n;
    // Keeps the index inside the four-point arrays if the two counts ever disagree.
    if (i < 0 || i > 3) return;
    SetDest(i, p.h, p.v);
    cs.clone_awaiting = int16_t(n - 1);
    PublishAwaiting();
    clone_points_changed();
}

void clone_src_down(const Document::DocEvent& event) {
    ORVELLA_ASSERT_MAIN_THREAD();
    Picture::canvas* c = event.GetCanvas();
    if (c == nullptr) return;
    Brush::clone_control_state& cs = State();
    // A press in a document that is not the clone source starts its points
    // again in that document.
    if (Picture::clone_source != c && Picture::clone_source != c->clone_picture) cs.clone_cnt = 0;
    // Point is initialised vertical first, and the conversion drops any fraction of the picture
    // position.
    const Point p{int16_t(event.picturePoint.v), int16_t(event.picturePoint.h)};
    add_clone_src_cp(p);
    // The point was added while the old source was still set, so the mapping is refigured once
    // more for the new one. This also applies when the source was the document's own embedded
    // image.
    if (Picture::clone_source != c) {
        Picture::clone_source = c;
        Registered<Picture::IMediaState>::get().clone_source_changed();
        clone_points_changed();
        // A script being recorded chooses the same document again.
        if (const char* name = c->file_name.GetUTF8()) rec_set_clone_source(name);
    }
    clone_session().clone_movie = false;
    Registered<Picture::ICloneSourceServices>::get().redo_windows_menu();
    // Written after the line that chooses the document, so that a replay has the right source
    // before it places the point.
    PutPoint(kCloneSourceAddToken, p.h, p.v);
}

// Only the position is used: a press in any document can set a destination, and the clone source
// stays the same.
void clone_dest_down(const Document::DocEvent& event) {
    ORVELLA_ASSERT_MAIN_THREAD();
    const Point p{int16_t(event.picturePoint.v), int16_t(event.picturePoint.h)};
    add_clone_dest_cp(p);
    Registered<Picture::ICloneSourceServices>::get().redo_windows_menu();
    PutPoint(kCloneDestAddToken, p.h, p.v);
}

// The bits 1, 2 and 4 passed by these three functions are the ones RefreshControls reads back from
// the brush.
void toggle_obey_source_selection(bool on) {
    SetOption(1, kObeySourceSelectionParameter, kObeySourceSelectionCategory, on);
}
void toggle_copy_source_selection(bool on) {
    SetOption(2, kCopySourceSelectionParameter, kCopySourceSelectionCategory, on);
}
void toggle_4_pt_tiling(bool on) { SetOption(4, kFourPointTilingParameter, kFourPointTilingCategory, on); }

bool can_use_tracing_paper(Picture::canvas* c) {
    if (c == nullptr) c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr || Picture::clone_source == nullptr) return false;
    // Tested before the pattern and the embedded images, so a frame stack qualifies without either
    // check as long as a clone source exists.
    if (c->frame_stack != nullptr || c->is_frame_stack) return true;
    if (SourceIsCurrentPattern()) return false;
    return !c->clone_images.empty();
}

bool move_clone_point(bool source, int index, double dx, double dy) {
    // An infinite or undefined step would stay in the stored point and spoil later moves, so it is
    // refused before anything changes.
    if (index < 0 || index > 3 || !std::isfinite(dx) || !std::isfinite(dy)) return false;
    Brush::clone_control_state& cs = State();
    int16_t& h = source ? cs.clone_org_h[index] : cs.clone_dest_h[index];
    int16_t& v = source ? cs.clone_org_v[index] : cs.clone_dest_v[index];
    double* d = source ? cs.clone_src : cs.clone_dest;
    // The whole-pixel value moves by the truncated step and is clamped, while the double takes the
    // full step: a dx of 2.7 adds 2 here and 2.7 there.
    h = int16_t(std::clamp(h + std::trunc(dx), -32768.0, 32767.0));
    v = int16_t(std::clamp(v + std::trunc(dy), -32768.0, 32767.0));
    d[2 * index] += dx;
    d[2 * index + 1] += dy;
    clone_points_changed();
    return true;
}

// Only writes the line; the point itself is moved by move_clone_point. An index outside 0 to 3 is
// dropped silently.
void rec_clone_move(int is_source, int index, double dx, double dy) {
    if (index < 0 || index > 3) return;
    put_clone_move(nullptr, int16_t(is_source != 0), int16_t(index), dx, dy);
}

void init_clone_marker() { HideCloneMarker(); }
void remove_clone_marker() { HideCloneMarker(); }

void update_clone_marker(short h, short v, bool same) {
    Picture::picture* source = Picture::clone_source;
    // The cast gives null for a missing source and for a picture that is not a document, such as a
    // pattern, and no marker is shown then.
    auto* document = dynamic_cast<Picture::canvas*>(source);
    if (document == nullptr || !document->document_canvas) return;
    Picture::canvas* current = Picture::canvas::GetCanvasMainBuffer();
    Document::EditArea* area = nullptr;
    // While image cloning is on and the current document's reference window is open, the marker
    // belongs there and not in the source's own window.
    if (current != nullptr && CloneReferenceIsOpen(*current) && Picture::CloneSourcePanel::get().isImageCloningOn())
        area = current->clone_reference->GetEditArea();
    else
        area = document->GetEditArea();
    // The current document's embedded image has no window of its own: the
    // marker shows in the document's, unless it would sit under the brush.
    if (area == nullptr && current != nullptr && source == current->clone_picture && !same)
        area = current->GetEditArea();
    // The source has no window to draw in, so the marker is left as it was.
    if (area == nullptr) return;
    Tools::clone_markers().markerOnScreen = true;
    Point picturePoint{v, h}, windowPoint{};
    area->picture_point_to_window_point(&picturePoint, &windowPoint);
    Tools::MoveCloneMarker(area, windowPoint, picturePoint);
}

void AttachClonePoints() {
    ORVELLA_ASSERT_MAIN_THREAD();
    // The engine's one-point clone reads the point counts where the mapping
    // keeps them.
    Brush::IChosenBrush& hand = Brush::ChosenBrush::get();
    // Called for its effect on the engine, before the awaiting flag is published and before the
    // adapters can be called.
    hand.point_clone_counts();
    hand.publish_clone_awaiting();
    Tools::CloningServices::set(&Services());
    Brush::EngineCloneHost::set(&EngineHost());
    Registered<Picture::ICloneMapping>::set(&Corners());
    BrushLib::VariantCloning::set(&VariantCloning());
    AttachCloneTokens();
}

void DetachClonePoints() {
    DetachCloneTokens();
    // A service is cleared only while it is still the one registered here, so a replacement set by
    // other code survives. isRegistered is asked before get in each case.
    if (Tools::CloningServices::isRegistered() && &Tools::CloningServices::get() == &Services())
        Tools::CloningServices::set(nullptr);
    if (Brush::EngineCloneHost::isRegistered() && &Brush::EngineCloneHost::get() == &EngineHost())
        Brush::EngineCloneHost::set(nullptr);
    if (Registered<Picture::ICloneMapping>::isRegistered() &&
        &Registered<Picture::ICloneMapping>::get() == &Corners())
        Registered<Picture::ICloneMapping>::set(nullptr);
    if (BrushLib::VariantCloning::isRegistered() && &BrushLib::VariantCloning::get() == &VariantCloning())
        BrushLib::VariantCloning::set(nullptr);
}

} // namespace Zantiq::Orvella::AutoPaint
