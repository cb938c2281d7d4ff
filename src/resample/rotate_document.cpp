// Rotate Canvas and Rotate of the selected layers around the three-shear turn
// of a picture: commits, the canvas's planes exchanged with an undo record,
// turned layers put in the old ones' places, the angle dialog.
#include "resample/rotate_document.h"

#include <cmath>
#include <new>
#include <numbers>
#include <string>
#include <vector>

#include "databinding/data_source.h"
#include "picture/canvas.h"
#include "picture/document_parts_neighbour.h"
#include "picture/document_windows_neighbour.h"
#include "picture/layer_bounds.h"
#include "picture/layers_neighbour.h"
#include "picture/masks_neighbour.h"
#include "picture/picture.h"
#include "picture/picture_create.h"
#include "picture/undo.h"
#include "picture/undo_entry.h"
#include "picture/undo_kinds.h"
#include "picture/undo_masks.h"
#include "picture/undo_neighbour.h"
#include "platform/core/registered.h"
#include "platform/strings/string_table.h"
#include "resample/layer_turns.h"
#include "resample/rotate_picture.h"
#include "resources/alerts.h"

namespace Zantiq::Orvella::Resample {

namespace {

constexpr short kTurnFailedAlert = 249;
constexpr double kTurnPi = std::numbers::pi;

// The operation in hand: its angle, its centre (16.16) and, while the layers
// of a canvas rotation turn, the half growth of the canvas.
struct TurnInHand {
    Picture::canvas* c = nullptr;
    double degrees = 0;
    // Positions are 16.16 fixed point held in 64 bits, so adding a growth shifted left by 16 or
    // subtracting two far-apart centres cannot overflow as it could in 32 bits.
    int64_t centre_x = 0, centre_y = 0;
    // Whole pixels, filled in by TurnCanvas and read by TurnLayer. They stay zero when only the
    // selection turns, because the canvas keeps its size then.
    int grow_x = 0, grow_y = 0;
};

void InvalidateTurned(Picture::canvas* c, Picture::cruiser* item) {
    Rect r = item->bounds;
    Registered<Picture::IDocumentWindows>::get().inval_back(c, nullptr, &r);
}

// A layer replaced by its turned copy in the same place of the list; the old
// one is kept by the undo entry. False (the old layer kept) when the turn
// failed or the copy would land beyond the coordinates a layer can take.
bool TurnLayer(TurnInHand& s, Picture::layer* old) {
    Picture::canvas* c = s.c;
    InvalidateTurned(c, old);
    const Rect was = old->bounds;
    RotationGeometry g;
    Picture::picture* turned_picture = rotate_picture(old, s.degrees * kTurnPi / 180.0, true, &g);
    // The cast gives null both when no picture came back and when the picture is not a layer. Only
    // the second case leaves something to dispose of.
    auto* made = dynamic_cast<Picture::layer*>(turned_picture);
    if (made == nullptr) {
        if (turned_picture) dispose_picture(turned_picture);
        return false;
    }
    // Only the hidden and clone-source flags are carried over to the copy here, so a hidden layer
    // stays hidden after its turn.
    made->flags |= old->flags & (Picture::kCruiserHidden | Picture::kCruiserCloneSourceImage);
    // The old centre, where a canvas rotation has already moved the image.
    const int64_t cx = fixed_middle(was.left, was.right) + (int64_t(s.grow_x) << 16);
    // With left 100, right 200 and a half growth of 25, the centre is taken as 175: the spot the
    // layer's middle has in the resized canvas, although its own bounds still hold the old
    // numbers.
    const int64_t cy = fixed_middle(was.top, was.bottom) + (int64_t(s.grow_y) << 16);
    int64_t tx = 0, ty = 0;
    turn_about(cx, cy, s.centre_x, s.centre_y, s.degrees, tx, ty);
    // The copy's own centre in canvas coordinates: its origin plus the centre that rotate_picture
    // reported. The placement moves this point onto the turned centre, so the larger bounds of a
    // turned layer do not shift the image.
    const int64_t nx = (int64_t(made->h) << 16) + g.center_x, ny = (int64_t(made->v) << 16) + g.center_y;
    return place_transformed_copy(c, old, made, nx, ny, tx, ty, true, kTurnFailedAlert);
}

// A group's members turn one by one; its rectangle follows.
bool TurnItem(TurnInHand& s, Picture::cruiser* item) {
    return transform_item(s.c, item, [&s](Picture::layer* l) { return TurnLayer(s, l); });
}

// The canvas's planes, size and path selections exchanged with its turned
// copy; the undo entry keeps the old ones in a whole-picture record, with
// the half growth the view moves by. False (nothing changed) when the turn
// failed.
bool TurnCanvas(TurnInHand& s, Picture::undo_stack_entry* entry) {
    Picture::canvas* c = s.c;
    Registered<Picture::IDocumentWindows>::get().inval_back(c, nullptr, nullptr);
    RotationGeometry g;
    Picture::picture* turned = rotate_picture(c, s.degrees * kTurnPi / 180.0, true, &g);
    if (turned == nullptr) return false;
    auto* record = new (std::nothrow) Picture::picture_data_swap();
    // The record and the entry are both checked before the canvas is touched, so on this path it
    // is enough to free the new objects and the canvas is still as it was.
    if (record == nullptr || entry == nullptr) {
        delete record;
        dispose_picture(turned);
        stop_alert(kTurnFailedAlert);
        return false;
    }
    // The queue must be initialised before anything else uses it: the swap below and the
    // emptyqueue test for keeps_friskets both work on it, even when the turned copy brings no path
    // selections.
    initqueue(&record->friskets);
    record->is_canvas = true;
    record->picture_ = c;
    record->saved_height = turned->height;
    record->saved_width = turned->width;
    record->saved_bounds = Rect{0, 0, turned->height, turned->width};
    record->saved_origin_h = 0;
    record->saved_origin_v = 0;
    record->pixels_db = turned->pixel_db;
    record->depth_db = turned->depth_db;
    record->plane2_db = turned->water_db;
    record->wet_db = turned->wet_db;
    record->wet = turned->digital_wet;
    // The record owns the wet data from here on. Clearing the pointer keeps the later disposal of
    // the turned picture from reaching it.
    turned->digital_wet = nullptr;
    if (turned->frisket_queue.next != nullptr) Picture::undo_swap_queue_contents(&record->friskets, &turned->frisket_queue);
    // The old size is copied now because the swaps below overwrite it, and both the half growth
    // and the turning of the grids need it.
    const int old_w = c->width, old_h = c->height;
    // Half the change in size, negative when a side shrinks. A canvas of 400 by 300 that becomes
    // 300 by 400 gives -50 across and 50 down. An odd difference is cut toward zero.
    record->dh = int16_t((turned->width - old_w) / 2);
    record->dv = int16_t((turned->height - old_h) / 2);
    // The grids are copied, not exchanged, and this must happen before RotateGoldenGrid and
    // RotateLayoutGrid change the canvas's own settings further down.
    record->has_golden_grid = c->golden_grid_enabled;
    if (record->has_golden_grid) record->golden_grid = c->golden_grid;
    record->has_layout_grid = c->layout_grid_enabled;
    if (record->has_layout_grid) record->layout_grid = c->layout_grid;
    const bool had_friskets = c->frisket_queue.next != nullptr && !emptyqueue(&c->frisket_queue);
    // True when either side has path selections, so the exchange also runs when only the old
    // canvas had some, and the record then holds them for undo.
    record->keeps_friskets = had_friskets || !emptyqueue(&record->friskets);
    // The record now takes the canvas's side and the canvas the turned one.
    std::swap(c->height, record->saved_height);
    std::swap(c->width, record->saved_width);
    std::swap(c->bounds, record->saved_bounds);
    std::swap(c->h, record->saved_origin_h);
    std::swap(c->v, record->saved_origin_v);
    std::swap(c->pixel_db, record->pixels_db);
    std::swap(c->depth_db, record->depth_db);
    std::swap(c->water_db, record->plane2_db);
    std::swap(c->wet_db, record->wet_db);
    std::swap(c->digital_wet, record->wet);
    if (record->keeps_friskets) {
        // A null next pointer marks a queue that was never set up; it is initialised first so that
        // the exchange works on a valid, empty list.
        if (c->frisket_queue.next == nullptr) initqueue(&c->frisket_queue);
        Picture::undo_swap_queue_contents(&record->friskets, &c->frisket_queue);
    }
    c->selection_rect = Rect{0, 0, c->height, c->width};
    // The canvas holds the turned planes now; the free picture lets go.
    for (Picture::picture_database Picture::picture::*plane : {&Picture::picture::pixel_db, &Picture::picture::depth_db, &Picture::picture::water_db, &Picture::picture::wet_db}) {
        (turned->*plane).release();
        (c->*plane).owner = c;
    }
    // The disposal comes only after the loop has released the four planes, since the canvas now
    // uses the same ones.
    dispose_picture(turned);
    insqueue(entry->data_swaps.prev, &record->link);
    c->changes = true;
    if (record->keeps_friskets) Registered<Picture::IMasks>::get().change_friskets(c);
    const double radians = s.degrees * kTurnPi / 180.0;
    c->RotateGoldenGrid(radians, short(old_w), short(old_h));
    c->RotateLayoutGrid(radians, short(old_w), short(old_h));
    if (auto* area = c->GetEditArea())
        Registered<Picture::IDocumentWindows>::get().canvas_size_picture_translate(
            area, c, record->dh, record->dv, true, false, true);
    // Stored for the layers, which turn after the canvas and need the shift to find their old
    // centres in the new coordinates.
    s.grow_x = record->dh;
    s.grow_y = record->dv;
    Registered<Picture::IUndoServices>::get().menu_update();
    Registered<Picture::IDocumentWindows>::get().inval_back(c, nullptr, nullptr);
    return true;
}

// The kinds that are committed to image layers before the document turns.
bool NeedsCommit(const Picture::cruiser* item) {
    if (item == nullptr) return false;
    // The range test relies on the order of the kind constants: each kind numbered from
    // kCruiserShape to kCruiserText counts as needing a commit.
    if (item->kind >= Picture::kCruiserShape && item->kind <= Picture::kCruiserText) return true;
    const auto* l = dynamic_cast<const Picture::layer*>(item);
    return item->kind == Picture::kCruiserImage && l != nullptr && l->is_reference;
}

// The turn of the selected shapes' points about their mean centre, by the
// angle's 2.30 cosine and sine.
struct TurnPoints {
    int32_t centre_x = 0, centre_y = 0;
    double m[4] = {0, 0, 0, 0};

