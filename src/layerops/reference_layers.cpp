// Reference layers: the transform arithmetic, rendering a reference from its
// source, and the free-transform and commit operations.
#include "layerops/reference_layers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "layerops/layers_panel_state.h"
#include "layerops/reference_handles.h"
#include "layerops/reference_tokens.h"
#include "layers/layer_tree.h"
#include "picture/canvas.h"
#include "picture/document_windows_neighbour.h"
#include "picture/layers_neighbour.h"
#include "picture/masks_neighbour.h"
#include "picture/media_neighbour.h"
#include "picture/picture_create.h"
#include "picture/selections_neighbour.h"
#include "picture/tile_store.h"
#include "picture/undo.h"
#include "picture/undo_entry.h"
#include "picture/undo_records.h"
#include "platform/classic/fix_math.h"
#include "platform/core/float_to_int.h"
#include "platform/core/main_thread.h"
#include "resample/bilinear.h"
#include "resample/pixel_loads.h"
#include "resources/alerts.h"
#include "tools/tool_numbers.h"
#include "utility/fixed.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace Zantiq::Orvella::LayerOps {

namespace {

constexpr int32_t kHalfPi = 102944; // pi / 2 in 16.16
constexpr short kReferenceAdjusterTool = 2;
constexpr double kRefFract = 1073741824.0; // 2^30

// a * b / 65536 truncated: one product of the point arithmetic.
int32_t FixProduct(int32_t a, int32_t b) {
    // The product is formed in double, so two large operands cannot wrap before the division, and
    // the result goes through SaturateToInt32. 1.5 times 2.0 is 0x18000 * 0x20000 / 65536 =
    // 0x30000, which is 3.0.
    return SaturateToInt32(double(a) * double(b) / 65536.0);
}

// Takes the point relative to the "from" anchor, multiplies by the matrix and adds the "to"
// anchor. Both differences are read before point is written, so the mapping can be done in place.
// With xx = 2.0, xy = 0, fromX = 10 and toX = 50, an x of 13 becomes 56.
void MapPoint(int32_t xx, int32_t xy, int32_t yx, int32_t yy, int32_t fromX, int32_t fromY,
              int32_t toX, int32_t toY, int32_t point[2]) {
    const int32_t dx = ::Zantiq::Orvella::Utility::WrapSub(point[0], fromX), dy = ::Zantiq::Orvella::Utility::WrapSub(point[1], fromY);
    point[0] = ::Zantiq::Orvella::Utility::WrapAdd(::Zantiq::Orvella::Utility::WrapAdd(FixProduct(xx, dx), toX), FixProduct(xy, dy));
    point[1] = ::Zantiq::Orvella::Utility::WrapAdd(::Zantiq::Orvella::Utility::WrapAdd(FixProduct(yx, dx), toY), FixProduct(yy, dy));
}

int32_t ToFixed(int v) {
    return ::Zantiq::Orvella::Utility::WrapToFixed(v);
}

// Null stands both for a null item and for an item of another type, so callers need a single test.
Picture::layer* AsReferenceLayer(Picture::cruiser* item) {
    return item != nullptr ? dynamic_cast<Picture::layer*>(item) : nullptr;
}

// The reference's outer picture: the document rectangle of the source's
// bounds mapped through the transform, with the frame a floating layer keeps.
Picture::layer* MakePictureFor(const Picture::picture* source, const Picture::ref_trans& t, Rect& r) {
    int32_t box[4];
    ref_extents(source->bounds, t, box);
    // An extent that is empty or too large for 16-bit coordinates returns null before anything is
    // allocated; callers treat it like a picture that could not be made.
    if (!extent_pixels(box, r)) return nullptr;
    return make_floating_picture(Picture::canvas::GetCanvasMainBuffer(), &r, 0xFF000000u, false,
                                 Picture::kFloatingBorder, Picture::kFloatingBorder, true);
}

// Whether a picture carries an impasto depth plane.
bool HasDepth(const Picture::picture* p) {
    return p->depth_db.valid();
}

// r is the visible rectangle in document pixels, while h and v are the origin of the picture
// including its frame. With r.left = 100 and a frame of 4, h is 96, and render_reference later
// writes column bounds.left - h = 4. frame_h and frame_v must therefore be right before this is
// called.
void PlaceReferenceOn(Picture::layer* l, const Rect& r) {
    l->h = int16_t(r.left - l->frame_h);
    l->v = int16_t(r.top - l->frame_v);
    l->bounds = r;
    l->selection_bounds = r;
}

void InvalidateReference(Picture::canvas* c, const Rect& area) {
    // inval_back gets the address of a local copy, so the caller's rectangle, often a layer's own
    // bounds, cannot be altered through it.
    Rect r = area;
    Registered<Picture::IDocumentWindows>::get().inval_back(c, nullptr, &r);
}

// The current layer's masking settings as the document keeps them: masking
// on, not inverted.
void MaskingOn(Picture::canvas* c, Picture::layer* l) {
    l->mask_protect = true;
    l->mask_inverted = false;
    c->floating_flag2 = true;
    c->floating_flag1 = false;
}

// One plane of two pictures exchanged, each database bound to its new owner.
void ExchangePlane(Picture::picture* a, Picture::picture* b, Picture::picture_database Picture::picture::*plane) {
    // The swap moves the whole database objects, their owner fields included, so afterwards each
    // owner names the wrong picture. The lines below set them right and tell each database about
    // its new picture; no pixels are copied.
    std::swap(a->*plane, b->*plane);
    (a->*plane).owner = a;
    (b->*plane).owner = b;
    database_new_picture(a->*plane, a);
    database_new_picture(b->*plane, b);
}

// The reference's path selections follow its transform: the source's own,
// mapped into the layer, when it keeps them; otherwise one outline of the
// source's whole picture.
void RenewOutline(Picture::layer* l) {
    Picture::picture* source = l->reference_source;
    Picture::ISelections& selections = Registered<Picture::ISelections>::get();
    Picture::IMasks& masks = Registered<Picture::IMasks>::get();
    // A null next marks a queue head that has not been set up. It is initialised first because the
    // emptiness test needs a valid head.
    if (l->frisket_queue.next == nullptr) initqueue(&l->frisket_queue);
    if (!emptyqueue(&l->frisket_queue)) selections.free_frisket_queue(&l->frisket_queue);
    const Picture::ref_trans t = l->reference_transform;
    if (l->reference_option) {
        // The layer's old paths are already freed here, so a source without paths leaves the layer
        // with none.
        if (source->frisket_queue.next == nullptr || emptyqueue(&source->frisket_queue)) return;
        selections.copy_frisket_queue(&source->frisket_queue, &l->frisket_queue);
        // The transform yields document coordinates. Subtracting the layer's origin makes the
        // copied paths relative to the layer, so h and v must already be those of the new
        // placement.
        const int32_t offsetX = ToFixed(l->h), offsetY = ToFixed(l->v);
        masks.map_frisket_queue(&l->frisket_queue, [&](int32_t& x, int32_t& y) {
            int32_t point[2] = {x, y};
            reference_to_instance(t, point);
            x = ::Zantiq::Orvella::Utility::WrapSub(point[0], offsetX);
            y = ::Zantiq::Orvella::Utility::WrapSub(point[1], offsetY);
        });
        return;
    }
    const int32_t w = ToFixed(source->width), h = ToFixed(source->height);
    // The first corner is repeated at the end to close the outline. The corners are mapped one by
    // one, so a rotated or skewed reference gets a slanted four-sided outline rather than its
    // bounding rectangle.
    const int32_t corners[5][2] = {{0, 0}, {w, 0}, {w, h}, {0, h}, {0, 0}};
    int32_t points[10];
    const int32_t left = ToFixed(l->bounds.left), top = ToFixed(l->bounds.top);
    for (int i = 0; i < 5; ++i) {
        int32_t point[2] = {corners[i][0], corners[i][1]};
        reference_to_instance(t, point);
        points[2 * i] = ::Zantiq::Orvella::Utility::WrapSub(point[0], left);
        points[2 * i + 1] = ::Zantiq::Orvella::Utility::WrapSub(point[1], top);
    }
    (void)masks.add_outline_frisket(&l->frisket_queue, points);
}

// Rebuilds a reference after undo or redo gave it another transform.
class ReferenceLayers final : public Picture::IReferenceLayers {
public:
    bool redo_reference(Picture::layer* l) override {
        // The LayerOps qualifier is needed: inside this class the bare name finds the member
        // itself, which would call itself without end.
        if (LayerOps::redo_reference(l)) return true;
        stop_alert(kOutOfMemoryAlert);
        return false;
    }
};

// The transform settings a reference is rendered with.
struct RenderedAs {
    // The settings are copied by value because set_reference_transform overwrites the layer's own
    // before it knows whether rendering succeeds. putBack restores just these three fields; pixels
    // and bounds need no restoring, since redo_reference leaves them alone when it fails.
    explicit RenderedAs(const Picture::layer* l)
        : transform(l->reference_transform), option(l->reference_option), aux(l->reference_aux) {}
    void putBack(Picture::layer* l) const {
        l->reference_transform = transform;
        l->reference_option = option;
        l->reference_aux = aux;
    }
    Picture::ref_trans transform;
    bool option;
    int16_t aux;
};

} // namespace

