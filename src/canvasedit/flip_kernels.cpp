// Mirroring pixels, channels, layers and path selections row by row through
// the tile store, with progress, cancel and redraw.
#include "canvasedit/flip_kernels.h"

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "brush/engine/active_brush.h"
#include "brush/media/digital_wet.h"
#include "layers/layer_tree.h"
#include "masks/channel_list.h"
#include "masks/channel_transform.h"
#include "masks/frisket.h"
#include "masks/frisket_ops.h"
#include "masks/frisket_queue_ops.h"
#include "masks/frisket_render.h"
#include "masks/layer_mask.h"
#include "masks/layer_mask_fit.h"
#include "picture/canvas.h"
#include "picture/layer_bounds.h"
#include "picture/layers_neighbour.h"
#include "picture/picture.h"
#include "picture/selections_neighbour.h"
#include "picture/tile_store.h"
#include "picture/undo.h"
#include "picture/undo_entry.h"
#include "rip/tile.h"
#include "platform/classic/quickdraw.h"
#include "resources/alerts.h"
#include "resources/common_routines.h"
#include "resources/progress.h"
#include "shapes/shape_layers.h"
#include "shapes/shape_paths.h"

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace Zantiq::Orvella::CanvasEdit {

namespace {

constexpr uint32_t kColour = 0x00FFFFFFu, kTop = 0xFF000000u;
// The value every layer copy gives the digital-wet state it builds.
constexpr int16_t kWetCopyCode = 153;

bool Horizontal(FlipAxis axis) { return axis == FlipAxis::horizontal; }

// One titled progress report for a kernel's passes ("Flipping ..." of
// string list 1), closed when the kernel returns.
class FlipProgress {
public:
    FlipProgress(FlipAxis axis, long steps) : mSteps(std::max(steps, 1L)) {
        wk_start(std::string(Horizontal(axis) ? "Str#|1_48" : "Str#|1_49"));
    }
    ~FlipProgress() { end(); }
    FlipProgress(const FlipProgress&) = delete;
    FlipProgress& operator=(const FlipProgress&) = delete;

    // One more row or pair done; true when the user cancelled.
    bool step() {
        ++mDone;
        return wk_fraction(float(double(mDone) / double(mSteps)), true);
    }
    // Steps up to `done` of them, each as step(); true at the first the user
    // cancelled.
    bool step_to(long done) {
        while (mDone < done)
            if (step()) return true;
        return false;
    }
    long done() const { return mDone; }
    void end() {
        if (mOpen) wk_done();
        mOpen = false;
    }

private:
    long mSteps;
    long mDone = 0;
    bool mOpen = true;
};

// A cancel, or a row the store refused: the progress ends, the open entry is
// undone (everything changed so far comes back) and `aborted` stays set.
FlipResult Abandon(FlipProgress& progress, bool refused) {
    progress.end();
    if (refused) (void)stop_alert(kOutOfMemoryAlert);
    Picture::undo(true, true);
    aborted = true;
    return FlipResult::cancelled;
}

// Row buffers; false (alert 11) when they cannot be had.
bool Buffers(std::vector<uint32_t>& a, std::vector<uint32_t>& b, int count, bool two) {
    try {
        a.assign(size_t(count), 0u);
        if (two) b.assign(size_t(count), 0u);
        return true;
    } catch (const std::bad_alloc&) {
        (void)stop_alert(kOutOfMemoryAlert);
        return false;
    }
}

// The planes mirrored with the colour plane: impasto depth, then wet paint.
bool Live(const Picture::picture_database& db) { return db.valid(); }

// One plane's rows [top, bottom) from column `left`, `count` wide, mirrored
// in place. The step count of the progress is rows (horizontal) or pairs.
enum class Pass { ok, refused, cancelled };
Pass MirrorPlane(RIP::IPictureDatabase* db, int top, int bottom, int left, int count, FlipAxis axis, bool keep_top,
                 std::vector<uint32_t>& a, std::vector<uint32_t>& b, FlipProgress& progress) {
    if (Horizontal(axis)) {
        for (int y = top; y < bottom; ++y) {
            if (!tile_store::get_row(db, y, left, count, a.data())) return Pass::refused;
            if (keep_top)
                reverse_colours_keep_top(a.data(), count);
            else
                std::reverse(a.begin(), a.begin() + count);
            if (!tile_store::put_row(db, y, left, count, a.data())) return Pass::refused;
            if (progress.step()) return Pass::cancelled;
        }
        return Pass::ok;
    }
    for (int k = 0; top + k < bottom - 1 - k; ++k) {
        const int upper = top + k, lower = bottom - 1 - k;
        if (!tile_store::get_row(db, upper, left, count, a.data()) ||
            !tile_store::get_row(db, lower, left, count, b.data()))
            return Pass::refused;
        if (keep_top)
            swap_colours_keep_top(a.data(), b.data(), count);
        else
            std::swap_ranges(a.begin(), a.begin() + count, b.begin());
        if (!tile_store::put_row(db, upper, left, count, a.data()) ||
            !tile_store::put_row(db, lower, left, count, b.data()))
            return Pass::refused;
        if (progress.step()) return Pass::cancelled;
    }
    return Pass::ok;
}

long StepsOf(FlipAxis axis, int rows) { return Horizontal(axis) ? rows : rows / 2; }

// 16.16 mirror line of a rectangle's two edges on the axis.
int32_t MirrorLine(const Rect& r, FlipAxis axis) {
    const int32_t sum = Horizontal(axis) ? int32_t(r.left) + r.right : int32_t(r.top) + r.bottom;
    return sum * 32768;
}

bool IsImageLayer(const Picture::cruiser* item) { return item != nullptr && item->kind == Picture::kCruiserImage; }

// A group whose members, at every depth, are all of one kind (groups inside
// allowed); an empty group is neither.
template <class Test>
bool GroupOfAll(const Picture::cruiser* item, Test test) {
    if (item == nullptr || item->kind != Picture::kCruiserGroup) return false;
    auto* group = static_cast<const Picture::cruiser_group*>(item);
    if (group->children.next == nullptr ||
        emptyqueue(const_cast<Utility::queue*>(&group->children)))
        return false;
    for (Utility::queue* q = group->children.next; q != &group->children; q = q->next) {
        Picture::cruiser* member = Picture::cruiser::FromLink(q);
        if (member->kind == Picture::kCruiserGroup ? !GroupOfAll(member, test) : !test(member)) return false;
    }
    return true;
}
bool is_group_of_all_real_pictures(const Picture::cruiser* item) {
    return GroupOfAll(item, [](const Picture::cruiser* m) {
        auto* l = dynamic_cast<const Picture::layer*>(m);
        return IsImageLayer(m) && l != nullptr && !l->is_reference;
    });
}

// The mirror of a shape's points: x to total − x (or y).
struct ShapeMirror {
    int32_t total;
    bool horizontal;
};
void MirrorPoint(void* context, Utility::CFixedPoint2& p) {
    const auto* m = static_cast<const ShapeMirror*>(context);
    if (m->horizontal)
        p.x = m->total - p.x;
    else
        p.y = m->total - p.y;
}

void MirrorShape(Picture::canvas* c, Picture::cruiser* item, ShapeMirror& mirror) {
    Picture::ISelections& selections = Registered<Picture::ISelections>::get();
    selections.inval_floating_selection(c, item, nullptr);
    Shapes::transform_shape(item, &MirrorPoint, &mirror);
    selections.inval_floating_selection(c, item, nullptr);
}

// Mirrors a layer mask about the middle of `r` (canvas coordinates). The
// mask's own flip mirrors about whole columns; an odd sum of the edges puts
// the mirror line on a pixel's middle, so the result moves one further.
void MirrorLayerMask(Picture::canvas* c, Picture::cruiser* d, const Rect& r, FlipAxis axis) {
    layer_mask* m = d->mask;
    if (m == nullptr) return;
    const int sum = Horizontal(axis) ? r.left + r.right : r.top + r.bottom;
    const int floor_half = sum >= 0 ? sum / 2 : -((1 - sum) / 2);
    const bool odd = (sum & 1) != 0;
    const bool flipped = Horizontal(axis) ? m->FlipHorizontal(short(floor_half)) : m->FlipVertical(short(floor_half));
    if (!flipped) {
        (void)stop_alert(kOutOfMemoryAlert);
        return;
    }
    if (odd) {
        if (Horizontal(axis))
            OffsetRect(&m->extent, 1, 0);
        else
            OffsetRect(&m->extent, 0, 1);
    }
    (void)layer_mask_cover_oversize(d, Rect{0, 0, c->height, c->width}, false);
    d->cache_dirty = true;
}

// Replaces the image layer `l` of the main canvas by a mirrored duplicate in
// its place; the duplicate is left in `made` (null when none could be made).
FlipResult MirrorImageLayer(Picture::canvas* c, Picture::layer* l, FlipAxis axis, int wetMethod, Picture::layer*& made) {
    made = nullptr;
    Picture::ILayersModel& layers = Registered<Picture::ILayersModel>::get();
    recompute_mask_bounds(l, false);
    Rect area = l->bounds;
    auto* d = dynamic_cast<Picture::layer*>(layers.duplicate_layer_blank(l, &area));
    if (d == nullptr) return FlipResult::nothing;
    if (l->mask != nullptr && !copy_layer_mask(c, l, d, d->bounds)) {
        dispose_cruiser(d);
        (void)stop_alert(kOutOfMemoryAlert);
        return FlipResult::no_memory;
    }
    d->selected = l->selected;
    d->flags = l->flags;
    d->in_group = l->in_group;
    auto* parent = dynamic_cast<Picture::picture*>(static_cast<Picture::cruiser*>(Layers::containing_group_of(l)));
    Utility::insqueue(&l->link, &d->link);
    add_undo_insert(d, parent, c);
    layers.RunCreateRawLayer(c, d);
    add_undo_delete(l, parent);
    layers.removeFromLayerView(l);
    layers.DisposeWrapperForCruiser(l);
    // Records of no move keep a selected layer selected through undo (the
    // layer) and redo (its duplicate): undo keeps the layers its moves name.
    if (l->selected) {
        add_undo_trans(l, 0, 0);
        add_undo_trans(d, 0, 0);
    }
    made = d;

    // The bounds' width and height; none when they are empty.
    int w = l->bounds.right - l->bounds.left, h = l->bounds.bottom - l->bounds.top;
    if (w <= 0 || h <= 0) w = h = 0;
    struct Plane {
        Picture::picture_database* from;
        Picture::picture_database* to;
    };
    const Plane planes[] = {{&l->pixel_db, &d->pixel_db}, {&l->depth_db, &d->depth_db}, {&l->wet_db, &d->wet_db}};
    long steps = 0;
    for (const Plane& p : planes)
        if (Live(*p.from) && Live(*p.to)) steps += StepsOf(axis, h);
    FlipProgress progress(axis, steps);
    // The layer's store in its own coordinates, and its bounds inside it.
    const Rect store{0, 0, l->height, l->width};
    Rect inside{int16_t(l->bounds.top - l->v), int16_t(l->bounds.left - l->h), int16_t(l->bounds.bottom - l->v),
                int16_t(l->bounds.right - l->h)};
    if (h == 0) inside = Rect{0, 0, 0, 0};
    else if (inside.top < 0 || inside.left < 0 || inside.bottom > store.bottom || inside.right > store.right)
        return Abandon(progress, true);
    const bool horizontal = Horizontal(axis);
    for (const Plane& p : planes) {
        if (!Live(*p.from) || !Live(*p.to)) continue;
        RIP::IPictureDatabase* from = p.from->get();
        RIP::IPictureDatabase* to = p.to->get();
        // The words outside the bounds go over as they are.
        const auto copied = [&](int top, int left, int bottom, int right) {
            return tile_store::copy_block(from, top, left, bottom - top, right - left, to, top, left, false, false,
                                          0xFF000000u);
        };
        if (!copied(0, 0, inside.top, store.right) || !copied(inside.bottom, 0, store.bottom, store.right) ||
            !copied(inside.top, 0, inside.bottom, inside.left) ||
            !copied(inside.top, inside.right, inside.bottom, store.right))
            return Abandon(progress, true);
        // The bounds mirrored, a band of target tile rows at a time, each
        // band's source rows read tile by tile and written straight into the
        // duplicate's tiles.
        const long first = progress.done();
        for (int k = 0; k < h;) {
            const int y = inside.top + k, next = std::min<int>(inside.bottom, (y / RIP::kTileSize + 1) * RIP::kTileSize);
            const int rows = next - y;
            const int source = horizontal ? y : inside.top + (h - k - rows);
            if (!tile_store::copy_block(from, source, inside.left, rows, w, to, y, inside.left, horizontal, !horizontal,
                                        0xFF000000u))
                return Abandon(progress, true);
            k += rows;
            if (progress.step_to(first + (horizontal ? k : k / 2))) return Abandon(progress, false);
        }
    }
    progress.end();
    if (l->digital_wet != nullptr && Live(d->wet_db) && d->digital_wet == nullptr)
        d->digital_wet = new (std::nothrow) Brush::DigitalWet(d, kWetCopyCode, false, wetMethod);
    MirrorLayerMask(c, d, d->bounds, axis);
    // The duplicate's path selections, in layer coordinates.
    if (d->frisket_queue.next != nullptr && !emptyqueue(&d->frisket_queue)) {
        Rect local = d->bounds;
        OffsetRect(&local, int16_t(-l->h), int16_t(-l->v));
        flip_frisket_queue_about(&d->frisket_queue, local, axis);
    }
    return FlipResult::done;
}

// Mirrors an image layer, or every member of a group of them, about the line
// whose edges sum to `sum` (canvas coordinates, on the axis): each layer is
// mirrored in place, then moved by sum − (its two edges). The duplicates made
// are collected in `made`.
FlipResult MirrorAbout(Picture::canvas* c, Picture::cruiser* item, FlipAxis axis, int sum, int wetMethod,
                       std::vector<Picture::layer*>& made) {
    Picture::ILayersModel& layers = Registered<Picture::ILayersModel>::get();
    if (item->kind == Picture::kCruiserGroup) {
        auto* group = static_cast<Picture::cruiser_group*>(item);
        std::vector<Picture::cruiser*> members;
        for (Utility::queue* q = group->children.next; q != &group->children; q = q->next)
            members.push_back(Picture::cruiser::FromLink(q));
        for (Picture::cruiser* member : members) {
            const FlipResult r = MirrorAbout(c, member, axis, sum, wetMethod, made);
            if (r == FlipResult::cancelled || r == FlipResult::no_memory) return r;
        }
        layers.compute_group_rect(group);
        return FlipResult::done;
    }
    auto* l = dynamic_cast<Picture::layer*>(item);
    if (l == nullptr || !IsImageLayer(item)) return FlipResult::nothing;
    Picture::layer* d = nullptr;
    const bool current = c->selected_cruiser == item;
    const FlipResult r = MirrorImageLayer(c, l, axis, wetMethod, d);
    if (d != nullptr && r != FlipResult::cancelled) {
        if (current) layers.set_floating_picture(c, d, false, true);
        const int edges = Horizontal(axis) ? d->bounds.left + d->bounds.right : d->bounds.top + d->bounds.bottom;
        const int move = sum - edges;
        if (move != 0)
            layers.translate_floater(d, short(Horizontal(axis) ? move : 0), short(Horizontal(axis) ? 0 : move),
                                     Rect{0, 0, c->height, c->width});
        made.push_back(d);
    }
    return r;
}

} // namespace

bool is_group_of_all_shapes(const Picture::cruiser* item) {
    return GroupOfAll(item, [](const Picture::cruiser* m) { return m->kind == Picture::kCruiserShape; });
}

void reverse_colours_keep_top(uint32_t* row, int count) {
    for (int i = 0, j = count - 1; i < j; ++i, --j) {
        const uint32_t a = row[i], b = row[j];
        row[i] = (a & kTop) | (b & kColour);
        row[j] = (b & kTop) | (a & kColour);
    }
}

void swap_colours_keep_top(uint32_t* a, uint32_t* b, int count) {
    for (int i = 0; i < count; ++i) {
        const uint32_t x = a[i], y = b[i];
        a[i] = (x & kTop) | (y & kColour);
        b[i] = (y & kTop) | (x & kColour);
    }
}

void flip_frisket_queue_about(Utility::queue* q, const Rect& r, FlipAxis axis) {
    if (q == nullptr || q->next == nullptr || emptyqueue(q)) return;
    Masks::flip_frisket_queue(q, MirrorLine(r, axis), Horizontal(axis));
    ::frisket_bounds_queue(q, false);
}

FlipResult flip_picture_rect(Picture::picture* p, const Rect& given, FlipAxis axis) {
    if (p == nullptr) return FlipResult::nothing;
    Rect r = given;
    r.top = std::max<int16_t>(r.top, 0);
    r.left = std::max<int16_t>(r.left, 0);
    r.bottom = std::min<int16_t>(r.bottom, p->height);
    r.right = std::min<int16_t>(r.right, p->width);
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0) return FlipResult::nothing;
    std::vector<uint32_t> a, b;
    if (!Buffers(a, b, w, !Horizontal(axis))) return FlipResult::no_memory;
    struct Plane {
        Picture::picture_database* db;
        bool keep_top;
    };
    const Plane planes[] = {{&p->pixel_db, true}, {&p->depth_db, false}, {&p->wet_db, false}};
    long steps = 0;
    for (const Plane& plane : planes)
        if (Live(*plane.db)) steps += StepsOf(axis, h);
    {
        FlipProgress progress(axis, steps);
        for (const Plane& plane : planes) {
            if (!Live(*plane.db)) continue;
            const Pass pass =
                MirrorPlane(plane.db->get(), r.top, r.bottom, r.left, w, axis, plane.keep_top, a, b, progress);
            if (pass != Pass::ok) return Abandon(progress, pass == Pass::refused);
        }
    }
    if (auto* c = dynamic_cast<Picture::canvas*>(p); c != nullptr && c->frisket_queue.next != nullptr &&
                                            !emptyqueue(&c->frisket_queue)) {
        flip_frisket_queue_about(&c->frisket_queue, r, axis);
        Masks::change_friskets(c);
    }
    if (p->user_masks.next != nullptr && !emptyqueue(&p->user_masks))
        (void)Masks::flip_picture_channels(p, Horizontal(axis));
    return FlipResult::done;
}

