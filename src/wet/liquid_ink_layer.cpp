// The liquid-ink layer: creation, the per-thread row buffers, drawing the ink
// outline from the height and colour fields, and turning the layer into a
// plain image layer.
#include "wet/liquid_ink_layer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <new>

#include <omp.h>

#include "brush/media/liquid_ink.h"
#include "layers/layer_create.h"
#include "layers/layers_model.h"
#include "picture/canvas.h"
#include "picture/emap.h"
#include "picture/layers_neighbour.h"
#include "picture/paint_surface.h"
#include "picture/tile_store.h"
#include "picture/undo.h"
#include "picture/undo_entry.h"
#include "platform/core/main_thread.h"
#include "resources/alerts.h"
#include "utility/fixed.h"
#include "utility/tile_memory.h"
#include "wet/impasto_commands.h"
#include "wet/layer_planes.h"

namespace Brush = Zantiq::Orvella::Brush;
namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace RIP = Zantiq::Orvella::RIP;

namespace Layers = Zantiq::Orvella::Layers;

namespace Wet = Zantiq::Orvella::Wet;

namespace {

// Draws ink whose shape is a height field cut at a threshold. Each redraw slides a pair of height
// rows down the area, turns the four heights around a pixel into a coverage, optionally lights the
// colour by the slope, and writes colour and alpha to the image plane. The row buffers are shared
// by all these layers, so they must be assured for the layer's width before a draw. Creation,
// commit and the packed parameter block work on the same planes and settings.
constexpr short kInkNoMemoryAlert = 11;
// Alpha runs backwards here: 255 in the top byte means no ink and 0 means full ink.
constexpr uint32_t kNoInkPixel = 0xFF000000u;
// Lies below the starting threshold of 0, so a new layer shows no ink until heights are raised.
constexpr uint32_t kNoInkHeight = 0xBF000000u; // -0.5f
constexpr int kSoftenWords = 30000;

// The rows every liquid-ink layer draws with, one set per OpenMP thread. They
// grow with the widest layer drawn and are released together when growing
// fails.
class liquid_ink_buffers {
public:
    static liquid_ink_buffers& instance() {
        static liquid_ink_buffers buffers;
        return buffers;
    }
    ~liquid_ink_buffers() { release(); }

    // Makes the buffers fit a layer of this width; on failure everything is released, an alert is
    // shown and the getters return null.
    bool assure(int width) {
        const int threads = std::max(1, omp_get_max_threads());
        // Each set holds one row per thread, so a changed thread count drops them all and they are
        // made afresh below.
        if (threads != threads_) release();
        threads_ = threads;
        // A row needs one value more than the width, for the right-hand neighbour of the last
        // pixel. Width 100 gives row_size 101; width 100 then fits again, while 101 makes the rows
        // grow to 102.
        if (width >= row_size) {
            // The old rows go before the new ones are made, so their contents are lost and
            // pointers fetched earlier become invalid.
            free_rows(row1_);
            free_rows(row2_);
            free_rows(scan_);
            row_size = 0;
            const int size = width + 1;
            if (!make(row1_, size) || !make(row2_, size) || !make(scan_, size)) return fail();
            row_size = size;
        }
        if (soften_.empty()) {
            if (!make(soften_, kSoftenWords)) return fail();
            soften_size = kSoftenWords;
        }
        return true;
    }

    uint32_t* row1() { return mine(row1_); }
    uint32_t* row2() { return mine(row2_); }
    uint32_t* scan() { return mine(scan_); }
    uint32_t* soften() { return mine(soften_); }

    int row_size = 0;
    int soften_size = 0;

private:
    using Rows = std::vector<uint32_t*>;