// Maps a point of the source to the document, in place, both in 16.16. The matrix works on the
// distance from the source anchor, so the source anchor itself lands exactly on the destination
// anchor.
void reference_to_instance(const Picture::ref_trans& t, int32_t point[2]) {
    MapPoint(t.forwards_xx, t.forwards_xy, t.forwards_yx, t.forwards_yy, t.source_x, t.source_y,
             t.dest_x, t.dest_y, point);
}

// The reverse mapping, with the anchors exchanged and the backwards matrix used. It undoes
// reference_to_instance only while that matrix matches the forwards one, so code that edits the
// forwards values has to call recompute_inverse. With anchors 10 and 50 and a backwards_xx of 0.5,
// an x of 56 returns to 13.
void instance_to_reference(const Picture::ref_trans& t, int32_t point[2]) {
    MapPoint(t.backwards_xx, t.backwards_xy, t.backwards_yx, t.backwards_yy, t.dest_x, t.dest_y,
             t.source_x, t.source_y, point);
}

// Writes left, top, right, bottom in 16.16. Four corners are enough, because the mapping turns the
// rectangle into a parallelogram whose extremes lie at its corners. The minimum and maximum are
// taken over all four, since a rotation or flip can make any of them the leftmost or topmost.
void ref_extents(const Rect& r, const Picture::ref_trans& t, int32_t out[4]) {
    const int32_t corners[4][2] = {{ToFixed(r.left), ToFixed(r.top)},
                                   {ToFixed(r.right), ToFixed(r.top)},
                                   {ToFixed(r.left), ToFixed(r.bottom)},
                                   {ToFixed(r.right), ToFixed(r.bottom)}};
    for (int i = 0; i < 4; ++i) {
        int32_t p[2] = {corners[i][0], corners[i][1]};
        reference_to_instance(t, p);
        // The first corner seeds both ends of the box, so no artificial starting limits are
        // needed.
        if (i == 0) {
            out[0] = out[2] = p[0];
            out[1] = out[3] = p[1];
            continue;
        }
        out[0] = std::min(out[0], p[0]);
        out[1] = std::min(out[1], p[1]);
        out[2] = std::max(out[2], p[0]);
        out[3] = std::max(out[3], p[1]);
    }
}