    explicit TurnPoints(double degrees, FixedCentre centre) : centre_x(centre.x), centre_y(centre.y) {
        // The angle is first brought to 16.16 radians. For 90 degrees, 1.5707963 times 65536 plus
        // 0.5 is 102944.2, which is cut to 102944, so the angle used is about 1.570801.
        const double fixed_angle = std::trunc(0.5 + degrees * kTurnPi / 180.0 * 65536.0) / 65536.0;
        const double cosine = std::round(std::cos(fixed_angle) * 1073741824.0);
        const double sine = std::round(std::sin(fixed_angle) * 1073741824.0);
        m[0] = cosine;
        m[1] = -sine;
        m[2] = sine;
        m[3] = cosine;
    }
    // A static function with a context pointer, because move_selected_shape_points takes a plain
    // callback. Each product is cut to a whole unit before the sum, so the two parts are rounded
    // separately.
    static void move(void* context, int32_t& x, int32_t& y) {
        const auto& t = *static_cast<const TurnPoints*>(context);
        const double dx = double(x) - t.centre_x, dy = double(y) - t.centre_y;
        const auto part = [](double m, double d) { return std::trunc(m * d / 1073741824.0); };
        const double nx = t.centre_x + part(t.m[0], dx) + part(t.m[2], dy);
        const double ny = t.centre_y + part(t.m[1], dx) + part(t.m[3], dy);
        // The clamp comes before the cast because converting a double outside the 32-bit range to
        // an integer is undefined. Points thrown too far end up at the limit.
        x = int32_t(std::fmax(std::fmin(nx, 2147483647.0), -2147483648.0));
        y = int32_t(std::fmax(std::fmin(ny, 2147483647.0), -2147483648.0));
    }
};

} // namespace

// Turns a point about a centre, all in 16.16. Since y grows downward, a positive angle turns
// counterclockwise on screen: about (100, 100), the point (110, 100) turned by 90 degrees lands at
// (100, 90), to within one 65536th.
void turn_about(int64_t x, int64_t y, int64_t centre_x, int64_t centre_y, double degrees, int64_t& out_x,
                int64_t& out_y) {
    const double theta = degrees * kTurnPi / 180.0;
    // Cosine and sine are rounded to the nearest 65536th, halves away from zero. This makes right
    // angles exact: the tiny cosine that floating point gives for 90 degrees becomes 0 and the
    // sine becomes 1.
    const double cosine = std::trunc(std::cos(theta) * 65536.0 + (std::cos(theta) < 0 ? -0.5 : 0.5)) / 65536.0;
    const double sine = std::trunc(std::sin(theta) * 65536.0 + (std::sin(theta) < 0 ? -0.5 : 0.5)) / 65536.0;
    const double dx = double(x - centre_x), dy = double(y - centre_y);
    out_x = centre_x + int64_t(std::trunc(dx * cosine + dy * sine + 0.5));
    out_y = centre_y + int64_t(std::trunc(-dx * sine + dy * cosine + 0.5));
}

bool place_layer_centre(Picture::layer* l, int64_t centre_x, int64_t centre_y, int64_t target_x, int64_t target_y) {
    if (l == nullptr) return false;
    // A layer moves by whole pixels only. Adding 0x8000 before the shift rounds to the nearest,
    // halves upward: a distance of 2.5 gives 3 and one of -2.5 gives -2.
    const int64_t dx = (target_x - centre_x + 0x8000) >> 16, dy = (target_y - centre_y + 0x8000) >> 16;
    constexpr int64_t kLeast = -32768 + Picture::kFloatingBorder, kMost = 32767 - Picture::kFloatingBorder;
    const auto fits = [](int64_t v) { return v >= kLeast && v <= kMost; };
    // Every edge and the origin are tested before any field is written, so a refusal leaves the
    // layer unchanged and the 16-bit casts below cannot wrap.
    if (!fits(l->bounds.left + dx) || !fits(l->bounds.right + dx) || !fits(l->bounds.top + dy) ||
        !fits(l->bounds.bottom + dy) || !fits(l->h + dx) || !fits(l->v + dy))
        return false;
    const auto moved = [](int16_t v, int64_t d) { return int16_t(v + d); };
    l->bounds = Rect{moved(l->bounds.top, dy), moved(l->bounds.left, dx), moved(l->bounds.bottom, dy),
                     moved(l->bounds.right, dx)};
    l->selection_bounds = l->bounds;
    l->h = moved(l->h, dx);
    l->v = moved(l->v, dy);
    return true;
}

bool do_rotate_document(double degrees, bool interactive) {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr || !std::isfinite(degrees)) return false;
    IRotationCompanions& companions = Registered<IRotationCompanions>::get();
    // A turned canvas is never larger than a new document may be.
    double angle = degrees * kTurnPi / 180.0;
    ShearPlan plan;
    // The size is planned from the angle alone, before any commit or undo step, so a refusal here
    // leaves the document as it was. The normalising must come first because the plan uses its
    // result.
    if (!normalize_angle(angle) || !plan_shears(c->width, c->height, angle, plan) ||
        plan.width > Picture::kMaxDocumentSide || plan.height > Picture::kMaxDocumentSide) {
        error("The turned canvas would be larger than a document may be.");
        return false;
    }
    std::vector<Picture::cruiser*> to_commit;
    // The items are gathered before any is committed, so a declined question returns with nothing
    // changed and the commits do not disturb the walk over the list.
    for (Picture::cruiser* item : all_items(c))
        if (NeedsCommit(item)) to_commit.push_back(item);
    if (!to_commit.empty()) {
        // The last one found is the one the question names.
        if (interactive && !companions.confirm_commit(to_commit.back())) return false;
        for (Picture::cruiser* item : to_commit) (void)companions.commit_layer(item);
    }
    TurnInHand s;
    s.c = c;
    s.degrees = degrees;
    s.centre_x = int64_t(c->width / 2) << 16;
    s.centre_y = int64_t(c->height / 2) << 16;
    if (!init_other_undo(c, Picture::undo_op::rotation, kRotateCanvasLineToken, false)) {
        stop_alert(kOutOfMemoryAlert);
        return false;
    }
    (void)Picture::save_user_masks_for_undo(c);
    Picture::undo_stack_entry* entry = newest_undo_entry(c);
    // Undo makes the current layer (or the one it was replaced by) current again.
    if (entry != nullptr) entry->predecessor = c->selected_cruiser;
    if (!TurnCanvas(s, entry)) {
        // Without the canvas nothing turned: no step is left behind.
        Picture::done_with_undo();
        Picture::undo(true, true);
        return false;
    }
    // The canvas has its new size now, so the layers turn about the new middle. For 400 by 300
    // becoming 300 by 400, a layer centred at (200, 150) is shifted by (-50, 50) to (150, 200),
    // which is exactly that middle.
    s.centre_x = int64_t(c->width / 2) << 16;
    s.centre_y = int64_t(c->height / 2) << 16;
    std::vector<Picture::cruiser*> top;
    // The links are copied out first because turning an item puts a new one in its place in this
    // same list, which would upset a walk in progress.
    for (Utility::queue* q = c->children.next; q != nullptr && q != &c->children; q = q->next)
        top.push_back(Picture::cruiser::FromLink(q));
    // A failed item does not stop the run: it keeps its old layer while the others still turn.
    for (Picture::cruiser* item : top) (void)TurnItem(s, item);
    Picture::done_with_undo();
    if (c->thumbnails) Registered<Picture::IDocumentParts>::get().empty_thumbnails(c->thumbnails);
    if (c->GetEditArea() != nullptr) c->clone_update_pending = true;
    Picture::ILayersModel& model = Registered<Picture::ILayersModel>::get();
    model.layers_changed(c);
    Registered<Picture::IMasks>::get().mask_list_reset();
    model.flo_reset(true);
    model.update_menus();
    record_rotation_line(kRotateCanvasLineToken, degrees);
    return true;
}