    // Room first, then the block, for every thread's row.
    bool make(Rows& rows, int words) {
        // Null entries first, so that a failure part way leaves a list free_rows can still delete.
        rows.assign(size_t(threads_), nullptr);
        for (uint32_t*& row : rows) {
            if (!Zantiq::Orvella::Utility::TileMemoryPrep((unsigned long long)(words) * 4u)) return false;
            row = new (std::nothrow) uint32_t[size_t(words)];
            if (row == nullptr) return false;
        }
        return true;
    }
    static void free_rows(Rows& rows) {
        for (uint32_t* row : rows) delete[] row;
        rows.clear();
    }
    bool fail() {
        release();
        stop_alert(kInkNoMemoryAlert);
        return false;
    }
    void release() {
        for (Rows* rows : {&row1_, &row2_, &scan_, &soften_}) free_rows(*rows);
        row_size = 0;
        soften_size = 0;
    }
    uint32_t* mine(Rows& rows) {
        if (rows.empty()) return nullptr;
        // Outside a parallel region the thread number is 0, so a plain draw uses the first row;
        // the clamp keeps the index inside the list.
        return rows[size_t(std::clamp(omp_get_thread_num(), 0, int(rows.size()) - 1))];
    }

    int threads_ = 0;
    Rows row1_, row2_, scan_, soften_;
};

float InkAsFloat(uint32_t w) { return std::bit_cast<float>(w); }

// The height iso level is the threshold; heights are pulled towards it by
// the square root of their distance, which rounds the outline's edges.
void InkReshape(float* row, int count, float t) {
    for (int i = 0; i < count; ++i) {
        const float v = row[i];
        // Each height stays on its side of the threshold, so only the place of the crossing moves.
        // With t = 0, 4 becomes 2, 0.25 becomes 0.5 and -0.25 becomes -0.5.
        row[i] = v > t ? t + std::sqrt(v - t) : t - std::sqrt(t - v);
    }
}

// One height row of the area: count + 1 values from `left`, the last value
// repeated when the area reaches the layer's right edge.
bool LoadHeights(RIP::IPictureDatabase* db, int y, int left, int count, bool at_right_edge, float* out) {
    auto* words = reinterpret_cast<uint32_t*>(out);
    // With a layer 256 wide and an area from 200 to 256, 56 values are read and the 57th repeats
    // the last, giving no slope across the edge. An area ending earlier reads its real neighbour.
    // The count must be at least 1, which redraw_area ensures.
    const int n = at_right_edge ? count : count + 1;
    if (!Picture::PaintSurface::get().read_row_extended(db, y, left, n, words)) return false;
    if (at_right_edge) words[count] = words[count - 1];
    return true;
}

// The ink's colour under the canvas's impasto lighting; false when the
// canvas has no lighting, and the ink is drawn flat.
bool ShadeLit(const Picture::canvas* c, const int16_t normal[2], const Picture::photvecent* record, const int16_t rgb[3],
              uint32_t& shaded) {
    if (c == nullptr || c->impasto == nullptr) return false;
    shaded = c->impasto->xrender_shade(normal, record, rgb);
    return true;
}

// The surface normal of a slope (x and y times 4096, z implied) and the
// colour as the shading call takes them.
void LitInputs(float dx, float dy, uint32_t colour, int16_t normal[2], int16_t rgb[3]) {
    // Scales the normal to length 4096. For dx = 0.75 and dy = 0 the root is 1.25, so s is 3276.8
    // and the x component becomes -2457 after truncation.
    const float s = float(4096.0 / std::sqrt(1.0 + double(dx) * dx + double(dy) * dy));
    // A slope from heights that are not numbers is taken as flat.
    const auto component = [](float v) { return std::isnan(v) ? int16_t(0) : int16_t(std::clamp(v, -32768.0f, 32767.0f)); };
    // The x slope is negated and the y slope is not; both callers pass differences taken
    // rightwards and downwards.
    normal[0] = component(-dx * s);
    normal[1] = component(dy * s);
    // Channels go from 0..255 to 0..4080, close to the 4096 scale of the normal.
    rgb[0] = int16_t(((colour >> 16) & 0xFF) * 16);
    rgb[1] = int16_t(((colour >> 8) & 0xFF) * 16);
    rgb[2] = int16_t((colour & 0xFF) * 16);
}

void InkPutBE16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v >> 8);
    p[1] = uint8_t(v);
}
uint16_t InkGetBE16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }
void InkPutBE32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (24 - 8 * i));
}
// The bytes are widened to unsigned before shifting, since a high byte shifted by 24 as a plain
// int could reach the sign bit.
uint32_t InkGetBE32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// The list is a ring whose head is not an item: the walk ends on coming back to it, and a head
// pointing to itself is an empty list. Groups are entered recursively, and a layer that fails to
// draw does not stop the others.
void RecomputeLiquidInkGroup(Utility::queue* list) {
    if (list == nullptr || list->next == nullptr) return;
    for (Utility::queue* q = list->next; q != list; q = q->next) {
        Picture::cruiser* item = Picture::cruiser::FromLink(q);
        if (liquid_ink_layer* l = as_liquid_ink_layer(item)) {
            (void)l->m2d_draw_R(nullptr);
        } else if (item != nullptr && item->kind == Picture::kCruiserGroup) {
            if (auto* group = dynamic_cast<Picture::cruiser_group*>(item)) RecomputeLiquidInkGroup(&group->children);
        }
    }
}

} // namespace