// Rounds the box outwards to whole pixels, so partly covered edge pixels are included. On false r
// is left untouched.
bool extent_pixels(const int32_t box[4], Rect& r) {
    const int64_t left = int64_t(box[0]) >> 16, top = int64_t(box[1]) >> 16;
    // Adding 0xFFFF before the shift rounds up: 20.25 is 0x144000, which becomes 0x153FFF and then
    // 21, while exactly 20.0 stays 20. The sum is done in 64 bits because it could overflow 32
    // near the top of the range.
    const int64_t right = (int64_t(box[2]) + 0xFFFF) >> 16,
                  bottom = (int64_t(box[3]) + 0xFFFF) >> 16;
    // The floating frame grows the rectangle by its border on each side.
    constexpr int64_t kLeast = -32768 + Picture::kFloatingBorder, kMost = 32767 - Picture::kFloatingBorder;
    // Empty boxes are refused along with those out of range, so a rectangle that passes is at
    // least one pixel wide and high.
    if (left < kLeast || top < kLeast || right > kMost || bottom > kMost || right <= left ||
        bottom <= top)
        return false;
    // Rect is filled in the order top, left, bottom, right, unlike box, which starts with left.
    r = Rect{int16_t(top), int16_t(left), int16_t(bottom), int16_t(right)};
    return true;
}

void recompute_inverse(Picture::ref_trans& t) {
    // The determinant is itself a 16.16 value built from truncated products. For a matrix that
    // scales x by 2.0 and y by 1.0 it is 0x20000, which gives backwards_xx = 0x8000 (0.5) and
    // backwards_yy = 0x10000 (1.0).
    const int32_t det = ::Zantiq::Orvella::Utility::WrapSub(FixProduct(t.forwards_xx, t.forwards_yy),
                                  FixProduct(t.forwards_xy, t.forwards_yx));
    // Without a determinant there is no inverse, and the backwards values stay as they were. Very
    // small scales end here too: 65 * 65 / 65536 truncates to 0.
    if (det == 0) return;
    const double d = double(det);
    t.backwards_xx = SaturateToInt32(double(t.forwards_yy) / d * 65536.0);
    t.backwards_xy = SaturateToInt32(-(std::trunc(double(t.forwards_xy) / d * 65536.0)));
    t.backwards_yx = SaturateToInt32(-(std::trunc(double(t.forwards_yx) / d * 65536.0)));
    t.backwards_yy = SaturateToInt32(double(t.forwards_xx) / d * 65536.0);
}