FlipResult flip_mask_rect(Picture::canvas* c, const Rect& given, FlipAxis axis) {
    if (c == nullptr || c->current_mask == nullptr) return FlipResult::nothing;
    mask_entry* entry = c->current_mask;
    if (entry->mask == nullptr || entry->type < mask_channel || entry->type > mask_layer_mask) return FlipResult::nothing;
    Rect r = given;
    r.top = std::clamp<int16_t>(r.top, 0, c->height);
    r.left = std::clamp<int16_t>(r.left, 0, c->width);
    // The channel's own place on the canvas: the canvas, its layer, or the
    // layer mask's rectangle.
    Rect place{0, 0, c->height, c->width};
    if (entry->type == mask_layer_channel) {
        if (entry->owner == nullptr) return FlipResult::nothing;
        place = Rect{entry->owner->v, entry->owner->h, int16_t(entry->owner->v + entry->owner->height),
                     int16_t(entry->owner->h + entry->owner->width)};
    } else if (entry->type == mask_layer_mask) {
        place = static_cast<layer_mask*>(entry->mask)->GetFullRect();
    }
    if (r.right - r.left <= 0 || r.bottom - r.top <= 0) return FlipResult::nothing;
    // What the channel holds of the rectangle; mirroring the part beyond it
    // would read values it does not have.
    Rect inside{};
    if (!SectRect(&r, &place, &inside)) return FlipResult::nothing;
    const int w = inside.right - inside.left, h = inside.bottom - inside.top;
    if (w <= 0 || h <= 0) return FlipResult::nothing;
    std::vector<uint32_t> a, b;
    if (!Buffers(a, b, w, !Horizontal(axis))) return FlipResult::no_memory;
    user_mask* channel = entry->mask;
    const int top = inside.top - place.top, left = inside.left - place.left;
    FlipProgress progress(axis, StepsOf(axis, h));
    constexpr short kLane = 3;
    const auto get = [&](int row, std::vector<uint32_t>& into) {
        return get_mask_span(channel, short(row), short(left), short(w), into.data(), kLane);
    };
    const auto put = [&](int row, const std::vector<uint32_t>& from) {
        return put_mask_span(channel, short(row), short(left), short(w), from.data(), kLane);
    };
    if (Horizontal(axis)) {
        for (int k = 0; k < h; ++k) {
            if (!get(top + k, a)) return Abandon(progress, true);
            std::reverse(a.begin(), a.end());
            if (!put(top + k, a)) return Abandon(progress, true);
            if (progress.step()) return Abandon(progress, false);
        }
    } else {
        for (int k = 0; k < h - 1 - k; ++k) {
            if (!get(top + k, a) || !get(top + h - 1 - k, b) || !put(top + k, b) || !put(top + h - 1 - k, a))
                return Abandon(progress, true);
            if (progress.step()) return Abandon(progress, false);
        }
    }
    if (entry->type == mask_layer_mask && entry->owner != nullptr) entry->owner->cache_dirty = true;
    return FlipResult::done;
}

