/*
 * Samples a picture, or a canvas with its layers, at fractional positions whose upper bits are the
 * pixel and whose low 16 bits are the fraction. A sample starts as a group of two by two pixels;
 * for composited reads the canvas gives the base group and the layers are combined over it from
 * the bottom up, optionally stopping below a given floater. Interpolation comes last, on the
 * finished group. The public functions are thin entries that check for null and choose between raw
 * groups, packed colours and separate channels.
 */
#include "resample/composited.h"

#include <algorithm>

#include "picture/canvas.h"
#include "picture/layers_neighbour.h"
#include "picture/picture.h"
#include "resample/pixel_loads.h"
#include "rip/orvella_rip.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Resample = Zantiq::Orvella::Resample;

namespace Zantiq::Orvella::Resample {
namespace {

// Composites the layers of a list over the two rows, bottom of the stack
// first, into groups; stops (and answers true) at `floater`. A hidden group
// hides its members (`shown` false), though the floater is still looked for
// among them.
bool composite_list(Utility::queue* list, Picture::cruiser* floater, int x, int y, unsigned int* top,
                    unsigned int* bottom, bool shown = true) {
    for (Utility::queue* q = list->next; q != nullptr && q != list; q = q->next) {
        Picture::cruiser* item = Picture::cruiser::FromLink(q);
        // Tested before the hidden flag, so a hidden floater still ends the walk.
        if (item == floater) return true;
        if (item->kind == Picture::kCruiserGroup) {
            const bool inner = shown && (item->flags & Picture::kCruiserHidden) == 0;
            // A hidden group is entered just to look for the floater. A true result is passed up
            // through the nested calls so that nothing above the floater is drawn.
            if ((inner || floater != nullptr) &&
                composite_list(&static_cast<Picture::cruiser_group*>(item)->children, floater, x, y, top,
                               bottom, inner))
                return true;
            continue;
        }
        if (!shown || (item->flags & Picture::kCruiserHidden) != 0) continue;
        const Rect& b = item->bounds;
        // Bounds are whole pixels and are shifted to match x and y; 64 bits are needed because
        // 40000 << 16 does not fit an int. The right and bottom edges are outside.
        if (int64_t(y) < int64_t(b.top) << 16 || int64_t(y) >= int64_t(b.bottom) << 16 ||
            int64_t(x) < int64_t(b.left) << 16 || int64_t(x) >= int64_t(b.right) << 16)
            continue;
        // Text and shapes are rendered by their own neighbours; only pixel
        // layers take part here.
        if (item->kind == Picture::kCruiserText || item->kind == Picture::kCruiserShape) continue;
        auto* layer_picture = static_cast<Picture::picture*>(item);
        // Moves the position into the layer's own coordinates: with h = 10, an x of 10.5 (688128)
        // becomes 0.5 (32768). The offset is whole pixels, so the fraction found for the canvas
        // also serves the layer.
        const int lx = std::max(0, x - (int(item->h) << 16));
        const int ly = y - (int(item->v) << 16);
        Neighbourhood n;
        if (!fetch_neighbourhood(layer_picture, plane_database(layer_picture, kPlaneImage), lx, ly, n))
            continue;
        unsigned int layer_top[2] = {n.t0, n.t1};
        unsigned int layer_bottom[2] = {n.b0, n.b1};
        // Set up for this layer before the combine procedure is asked for; if there is none, the
        // layer leaves the group as it is.
        Registered<Picture::ILayersModel>::get().float_combine_setup(item, false, false);
        if (RIP::RIPCombineProc proc = RIP::IRIP::GetFloatCombineProc()) {
            proc(top, layer_top, 2);
            proc(bottom, layer_bottom, 2);
        }
    }
    return false;
}

void composited_neighbourhood(Picture::canvas* c, Picture::cruiser* floater, int x, int y, unsigned int* top,
                              unsigned int* bottom, unsigned short* fx, unsigned short* fy,
                              FixRect* bounds, int offset) {
    Neighbourhood n;
    // On failure nothing is written, so callers must give the outputs a value beforehand. The
    // bounds and offset apply to this canvas read and not to the layers.
    if (!fetch_neighbourhood(c, plane_database(c, kPlaneImage), x, y, n, bounds, offset)) return;
    top[0] = n.t0;
    top[1] = n.t1;
    bottom[0] = n.b0;
    bottom[1] = n.b1;
    *fx = n.fx;
    *fy = n.fy;
    // The result is not needed: a null floater, or one that is not in the stack, simply means that
    // the whole stack is composited.
    if (!emptyqueue(&c->children)) composite_list(&c->children, floater, x, y, top, bottom);
}

uint32_t composite_sample(Picture::canvas* c, Picture::cruiser* floater, int x, int y) {
    // The zeros stand as the result when the canvas read fails. The mask below drops the top byte
    // and leaves the three colour bytes.
    unsigned int top[2] = {0, 0}, bottom[2] = {0, 0};
    unsigned short fx = 0, fy = 0;
    composited_neighbourhood(c, floater, x, y, top, bottom, &fx, &fy, nullptr, 0);
    return interpolate_neighborhood(top, bottom, fx, fy) & 0x00FFFFFFu;
}

} // namespace
} // namespace Zantiq::Orvella::Resample