// Splits the matrix into angle, two scales and slant by looking at its columns. The first column
// gives the angle (with its sign turned) and, by its length, h_scale; the second is measured
// against the perpendicular of the first. The identity gives angle 0, both scales 1.0 and slant 0.
// The anchors play no part.
standard_xform transform_to_standard_xform(const Picture::ref_trans& t) {
    standard_xform s;
    const int32_t theta = FixATan2(t.forwards_xx, t.forwards_yx);
    s.angle = ::Zantiq::Orvella::Utility::WrapNeg(theta);
    s.h_scale = Utility::FixedVectorLength(t.forwards_xx, t.forwards_yx);
    if (s.h_scale != 0) {
        // (ux, uy) is the first column turned a quarter and scaled to unit length, with 2^30
        // standing for 1. The dot product with the second column gives the height across the first
        // column, so a sideways skew does not change v_scale and a flip makes it negative. The
        // h_scale test above keeps the division from dividing by zero.
        const int32_t ux = ::Zantiq::Orvella::Utility::WrapNeg(SaturateToInt32(double(t.forwards_yx) / s.h_scale * kRefFract));
        const int32_t uy = SaturateToInt32(double(t.forwards_xx) / s.h_scale * kRefFract);
        s.v_scale = ::Zantiq::Orvella::Utility::WrapAdd(SaturateToInt32(double(ux) * t.forwards_xy / kRefFract),
                              SaturateToInt32(double(uy) * t.forwards_yy / kRefFract));
    } else {
        s.v_scale = 0;
    }
    // The slant is how far the second column leans from a right angle to the first. With a first
    // column (1, 0) and a second (0.5, 1) it is about 63.4 - 90 = -26.6 degrees, held in radians.
    s.slant = ::Zantiq::Orvella::Utility::WrapSub(::Zantiq::Orvella::Utility::WrapSub(FixATan2(t.forwards_xy, t.forwards_yy), theta), kHalfPi);
    return s;
}

// Rebuilds the forwards matrix from the parts made by transform_to_standard_xform. The anchors in
// t are not touched, so t has to come in with the ones it should keep.
void standard_xform_to_transform(const standard_xform& s, Picture::ref_trans& t) {
    const int32_t theta = ::Zantiq::Orvella::Utility::WrapNeg(s.angle);
    t.forwards_xx = SaturateToInt32(double(FracCos(theta)) * s.h_scale / kRefFract);
    t.forwards_yx = SaturateToInt32(double(FracSin(theta)) * s.h_scale / kRefFract);
    // m is the direction of the second column. As v_scale is a height and not that column's
    // length, the column is v_scale / cos(slant) long: for v_scale 1.0 and a slant of -26.6
    // degrees, m is 63.4 degrees and the column comes out as (0.447 / 0.894, 0.894 / 0.894) =
    // (0.5, 1).
    const int32_t m = ::Zantiq::Orvella::Utility::WrapAdd(::Zantiq::Orvella::Utility::WrapSub(kHalfPi, s.angle), s.slant);
    const double c = double(FracCos(s.slant));
    // At a slant with cosine 0 the length would be infinite, so the second column keeps the values
    // already in t.
    if (c != 0) {
        t.forwards_xy =
            SaturateToInt32(std::trunc(double(FracCos(m)) * s.v_scale / kRefFract) / c * kRefFract);
        t.forwards_yy =
            SaturateToInt32(std::trunc(double(FracSin(m)) * s.v_scale / kRefFract) / c * kRefFract);
    }
    // This has to come last, as it reads all four forwards values.
    recompute_inverse(t);
}

// Accepts null. Besides the flag it requires a source and a valid pixel database, so
// set_reference_transform can turn away anything that cannot be rendered again before it opens an
// undo step.
bool is_reference_with_source(const Picture::cruiser* item) {
    const auto* l = item != nullptr ? dynamic_cast<const Picture::layer*>(item) : nullptr;
    return l != nullptr && item->kind == Picture::kCruiserImage && l->is_reference &&
           l->reference_source != nullptr && l->pixel_db.valid();
}