Picture::photvecent default_liquid_ink_lighting() {
    Picture::photvecent p;
    p.ambient = 0.3f;
    p.diffuse = 0.7f;
    p.specular = 0.0f;
    // The integer weights are the fractions times 4096, rounded: 0.3 gives 1229 and 0.7 gives
    // 2867.
    p.ambient_4096 = 1229;
    p.diffuse_4096 = 2867;
    p.specular_4096 = 0;
    return p;
}

// Gives the share of a unit cell lying above t, with A and B the upper corners and C and D the
// lower ones. The crossing on each edge is found by linear interpolation. A height equal to t, or
// one that is not a number, counts as not above.
float liquid_ink_coverage(float A, float B, float C, float D, float t) {
    const int code = (A > t ? 1 : 0) | (B > t ? 2 : 0) | (C > t ? 4 : 0) | (D > t ? 8 : 0);
    // The crossing on the edge from corner p (above) towards corner q, and
    // the corner triangle cut off at p's two edges.
    const auto a = [t](float p, float q) { return (p - t) / (p - q); };
    // With t = 0, A = 1, B = -1 and C = -3, the crossings lie 0.5 and 0.25 along the edges, so the
    // triangle covers 0.0625. It also works from a corner below t, as both differences change
    // sign. The corners compared lie on opposite sides of t, so the divisor is not zero for
    // ordinary numbers.
    const auto tri = [&a](float p, float q, float r) { return a(p, q) * a(p, r) / 2; };
    switch (code) {
    case 0: return 0.0f;
    case 1: return tri(A, B, C);
    case 2: return tri(B, A, D);
    // Two neighbouring corners above give a trapezium, whose area is the mean of its two sides:
    // crossings at 0.5 and 0.75 cover 0.625.
    case 3: return (a(A, C) + a(B, D)) / 2;
    case 4: return tri(C, A, D);
    case 5: return (a(A, B) + a(C, D)) / 2;
    // Opposite corners above are taken as two separate triangles, with no ink joining them through
    // the middle; case 9 does the same.
    case 6: return tri(B, A, D) + tri(C, A, D);
    // With three corners above, the cell is full except for the triangle at the one below.
    case 7: return 1 - tri(D, B, C);
    case 8: return tri(D, B, C);
    case 9: return tri(A, B, C) + tri(D, B, C);
    case 10: return (a(B, A) + a(D, C)) / 2;
    case 11: return 1 - tri(C, A, D);
    case 12: return (a(C, A) + a(D, B)) / 2;
    case 13: return 1 - tri(B, A, D);
    case 14: return 1 - tri(A, B, C);
    default: return 1.0f;
    }
}

// The kind is tested first, so a layer posing as an image layer is not recognised here.
liquid_ink_layer* as_liquid_ink_layer(Picture::cruiser* item) {
    if (item == nullptr || item->kind != Picture::kCruiserLiquidInk) return nullptr;
    return dynamic_cast<liquid_ink_layer*>(item);
}

