#include "resample/pixel_loads.h"

#include <algorithm>
#include <cmath>

#include "picture/canvas.h"
#include "picture/layers_neighbour.h"
#include "picture/paint_surface.h"
#include "picture/picture.h"
#include "rip/orvella_rip.h"
#include "rip/picture_database.h"
#include "rip/tile.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace RIP = Zantiq::Orvella::RIP;

namespace Resample = Zantiq::Orvella::Resample;

namespace Zantiq::Orvella::Resample {
namespace {


// Reach of the cross of the opacity-weighted averages: at least one pixel.
int alpha_cross_reach(int radius) {
    const int whole = std::max((radius + 0x8000) >> 16, 2);
    return whole / 2;
}

struct CrossPoint {
    int dh, dv;
};

// Left, right, up, down, then the centre.
void cross_points(int d, CrossPoint (&points)[5]) {
    points[0] = {-d, 0};
    points[1] = {d, 0};
    points[2] = {0, -d};
    points[3] = {0, d};
    points[4] = {0, 0};
}

uint32_t average_words(const uint32_t (&words)[5]) {
    uint32_t result = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        uint32_t sum = 0;
        for (uint32_t w : words) sum += (w >> shift) & 0xFF;
        result |= ((sum + 3) / 5) << shift;
    }
    return result;
}

} // namespace

int cross_reach(int radius) {
    if (radius < 0x18000) return 0;
    return (radius / 2 + 0x8000) >> 16;
}

void wrap_coord(const Picture::picture& p, int& h, int& v) {
    wrap_coord(p.width, p.height, p.is_pattern, p.pattern_type, p.pattern_shift, h, v);
}

void wrap_coord(int width, int height, bool pattern, int type, int shift, int& h, int& v) {
    if (width <= 0 || height <= 0) {
        h = 0;
        v = 0;
        return;
    }
    if (!pattern) {
        h = std::clamp(h, 0, width - 1);
        v = std::clamp(v, 0, height - 1);
        return;
    }
    wrap_into_pattern(type, width, height, shift, h, v);
}

RIP::IPictureDatabase* plane_database(Picture::picture* p, int kind) {
    if (p == nullptr) return nullptr;
    Picture::picture_database* db = nullptr;
    switch (kind & 0xFF) {
    case kPlaneImage: db = &p->pixel_db; break;
    case kPlaneWater: db = &p->water_db; break;
    case kPlaneWet: db = &p->wet_db; break;
    case kPlaneDepth: db = &p->depth_db; break;
    default: return nullptr;
    }
    RIP::IPictureDatabase* database = db->get();
    return database != nullptr && database->IsValid() ? database : nullptr;
}

} // namespace Zantiq::Orvella::Resample

using Resample::CrossPoint;

namespace {

uint32_t read_plane(Picture::picture* p, int kind, short h, short v) {
    RIP::IPictureDatabase* db = Resample::plane_database(p, kind);
    if (db == nullptr) return 0;
    int x = h, y = v;
    Resample::wrap_coord(*p, x, y);
    return db->GetPixel(short(y), short(x));
}

void write_plane(Picture::picture* p, int kind, short h, short v, uint32_t word) {
    RIP::IPictureDatabase* db = Resample::plane_database(p, kind);
    if (db == nullptr) return;
    int x = h, y = v;
    Resample::wrap_coord(*p, x, y);
    // One word through the paint surface's row write: a word that cannot be
    // written is counted as the running stroke's loss, so the stroke is
    // known to have lost paint.
    if (!Picture::PaintSurface::get().write_row(db, y, x, 1, &word)) return;
}

// The opacity of a sample: whole on the canvas a stroke paints into,
// 255 minus the top byte on a layer.
bool painting_on_canvas() {
    return dynamic_cast<Picture::canvas*>(Picture::main_drawing_picture) != nullptr;
}

} // namespace