// Makes a layer that points at source instead of copying it. On success the layer holds one use of
// the source; on null the source's use_count is what it was before the call. The new layer is in
// no list yet: placing it and recording the undo step are left to the caller.
Picture::layer* create_reference(Picture::picture* source, const Picture::ref_trans& t, bool retain) {
    if (source == nullptr) return nullptr;
    Rect r;
    Picture::layer* l = MakePictureFor(source, t, r);
    if (l == nullptr) return nullptr;
    PlaceReferenceOn(l, r);
    l->kind = Picture::kCruiserImage;
    l->depth = 1;
    l->opacity = 0xFFFF;
    l->reference_transform = t;
    l->is_reference = true;
    l->reference_source = source;
    // The source's layer mask is shared, not copied: the source keeps
    // owning it (the layer lets go of it when it ends).
    l->mask = source->mask;
    if (HasDepth(source)) {
        Registered<Picture::IMediaState>::get().create_impasto_db(l);
        if (!HasDepth(l)) {
            // The borrowed mask and source are detached before the layer is disposed of, because
            // no use of the source has been counted for it yet.
            l->mask = nullptr;
            l->reference_source = nullptr;
            l->is_reference = false;
            dispose_cruiser(l);
            return nullptr;
        }
    }
    // Counted only once the depth plane is settled, so the failure above has nothing to give back,
    // while the failure after rendering must take this count off again.
    ++source->use_count;
    l->reference_option = retain;
    l->reference_mode = 1;
    l->reference_aux = 0;
    l->has_mask_selection = true;
    l->mask_protect = true;
    // Rendering reads the bounds, origin, transform and reference_aux, so it comes after all of
    // them are set.
    if (!render_reference(l)) {
        // Let go of the source as a layer that was never made.
        --source->use_count;
        l->mask = nullptr;
        l->reference_source = nullptr;
        l->is_reference = false;
        dispose_cruiser(l);
        return nullptr;
    }
    return l;
}

// Walks over the destination pixels and looks each one up in the source through the backwards
// matrix, which leaves no holes when the layer is enlarged. True also means there was nothing to
// render; false means a row could not be stored. Rows written before such a failure stay written,
// which is why redo_reference renders into a separate picture.
bool render_reference(Picture::layer* l) {
    if (l == nullptr || !l->is_reference || l->reference_source == nullptr) return true;
    Picture::picture* source = l->reference_source;
    RIP::IPictureDatabase* into = l->pixel_db.get();
    RIP::IPictureDatabase* from = source->pixel_db.get();
    if (into == nullptr || from == nullptr) return true;
    const int16_t interpolation = l->reference_aux;
    // 0 picks the nearest source pixel and 1 the bilinear sampling; with any other value the
    // pixels are left alone and the call still succeeds.
    if (interpolation != 0 && interpolation != 1) return true;
    const int width = l->bounds.right - l->bounds.left;
    if (width <= 0) return true;
    Picture::IDocumentWindows& windows = Registered<Picture::IDocumentWindows>::get();
    // From here on each return has to reset the cursor with -1, the failing ones included.
    windows.set_cursor(4);
    std::vector<unsigned int> row(size_t(width), 0u);
    const Picture::ref_trans& t = l->reference_transform;
    int32_t start[2] = {ToFixed(l->bounds.left), ToFixed(l->bounds.top)};
    instance_to_reference(t, start);
    // The start point in the source's own pixels, kept wide so that long rows
    // cannot overflow.
    int64_t rowX = int64_t(start[0]) - (int64_t(source->h) << 16);
    int64_t rowY = int64_t(start[1]) - (int64_t(source->v) << 16);
    // Bilinear positions are moved on by half a pixel once, at the start. The nearest-pixel branch
    // instead adds the same 0x8000 at each lookup to round: 3.25 gives pixel 3 and 3.5 gives pixel
    // 4.
    if (interpolation == 1) {
        rowX += 0x8000;
        rowY += 0x8000;
    }
    const int64_t limitX = int64_t(source->width) << 16, limitY = int64_t(source->height) << 16;
    const uint32_t outside = from->FillValue();
    // The depth plane is sampled beside the colour when both pictures have one.
    RIP::IPictureDatabase* depthInto = HasDepth(l) && HasDepth(source) ? l->depth_db.get() : nullptr;
    const uint32_t depthOutside =
        depthInto != nullptr ? source->depth_db.get()->FillValue() : 0u;
    for (int y = l->bounds.top; y < l->bounds.bottom; ++y) {
        int64_t x = rowX, yy = rowY;
        for (int i = 0; i < width; ++i) {
            uint32_t word = outside;
            // The range test comes before the casts, so a position far outside the source, which
            // may not fit 32 bits, is not narrowed; it takes the fill value.
            if (x >= 0 && x < limitX && yy >= 0 && yy < limitY) {
                word = interpolation == 1 ? pb_get_tmap_alpha(source, int(x), int(yy))
                                          : load_pixel(source, short((x + 0x8000) >> 16),
                                                       short((yy + 0x8000) >> 16));
            }
            row[size_t(i)] = word;
            // One destination pixel to the right moves the source position by the first backwards
            // column. At a scale of 2.0 backwards_xx is 0x8000, so the position advances half a
            // pixel and each source pixel spans two columns.
            x += t.backwards_xx;
            yy += t.backwards_yx;
        }
        // put_row wants positions inside the picture, hence the subtraction of v and h; the frame
        // around the bounds is not written.
        if (!tile_store::put_row(into, y - l->v, l->bounds.left - l->h, width, row.data())) {
            windows.set_cursor(-1);
            return false;
        }
        if (depthInto != nullptr) {
            // The depth pass starts again from the row's first position and reuses the row buffer,
            // so it must follow the colour row's put_row and precede the step to the next row.
            x = rowX, yy = rowY;
            for (int i = 0; i < width; ++i) {
                uint32_t word = depthOutside;
                if (x >= 0 && x < limitX && yy >= 0 && yy < limitY) {
                    word = interpolation == 1
                               ? pb_get_tmap_depth(source, int(x), int(yy))
                               : load_pixel_layer(source, kPlaneDepth, short((x + 0x8000) >> 16),
                                                  short((yy + 0x8000) >> 16));
                }
                row[size_t(i)] = word;
                x += t.backwards_xx;
                yy += t.backwards_yx;
            }
            if (!tile_store::put_row(depthInto, y - l->v, l->bounds.left - l->h, width, row.data())) {
                windows.set_cursor(-1);
                return false;
            }
        }
        // One row down moves the start by the second backwards column, which is how rotation and
        // skew shift successive rows.
        rowX += t.backwards_xy;
        rowY += t.backwards_yy;
    }
    windows.set_cursor(-1);
    return true;
}