liquid_ink_layer::liquid_ink_layer() { kind = Picture::kCruiserLiquidInk; }

liquid_ink_layer::~liquid_ink_layer() = default;

// A given rectangle wins over the canvas bounds, and the canvas may then be null. An empty
// rectangle yields null.
liquid_ink_layer* liquid_ink_layer::Create(Picture::canvas* c, const Rect* given) {
    if (c == nullptr && given == nullptr) return nullptr;
    const Rect r = given ? *given : c->bounds;
    const int height = r.bottom - r.top, width = r.right - r.left;
    if (height < 1 || width < 1) return nullptr;
    auto* l = new liquid_ink_layer();
    Wet::place_new_layer(*l, r);
    const bool made = Wet::make_layer_planes(*l, width, height,
                                             {{&l->pixel_db, kNoInkPixel, RIP::tile_data_pixels},
                                              {&l->depth_db, kNoInkHeight, RIP::tile_data_float},
                                              {&l->wet_db, kNoInkPixel, RIP::tile_data_pixels}},
                                             true);
    l->threshold = 0.0f;
    l->amount = 0.0f;
    l->lighting = default_liquid_ink_lighting();
    l->stored_parameters.fill(0);
    // The buffers come after the planes because making the planes rounds the width up to whole
    // tiles, and the rows must fit that width.
    if (!made || !l->assure_private_buffers()) {
        Picture::dispose_cruiser(l);
        return nullptr;
    }
    return l;
}

// Makes a layer the size of the canvas through the other overload, then links it into the layer
// tree. It needs an installed layers model.
liquid_ink_layer* liquid_ink_layer::Create(Picture::canvas* c, bool in_layer_order) {
    ORVELLA_ASSERT_MAIN_THREAD();
    if (c == nullptr) return nullptr;
    Layers::LayersModel* model = Layers::installed_model();
    if (model == nullptr) return nullptr;
    // The layer gets its planes and buffers before it is linked and recorded
    // for undo, so that a refusal leaves the tree and the undo queue as they
    // were.
    liquid_ink_layer* l = Create(c, nullptr);
    if (l == nullptr) return nullptr;
    Layers::new_layer_options options;
    options.respect_order = in_layer_order;
    if (!Layers::insert_floater(*model, c, l, options)) return nullptr;
    c->changes = true;
    return l;
}

bool liquid_ink_layer::assure_private_buffers() {
    ORVELLA_ASSERT_MAIN_THREAD();
    return liquid_ink_buffers::instance().assure(std::max<int>(width, 0));
}