uint32_t load_pixel(Picture::picture* p, short h, short v) {
    return read_plane(p, kPlaneImage, h, v);
}

uint32_t load_pixel_layer(Picture::picture* p, int kind, short h, short v) {
    const uint32_t word = read_plane(p, kind, h, v);
    // No wet paint where a wet plane exists reads as clear white; a picture
    // without the plane reads 0 like any missing plane.
    if ((kind & 0xFF) == kPlaneWet && word == 0 && Resample::plane_database(p, kind) != nullptr)
        return 0xFFFFFFFFu;
    return word;
}

uint32_t load_pixel_layer_plugin(Picture::picture* p, int kind, short h, short v) {
    return read_plane(p, kind, h, v);
}

void save_pixel(Picture::picture* p, short h, short v, uint32_t word) {
    write_plane(p, kPlaneImage, h, v, word);
}

void save_pixel_layer(Picture::picture* p, int kind, short h, short v, uint32_t word) {
    write_plane(p, kind, h, v, word);
}

uint32_t load_pixel_composited(Picture::canvas* c, short h, short v) {
    if (c == nullptr) return 0;
    if (emptyqueue(&c->children)) return load_pixel(c, h, v);
    int x = h, y = v;
    Resample::wrap_coord(*c, x, y);
    unsigned int word = 0;
    if (!Registered<Picture::ILayersModel>::get().pb_get_composited(c, y, x, 1, &word)) {
        word = load_pixel(c, h, v);
    }
    return word & 0x00FFFFFFu;
}

namespace {

// One item's word laid over `word` with the item's settings, neither flag on.
void composite_over(Picture::cruiser* item, unsigned int& word, unsigned int over) {
    Registered<Picture::ILayersModel>::get().float_combine_setup(item, false, false);
    if (RIP::RIPCombineProc proc = RIP::IRIP::GetFloatCombineProc()) proc(&word, &over, 1);
}

// Composites the members of a list at the canvas point (h, v) over `word`,
// bottom of the stack first, into nested groups; hidden and non-containing
// items, text and (without the shape rasteriser) shapes take no part; no wet
// paint, no layer masks. True once `floater` is met (null: the whole list).
bool composite_point_below(Utility::queue* list, Picture::cruiser* floater, int h, int v,
                           unsigned int& word) {
    for (Utility::queue* q = list->next; q != nullptr && q != list; q = q->next) {
        Picture::cruiser* item = Picture::cruiser::FromLink(q);
        if (item == floater) return true;
        if (item->kind == Picture::kCruiserGroup) {
            if (composite_point_below(&static_cast<Picture::cruiser_group*>(item)->children, floater, h, v, word))
                return true;
            continue;
        }
        if ((item->flags & Picture::kCruiserHidden) != 0 || item->kind == Picture::kCruiserText ||
            item->kind == Picture::kCruiserShape)
            continue;
        const Rect& b = item->bounds;
        if (v < b.top || v >= b.bottom || h < b.left || h >= b.right) continue;
        composite_over(item, word,
                       load_pixel(static_cast<Picture::picture*>(item), short(std::max(0, h - item->h)),
                                  short(v - item->v)));
    }
    return false;
}

// The members of a group at a canvas point over `word`.
void composite_group_members(Utility::queue* list, int h, int v, unsigned int& word) {
    (void)composite_point_below(list, nullptr, h, v, word);
}

} // namespace

uint32_t load_pixel_composited_group(Picture::cruiser_group* group, short h, short v) {
    unsigned int word = 0xFFFFFFFFu;
    if (group == nullptr || emptyqueue(&group->children)) return word;
    composite_group_members(&group->children, h + group->h, v + group->v, word);
    return word & 0x00FFFFFFu;
}

uint32_t load_pixel_with_paper(Picture::canvas* c, Picture::cruiser* item, short h, short v) {
    unsigned int word = c ? c->paper_color : 0u;
    if (item != nullptr) composite_over(item, word, load_pixel(static_cast<Picture::picture*>(item), h, v));
    return word & 0x00FFFFFFu;
}