// Renders the layer's current transform into a new picture p and then trades planes with it. True
// when the layer was rebuilt or is no reference with a source; on false it still has its old
// pixels, size and place.
bool redo_reference(Picture::layer* l) {
    if (l == nullptr || !l->is_reference || l->reference_source == nullptr) return true;
    Rect r;
    Picture::layer* p = MakePictureFor(l->reference_source, l->reference_transform, r);
    if (p == nullptr) return false;
    if (HasDepth(l)) {
        Registered<Picture::IMediaState>::get().create_impasto_db(p);
        if (!HasDepth(p)) {
            dispose_picture(p);
            return false;
        }
    }
    // The new picture is rendered, placed as the layer will be, before it
    // takes the layer's place: one that cannot be rendered whole leaves the
    // layer as it was.
    PlaceReferenceOn(p, r);
    // p poses as a reference so that render_reference will accept it. It takes the source without
    // counting a use, so flag and pointer are cleared again before p is disposed of, whatever the
    // outcome.
    p->is_reference = true;
    p->reference_source = l->reference_source;
    p->reference_transform = l->reference_transform;
    p->reference_aux = l->reference_aux;
    const bool rendered = render_reference(p);
    p->is_reference = false;
    p->reference_source = nullptr;
    if (!rendered) {
        dispose_picture(p);
        return false;
    }
    ExchangePlane(l, p, &Picture::picture::pixel_db);
    if (HasDepth(p)) ExchangePlane(l, p, &Picture::picture::depth_db);
    // After the exchange p holds the old pixels and goes away with them. Size and frame are copied
    // first because PlaceReferenceOn computes h and v from the frame, and RenewOutline in turn
    // reads h, v and bounds.
    l->width = p->width;
    l->height = p->height;
    l->frame_h = p->frame_h;
    l->frame_v = p->frame_v;
    dispose_picture(p);
    PlaceReferenceOn(l, r);
    RenewOutline(l);
    return true;
}