// Turns the dialog's radians into degrees from -180 to 180, so 270 becomes -90 while 180 stays.
// Values that are not finite or exceed a whole turn are refused, and the output is then left
// untouched.
bool dialog_degrees(float radians, float& degrees) {
    const float turned = float(double(radians * 180.0f) / kTurnPi);
    if (!std::isfinite(turned) || turned > 360.0f || turned < -360.0f) return false;
    float d = turned;
    while (d > 180.0f) d -= 360.0f;
    while (d < -180.0f) d += 360.0f;
    degrees = d;
    return true;
}

void rotate_document(const RotateDialogRunner& run) {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr || run == nullptr) return;
    // Declared outside the loop, so the same source serves each retry after a warning. It starts
    // from the canvas's 16.16 rotation converted to a float.
    Zantiq::Orvella::DataBinding::DataSource<float> angle{"Dialog-Rotate-Angle-Percent",
                                                          float(c->rotation / 65536.0), false};
    for (;;) {
        // A result other than 1 ends the dialog without turning anything. A valid angle also ends
        // it, whatever the rotation returns; only a refused angle shows the warning and asks
        // again.
        if (run(L"Rotate Selection") != 1) return;
        float degrees = 0;
        if (dialog_degrees(angle.getValue(), degrees)) {
            (void)do_rotate_document(degrees, true);
            return;
        }
        bool found = false;
        std::wstring warning =
            Zantiq::Orvella::Platform::String::Table::instance()->getString(L"Rotate-Selection", L"Warning", found);
        if (!found || warning.empty()) warning = L"The angle must lie within a whole turn either way.";
        (void)caution_alert(1, 0, TKvoStringUTF8(warning), 0);
    }
}