// False means that buffers or planes were lacking or that some row could not be read or written;
// the remaining rows are still drawn. An area clipped to nothing counts as success.
bool liquid_ink_layer::m2d_draw_R(const Rect* given) {
    if (!assure_private_buffers()) return false;
    if (!image() || !ink_height() || !ink_colour()) return false;
    const std::optional<Rect> covered = Wet::redraw_area(*this, given);
    if (!covered) return true;
    const Rect area = *covered;
    const int n = area.right - area.left;
    const bool at_right = area.right == width;
    // Fetched only after the buffers are assured, since assuring may replace them. The same words
    // serve as floats for heights.
    auto* row1 = reinterpret_cast<float*>(getRowVal1());
    auto* row2 = reinterpret_cast<float*>(getRowVal2());
    uint32_t* scan = getScanBuf();
    const float t = threshold;
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    // The ink is lit by the canvas's impasto lighting, made on first need.
    (void)Wet::assure_impasto_lighting(c);
    // With an amount of zero or less the ink keeps its flat colour and no normals are worked out.
    const bool lit = amount > 0.0f;
    bool drawn = true;
    // Only the first row is loaded here; afterwards each lower row becomes the next upper one, so
    // a height row is read and reshaped once.
    bool have_row1 = LoadHeights(ink_height(), area.top, area.left, n, at_right, row1);
    if (have_row1) InkReshape(row1, n + 1, t);
    for (int y = area.top; y < area.bottom; ++y) {
        bool have_row2 = true;
        // The test is against the layer's height, not the area's: an area of rows 10 to 19 also
        // reads height row 20 if the layer has one.
        if (y < height - 1) {
            have_row2 = LoadHeights(ink_height(), y + 1, area.left, n, at_right, row2);
        } else {
            // The last row's neighbour below is itself, reshaped again.
            std::memcpy(row2, row1, size_t(n + 1) * sizeof(float));
            have_row2 = have_row1;
        }
        if (have_row2) InkReshape(row2, n + 1, t);
        const bool have_colour = bool(Picture::PaintSurface::get().read_row(ink_colour(), y, area.left, n, scan));
        // A height row serves two pixel rows, so if row 5 cannot be read, rows 4 and 5 are both
        // drawn without ink.
        if (!have_row1 || !have_row2 || !have_colour) {
            // A row that cannot be read is drawn without ink.
            drawn = false;
            std::fill_n(scan, n, kNoInkPixel);
        } else {
            for (int x = 0; x < n; ++x) {
                const float A = row1[x], B = row1[x + 1], C = row2[x], D = row2[x + 1];
                const uint32_t colour = scan[x] & 0x00FFFFFFu;
                // Skips cells with no corner above the threshold. The colour is kept under full
                // alpha, so only the top byte says there is no ink.
                if (!(A > t || B > t || C > t || D > t)) {
                    scan[x] = colour | kNoInkPixel;
                    continue;
                }
                // Heights read from a file may be anything: a coverage that
                // is not a number draws no ink.
                float H = liquid_ink_coverage(A, B, C, D, t);
                // The test for a number comes first because clamp would pass NaN through to the
                // integer conversion.
                H = std::isnan(H) ? 0.0f : std::clamp(H, 0.0f, 1.0f);
                // Coverage 0.25 gives 0.75 * 255 = 191.25, hence alpha 191; full coverage gives 0.
                const uint32_t alpha = uint32_t(std::clamp(Utility::myround((1.0f - H) * 255.0f), 0, 255));
                uint32_t shown = colour;
                if (lit) {
                    int16_t normal[2], rgb[3];
                    // The slopes come from the reshaped heights, one pixel to the right and one
                    // down, scaled by amount.
                    LitInputs((B - A) * amount, (C - A) * amount, colour, normal, rgb);
                    uint32_t shaded = 0;
                    if (ShadeLit(c, normal, &lighting, rgb, shaded)) shown = shaded & 0x00FFFFFFu;
                }
                scan[x] = shown | alpha << 24;
            }
        }
        if (!Picture::PaintSurface::get().write_row(image(), y, area.left, n, scan)) drawn = false;
        // Only the local pointers change places, and the flag below moves with them so that it
        // still describes the upper row.
        std::swap(row1, row2);
        have_row1 = have_row2;
    }
    return drawn;
}

// Lights a single point from its own height, the one to its right and the one below. The heights
// are used as passed, without reshaping, and the colour comes back unchanged when the canvas has
// no lighting.
uint32_t liquid_ink_layer::texture_point(float h0, float h1, float h2, uint32_t colour) const {
    int16_t normal[2], rgb[3];
    LitInputs((h1 - h0) * amount, (h2 - h0) * amount, colour, normal, rgb);
    uint32_t shaded = 0;
    if (!ShadeLit(Picture::canvas::GetCanvasMainBuffer(), normal, &lighting, rgb, shaded)) return colour;
    return shaded;
}

void liquid_ink_layer::recompute_all_liquid_ink_layers() {
    ORVELLA_ASSERT_MAIN_THREAD();
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c != nullptr) RecomputeLiquidInkGroup(&c->children);
}

// Changes the kind and switches the height and colour planes off or on, leaving the image plane
// alone. Each pose must be undone, or redraws of all ink layers will pass this one by.
void liquid_ink_layer::PoseAsFloatingPictureType(bool pose) {
    kind = pose ? Picture::kCruiserImage : Picture::kCruiserLiquidInk;
    for (Picture::picture_database* db : {&depth_db, &wet_db})
        if (db->share != nullptr) db->enabled = !pose;
}