OperationChangeDescription CreateReferenceFromFloater::operator()(LayersDataSource*) {
    ORVELLA_ASSERT_MAIN_THREAD();
    Picture::canvas* c = mCanvas;
    Picture::layer* current = c != nullptr ? AsReferenceLayer(c->selected_cruiser) : nullptr;
    if (current == nullptr || current->is_reference || current->kind == Picture::kCruiserGroup ||
        current->kind == Picture::kCruiserShape || current->kind == Picture::kCruiserText ||
        !current->pixel_db.valid())
        return {};
    // Wet digital watercolour is dried first: the source never changes after.
    if (current->digital_wet != nullptr) {
        bool ask = false;
        Registered<Picture::IMediaState>::get().dry_digital_wet_dialog(current, ask, false);
    }
    // Both anchors are the layer's top-left corner and both matrices are the identity, so each
    // point maps to itself and the reference first appears exactly where the layer was.
    const Picture::ref_trans identity{ToFixed(current->bounds.left),
                             ToFixed(current->bounds.top),
                             0x10000,
                             0,
                             0,
                             0x10000,
                             0x10000,
                             0,
                             0,
                             0x10000,
                             ToFixed(current->bounds.left),
                             ToFixed(current->bounds.top)};
    // The reference is made before anything changes: without memory for it
    // the layer stays where it is.
    Picture::layer* ref = create_reference(current, identity, current->mask_protect);
    if (ref == nullptr) {
        stop_alert(kOutOfMemoryAlert);
        return {};
    }
    // If no undo step can be opened, the new reference is the only thing to clean up, as the layer
    // list has not been touched yet.
    if (!init_operations_undo(kFreeTransformUndo, c)) {
        dispose_cruiser(ref);
        return {};
    }
    Picture::ILayersModel& model = Registered<Picture::ILayersModel>::get();
    auto* parent =
        dynamic_cast<Picture::picture*>(static_cast<Picture::cruiser*>(Layers::containing_group_of(current)));
    // This use comes on top of the one create_reference counted for the reference, and is taken
    // before the layer leaves the list.
    ++current->use_count;
    // The neighbour, group flag and depth are read while the layer is still in the list;
    // afterwards they put the reference in the same place.
    Utility::queue* before = current->link.prev;
    const bool inGroup = current->in_group;
    const int16_t depth = current->depth;
    removeFromLayerView(current);
    add_undo_delete(current, parent);
    current->selected = false;
    insqueue(before, &ref->link);
    ref->in_group = inGroup;
    ref->depth = depth;
    add_undo_insert(ref, parent, c);
    Picture::done_with_undo();
    // These settings replace the defaults from create_reference, such as its full opacity, so the
    // reference blends as the layer did.
    ref->name = current->name;
    ref->composite_method = current->composite_method;
    ref->depth_method = current->depth_method;
    ref->opacity = current->opacity;
    ref->feathered = current->feathered;
    ref->feather = current->feather;
    model.RunCreateRawLayer(c, ref);
    ref->selected = true;
    model.set_floating_picture(c, ref, true, false);
    (void)Tools::set_tool(kReferenceAdjusterTool);
    MaskingOn(c, ref);
    InvalidateReference(c, ref->bounds);
    c->changes = true;
    rec_free_transform();
    Registered<Picture::IMasks>::get().mask_list_reset();
    model.flo_reset(true);
    model.update_menus();
    return {Layers::kOperationDone, Layers::kChangeAll};
}