void pb_get_tmap_neighborhood(Picture::picture* p, int kind, int x, int y, unsigned int* top,
                              unsigned int* bottom, unsigned short* fx, unsigned short* fy,
                              FixRect* bounds, int offset) {
    Resample::Neighbourhood n;
    // A null picture or a failed read leaves the outputs unwritten.
    if (p == nullptr ||
        !Resample::fetch_neighbourhood(p, Resample::plane_database(p, kind), x, y, n, bounds, offset))
        return;
    top[0] = n.t0;
    top[1] = n.t1;
    bottom[0] = n.b0;
    bottom[1] = n.b1;
    *fx = n.fx;
    *fy = n.fy;
}

uint32_t interpolate_neighborhood(unsigned int* top, unsigned int* bottom, unsigned short fx,
                                  unsigned short fy) {
    Resample::Neighbourhood n{top[0], top[1], bottom[0], bottom[1], fx, fy, 0, 0};
    return Resample::interpolate_bytes(n);
}

// Interpolates like interpolate_neighborhood but keeps seven more bits per channel, so results run
// from 0 to 255 * 128 = 32640. Fractions count 32768 as one whole pixel.
void interpolate_neighborhood_frac(unsigned int* top, unsigned int* bottom, unsigned short fx,
                                   unsigned short fy, int* red, int* green, int* blue) {
    const auto channel = [&](int shift) {
        const auto column = [&](uint32_t a_word, uint32_t b_word) {
            const int a = int((a_word >> shift) & 0xFF), b = int((b_word >> shift) & 0xFF);
            // With a = 100, b = 200 and fy = 16384 (half), this is 12800 + 6400 = 19200, which is
            // 150 * 128. The shift by 8 instead of 15 leaves the difference in the same 128ths as
            // a.
            return a * 128 + (((b - a) * fy) >> 8);
        };
        const int left = column(top[0], bottom[0]);
        const int right = column(top[1], bottom[1]);
        return left + (((right - left) * fx) >> 15);
    };
    *red = channel(16);
    *green = channel(8);
    *blue = channel(0);
}

void pb_get_tmap_composited_neighborhood(Picture::canvas* c, int x, int y, unsigned int* top,
                                         unsigned int* bottom, unsigned short* fx,
                                         unsigned short* fy, FixRect* bounds, int offset) {
    // A null floater takes in the whole stack. A null canvas leaves the outputs untouched.
    if (c != nullptr)
        Resample::composited_neighbourhood(c, nullptr, x, y, top, bottom, fx, fy, bounds, offset);
}

void pb_get_tmap_composited_neighborhood_below_floater(Picture::canvas* c, Picture::cruiser* floater, int x, int y,
                                                       unsigned int* top, unsigned int* bottom,
                                                       unsigned short* fx, unsigned short* fy,
                                                       FixRect* bounds, int offset) {
    if (c != nullptr)
        Resample::composited_neighbourhood(c, floater, x, y, top, bottom, fx, fy, bounds, offset);
}

uint32_t pb_get_tmap_composited(Picture::canvas* c, int x, int y) {
    // A null canvas gives 0, which cannot be told from a black sample.
    return c ? Resample::composite_sample(c, nullptr, x, y) : 0;
}

uint32_t pb_get_tmap_composited_below_floater(Picture::canvas* c, Picture::cruiser* floater, int x, int y) {
    return c ? Resample::composite_sample(c, floater, x, y) : 0;
}

// Writes red, green and blue to out, which needs room for three values; a null canvas leaves it
// unchanged. The layers are combined before the channels are interpolated.
void pb_get_tmap_color_composited(Picture::canvas* c, int x, int y, short* out) {
    if (c == nullptr) return;
    unsigned int top[2] = {0, 0}, bottom[2] = {0, 0};
    unsigned short fx = 0, fy = 0;
    Resample::composited_neighbourhood(c, nullptr, x, y, top, bottom, &fx, &fy, nullptr, 0);
    const Resample::Neighbourhood n{top[0], top[1], bottom[0], bottom[1], fx, fy, 0, 0};
    out[0] = Resample::channel16(n, 16, false);
    out[1] = Resample::channel16(n, 8, false);
    out[2] = Resample::channel16(n, 0, false);
}