uint32_t load_pixel_composited_below_floater(Picture::canvas* c, Picture::cruiser* floater, short h, short v) {
    if (c == nullptr) return 0;
    int x = h, y = v;
    Resample::wrap_coord(*c, x, y);
    // The layers model's composite below the layer (wet paint and the
    // surface light included); without it, the plain layers here.
    unsigned int word = 0;
    if (Registered<Picture::ILayersModel>::get().pb_get_composited_below_floater(c, floater, y, x, 1, &word))
        return word & 0x00FFFFFFu;
    word = load_pixel(c, short(x), short(y));
    composite_point_below(&c->children, floater, x, y, word);
    return word & 0x00FFFFFFu;
}

namespace {

// The average of the words load(h, v) gives at the five points of the cross
// of `radius` about (h, v); the centre word alone for a cross of no reach.
template <class Load>
uint32_t average_loads_over_cross(short h, short v, int radius, Load&& load) {
    const int d = Resample::cross_reach(radius);
    if (d == 0) return load(h, v);
    CrossPoint points[5];
    Resample::cross_points(d, points);
    uint32_t words[5];
    for (int i = 0; i < 5; ++i) {
        words[i] = load(short(h + points[i].dh), short(v + points[i].dv));
    }
    return Resample::average_words(words);
}

} // namespace

uint32_t load_averaged_pixel(Picture::picture* p, short h, short v, int radius) {
    return average_loads_over_cross(h, v, radius, [p](short x, short y) { return load_pixel(p, x, y); });
}

uint32_t load_averaged_pixel_composited(Picture::canvas* c, short h, short v, int radius) {
    return average_loads_over_cross(h, v, radius,
                                    [c](short x, short y) { return load_pixel_composited(c, x, y); });
}

int32_t load_averaged_pixel_depth(Picture::picture* p, short h, short v, int radius) {
    const int d = Resample::cross_reach(radius);
    if (d == 0) return int32_t(read_plane(p, kPlaneDepth, h, v));
    CrossPoint points[5];
    Resample::cross_points(d, points);
    int32_t sum = 0;
    for (const CrossPoint& point : points) {
        sum += int32_t(read_plane(p, kPlaneDepth, short(h + point.dh), short(v + point.dv)) & 0xFFFF);
    }
    return sum / 5;
}

uint32_t load_averaged_pixel_alpha_pickup_min_alpha(Picture::picture* p, short h, short v, int radius,
                                                    float& min_alpha) {
    CrossPoint points[5];
    Resample::cross_points(Resample::alpha_cross_reach(radius), points);
    const bool whole = painting_on_canvas();
    float total = 0.0f, red = 0.0f, green = 0.0f, blue = 0.0f;
    int least = 255;
    for (const CrossPoint& point : points) {
        const uint32_t w = load_pixel(p, short(h + point.dh), short(v + point.dv));
        const int a = whole ? 255 : 255 - int(w >> 24);
        total += float(a);
        red += float((w >> 16) & 0xFF) * float(a);
        green += float((w >> 8) & 0xFF) * float(a);
        blue += float(w & 0xFF) * float(a);
        least = std::min(least, a);
    }
    if (total > 0.0f) {
        red /= total;
        green /= total;
        blue /= total;
    }
    const auto channel = [](float value) {
        return uint32_t(std::clamp(int(value + 0.5f), 0, 255));
    };
    const uint32_t top = uint32_t(std::clamp(int(255.5f - float(least)), 0, 255));
    min_alpha = float(least) * 0.0039215684f;
    return top << 24 | channel(red) << 16 | channel(green) << 8 | channel(blue);
}

uint32_t load_averaged_pixel_alpha(Picture::picture* p, short h, short v, int radius) {
    float ignored = 0.0f;
    return load_averaged_pixel_alpha_pickup_min_alpha(p, h, v, radius, ignored);
}