OperationChangeDescription CreateFloaterFromReference::operator()(LayersDataSource*) {
    ORVELLA_ASSERT_MAIN_THREAD();
    Picture::canvas* c = mCanvas;
    Picture::layer* ref = AsReferenceLayer(mItem);
    // A null link.next means the reference is in no layer list, so there would be no place to put
    // the committed layer.
    if (c == nullptr || ref == nullptr || ref->kind == Picture::kCruiserGroup ||
        ref->kind == Picture::kCruiserShape || !ref->is_reference || ref->link.next == nullptr)
        return {};
    Picture::ILayersModel& model = Registered<Picture::ILayersModel>::get();
    Rect area = ref->bounds;
    auto* copy = AsReferenceLayer(model.duplicate_cruiser(ref, &area));
    if (copy == nullptr) return {};
    // The committed pixels are the bilinear rendering, made before the list
    // changes; the copy then lets go of the source.
    copy->reference_aux = 1;
    // The result is kept and acted on only after the source and the mask have been dealt with, so
    // both outcomes go through the same release of the source.
    const bool rendered = redo_reference(copy);
    // The copy's use of the source is given up once; clearing the pointer and flag right after
    // keeps later code from treating the copy as a reference.
    if (copy->is_reference && copy->reference_source != nullptr) copy->reference_source->Dispose();
    copy->reference_source = nullptr;
    copy->is_reference = false;
    // The plain layer keeps a mask of its own, over the whole canvas.
    Picture::IMasks& masks = Registered<Picture::IMasks>::get();
    if (ref->mask != nullptr && masks.copy_layer_mask(ref, copy))
        masks.layer_mask_cover_oversize(copy, Rect{0, 0, c->height, c->width}, true);
    // A copy not rendered whole is not committed: the reference stays.
    if (!rendered) {
        dispose_cruiser(copy);
        stop_alert(kOutOfMemoryAlert);
        return {};
    }
    if (!init_operations_undo(kCommitTransformUndo, c)) {
        dispose_cruiser(copy);
        return {};
    }
    auto* parent = dynamic_cast<Picture::picture*>(static_cast<Picture::cruiser*>(Layers::containing_group_of(ref)));
    // The copy is linked in beside the reference while that is still in the list, since its link
    // marks the position. Only then is the reference removed.
    Utility::insqueue(&ref->link, &copy->link);
    copy->in_group = ref->in_group;
    copy->depth = ref->depth;
    add_undo_insert(copy, parent, c);
    removeFromLayerView(ref);
    add_undo_delete(ref, parent);
    ref->selected = false;
    Picture::done_with_undo();
    InvalidateReference(c, area);
    model.RunCreateRawLayer(c, copy);
    copy->selected = true;
    model.set_floating_picture(c, copy, true, false);
    // The old area was redrawn above; the copy's bounds are redrawn as well because its rendering
    // was placed anew.
    InvalidateReference(c, copy->bounds);
    c->changes = true;
    rec_commit_transform();
    Registered<Picture::IMasks>::get().mask_list_reset();
    model.flo_reset(true);
    model.update_menus();
    return {Layers::kOperationDone, Layers::kChangeAll};
}

OperationChangeDescription floater_to_reference(Picture::canvas* c) {
    CreateReferenceFromFloater operation(c);
    return OrvellaLayersDataSource()->PerformOperation(operation);
}

OperationChangeDescription reference_to_floater(Picture::canvas* c, Picture::cruiser* item) {
    CreateFloaterFromReference operation(c, item);
    return OrvellaLayersDataSource()->PerformOperation(operation);
}

bool set_reference_transform(Picture::canvas* c, Picture::layer* l, const Picture::ref_trans& t, bool retain,
                             int16_t interpolation) {
    if (c == nullptr || !is_reference_with_source(l)) return false;
    // Read before the undo step is opened, so that a failed change can return the document to the
    // state it had.
    const bool changedBefore = c->changes;
    if (!init_operations_undo(kSetTransformUndo, c)) return false;
    // The swap is recorded while the layer still has its old transform, so this must stay ahead of
    // the assignments below.
    add_ref_trans_swap(l);
    Picture::done_with_undo();
    // The bounds and handle area are taken under the old transform. Once it is replaced they
    // cannot be derived again, and the old handles would stay on screen.
    const Rect before = l->bounds;
    const Rect handles = reference_handles_area(c, l);
    const RenderedAs was(l);
    l->reference_transform = t;
    l->reference_option = retain;
    l->reference_aux = interpolation;
    MaskingOn(c, l);
    if (!redo_reference(l)) {
        // The layer keeps its pixels and the transform they show; the step
        // goes.
        was.putBack(l);
        dispose_newest_reference_step(c, changedBefore);
        stop_alert(kOutOfMemoryAlert);
        return false;
    }
    InvalidateReference(c, before);
    InvalidateReference(c, l->bounds);
    invalidate_reference_handles(c, handles);
    invalidate_reference_handles(c, reference_handles_area(c, l));
    c->changes = true;
    return true;
}

// Drops the step a failed change has just opened. With no newest entry it only refreshes the undo
// state. The changed mark is cleared only if the document was unchanged before, so earlier unsaved
// work stays marked.
void dispose_newest_reference_step(Picture::canvas* c, bool changedBefore) {
    if (Picture::undo_stack_entry* entry = newest_undo_entry(c)) dispose_undo_stack_entry(entry);
    Picture::update_save_undo_redo_state();
    if (!changedBefore) c->changes.setSilently(false);
}

// Returns the panel's own transform by reference, so writing through it changes what later callers
// get.
Picture::ref_trans& duplicate_transform() {
    return LayersPanelOfProgram().duplicate_transform;
}

void attach_reference_layers() {
    // A function-local static, because the registry keeps the pointer after this call returns; a
    // second call registers the same object again.
    static ReferenceLayers references;
    Registered<Picture::IReferenceLayers>::set(&references);
}

} // namespace Zantiq::Orvella::LayerOps