// Only a failed copy raises the alert; a missing document or undo step returns false quietly.
bool liquid_ink_layer::Commit() {
    const Wet::CommitResult result = Wet::commit_as_image_layer(*this);
    if (result == Wet::CommitResult::kNoCopy) stop_alert(kInkNoMemoryAlert);
    return result == Wet::CommitResult::kCommitted;
}

// Built on first use and owned by the layer. The planes and canvas are set again on every call, so
// callers should ask anew instead of relying on an earlier result.
Brush::liquid_ink_fields* liquid_ink_layer::fields() {
    if (!fields_) fields_ = std::make_unique<Brush::liquid_ink_fields>(this, ink_height(), ink_colour());
    fields_->height_db = ink_height();
    fields_->color_db = ink_colour();
    fields_->target_canvas = Picture::canvas::GetCanvasMainBuffer();
    return fields_.get();
}

// The row getters return the calling thread's own row, or null while no buffers are held; the
// sizes count 32-bit words and are then 0.
uint32_t* liquid_ink_layer::getRowVal1() { return liquid_ink_buffers::instance().row1(); }
uint32_t* liquid_ink_layer::getRowVal2() { return liquid_ink_buffers::instance().row2(); }
uint32_t* liquid_ink_layer::getScanBuf() { return liquid_ink_buffers::instance().scan(); }
uint32_t* liquid_ink_layer::getSoftenBuf() { return liquid_ink_buffers::instance().soften(); }
int liquid_ink_layer::getRowSize() { return liquid_ink_buffers::instance().row_size; }
int liquid_ink_layer::getSoftenBufSize() { return liquid_ink_buffers::instance().soften_size; }

void pack_liquid_ink_parameters(const liquid_ink_layer& l, std::array<uint8_t, 54>& out) {
    // Starting from the stored block carries bytes 20 to 31 and 38 to 51 through unchanged, as
    // nothing below writes them.
    out = l.stored_parameters;
    const float reals[] = {l.threshold, l.amount, l.lighting.ambient, l.lighting.diffuse, l.lighting.specular};
    // The reals fill bytes 0 to 19, high byte first on any machine: ambient is third, so 0.3 lands
    // at offset 8 as 3E 99 99 9A.
    for (int i = 0; i < 5; ++i) InkPutBE32(out.data() + 4 * i, std::bit_cast<uint32_t>(reals[i]));
    InkPutBE16(out.data() + 32, uint16_t(l.lighting.ambient_4096));
    InkPutBE16(out.data() + 34, uint16_t(l.lighting.diffuse_4096));
    InkPutBE16(out.data() + 36, uint16_t(l.lighting.specular_4096));
    out[52] = l.lighting.lit;
    out[53] = 0;
}

// Mirrors the packing and must keep the same offsets. The whole block is kept too, so that bytes
// not read here survive the next packing. Nothing is redrawn.
void unpack_liquid_ink_parameters(const std::array<uint8_t, 54>& in, liquid_ink_layer& l) {
    l.stored_parameters = in;
    l.threshold = InkAsFloat(InkGetBE32(in.data()));
    l.amount = InkAsFloat(InkGetBE32(in.data() + 4));
    l.lighting.ambient = InkAsFloat(InkGetBE32(in.data() + 8));
    l.lighting.diffuse = InkAsFloat(InkGetBE32(in.data() + 12));
    l.lighting.specular = InkAsFloat(InkGetBE32(in.data() + 16));
    // The integer weights are read from their own bytes, not worked out from the reals, and the
    // cast back to signed restores negative values.
    l.lighting.ambient_4096 = int16_t(InkGetBE16(in.data() + 32));
    l.lighting.diffuse_4096 = int16_t(InkGetBE16(in.data() + 34));
    l.lighting.specular_4096 = int16_t(InkGetBE16(in.data() + 36));
    l.lighting.lit = in[52];
}