void rotate_selection(double degrees) {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr || !std::isfinite(degrees)) return;
    Picture::cruiser* current = c->selected_cruiser;
    if (current != nullptr && shapes_only(current)) {
        // Shapes keep their outlines: only their points move, about one shared mean centre, so no
        // pixels are resampled.
        TurnPoints turn(degrees, mean_selected_centre(c, true));
        move_selected_shape_points(c, kRotateSelectionToken, &TurnPoints::move, &turn);
    } else if (current != nullptr && images_only(current)) {
        // Reference layers become plain image layers before they turn.
        IRotationCompanions& companions = Registered<IRotationCompanions>::get();
        for (Picture::cruiser* item : selected_items(c))
            if (NeedsCommit(item)) (void)companions.commit_layer(item);
        // Read again because a commit may have changed which item is selected; the type test is
        // repeated for the same reason.
        current = c->selected_cruiser;
        if (current != nullptr && images_only(current)) {
            // One centre, the middle of the current item's bounds, serves all the selected layers,
            // so they turn together as one arrangement rather than each about itself.
            TurnInHand s{.c = c,
                         .degrees = degrees,
                         .centre_x = fixed_middle(current->bounds.left, current->bounds.right),
                         .centre_y = fixed_middle(current->bounds.top, current->bounds.bottom)};
            transform_selected_items(c, kRotateSelectionToken,
                                     [&s](Picture::layer* l) { return TurnLayer(s, l); });
        }
    }
    finish_layer_transform(c);
    record_rotation_line(kRotateSelectionToken, degrees);
}

} // namespace Zantiq::Orvella::Resample