FlipResult flip_floating_selection(Picture::cruiser* item, FlipAxis axis, int wetMethod, bool withImageLayers) {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr || item == nullptr) return FlipResult::nothing;
    Picture::ILayersModel& layers = Registered<Picture::ILayersModel>::get();
    Picture::ISelections& selections = Registered<Picture::ISelections>::get();
    std::vector<Picture::layer*> made;
    if (item->kind == Picture::kCruiserShape || is_group_of_all_shapes(item)) {
        Rect u{};
        if (!Shapes::calculate_union_floater_rect(&u)) return FlipResult::nothing;
        ShapeMirror mirror{MirrorLine(u, axis) * 2, Horizontal(axis)};
        const int sum = Horizontal(axis) ? u.left + u.right : u.top + u.bottom;
        std::vector<Picture::cruiser*> selected;
        Layers::for_all_selected_floaters_on_canvas(c, [&](Picture::cruiser* s) { selected.push_back(s); });
        for (Picture::cruiser* s : selected) {
            // Selected image layers (and groups of them) move with the shapes, about the same union.
            const bool image = (IsImageLayer(s) && dynamic_cast<Picture::layer*>(s) != nullptr) ||
                               is_group_of_all_real_pictures(s);
            if (!withImageLayers || !image) {
                MirrorShape(c, s, mirror);
                continue;
            }
            const FlipResult r = MirrorAbout(c, s, axis, sum, wetMethod, made);
            if (r == FlipResult::cancelled) return r;
        }
        for (Picture::layer* d : made) selections.inval_floating_selection(c, d, nullptr);
        return FlipResult::done;
    }
    if (is_group_of_all_real_pictures(item)) {
        auto* group = static_cast<Picture::cruiser_group*>(item);
        add_undo_group_bounds(group);
        layers.compute_group_rect(group);
        const int sum = Horizontal(axis) ? group->bounds.left + group->bounds.right
                                         : group->bounds.top + group->bounds.bottom;
        const FlipResult r = MirrorAbout(c, group, axis, sum, wetMethod, made);
        if (r == FlipResult::cancelled) return r;
        if (c->selected_cruiser == group) layers.set_floating_picture(c, group, false, true);
        selections.inval_floating_selection(c, group, nullptr);
        return r;
    }
    if (!IsImageLayer(item) || dynamic_cast<Picture::layer*>(item) == nullptr) return FlipResult::nothing;
    // The duplicate takes the layer's part: current when it was (the other
    // selected layers stay selected), selected when it was.
    const bool current = c->selected_cruiser == item;
    const int sum = Horizontal(axis) ? item->bounds.left + item->bounds.right : item->bounds.top + item->bounds.bottom;
    const FlipResult r = MirrorAbout(c, item, axis, sum, wetMethod, made);
    if (r == FlipResult::cancelled) return r;
    for (Picture::layer* d : made) {
        if (current) layers.set_floating_picture(c, d, false, true);
        selections.inval_floating_selection(c, d, nullptr);
    }
    return r;
}

FlipResult flip_floating_selection_canvas(Picture::cruiser* item, FlipAxis axis, int wetMethod) {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr || item == nullptr || item->kind == Picture::kCruiserGroup) return FlipResult::nothing;
    if (item->kind == Picture::kCruiserShape) {
        ShapeMirror mirror{int32_t(Horizontal(axis) ? c->width : c->height) * 65536, Horizontal(axis)};
        Shapes::transform_shape(item, &MirrorPoint, &mirror);
        return FlipResult::done;
    }
    if (!IsImageLayer(item) || dynamic_cast<Picture::layer*>(item) == nullptr) return FlipResult::nothing;
    const bool current = c->selected_cruiser == item;
    std::vector<Picture::layer*> made;
    const FlipResult r = MirrorAbout(c, item, axis, Horizontal(axis) ? c->width : c->height, wetMethod, made);
    if (r == FlipResult::cancelled) return r;
    for (Picture::layer* d : made) {
        if (current) Registered<Picture::ILayersModel>::get().set_floating_picture(c, d, false, true);
        Registered<Picture::ISelections>::get().inval_floating_selection(c, d, nullptr);
    }
    return r;
}

} // namespace Zantiq::Orvella::CanvasEdit
