// The packed form of shapes, as scripts carry it: any bytes to the blob
// reader. What is accepted must pack to the same bytes it was read from, up
// to what reading normalises, and read back to as many shapes; what is
// refused must say why and keep only whole shapes. Every shape accepted is
// then walked, stroked, hit-tested and rendered into a small block and into
// layers over a small document, so the geometry meets outside numbers too;
// the document bounds the layers, the input's size the walks.
#include "shapes/packed_shapes.h"

#include "picture/canvas.h"
#include "picture/picture_create.h"
#include "rip/orvella_rip.h"
#include "rip/tile_manager.h"
#include "shapes/shape_paths.h"
#include "shapes/shape_render.h"
#include "shapes/shape_stroke_outline.h"

#include "fuzz_support.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;
namespace Utility = Zantiq::Orvella::Utility;

namespace RIP = Zantiq::Orvella::RIP;

namespace Shapes = Zantiq::Orvella::Shapes;

namespace packed_shapes_fuzz {

// The side of the document the shapes are rendered over: a shape's layers
// are clipped to it.
constexpr int kDocumentSide = 64;
// The side of the block rendered at a shape's corner.
constexpr int kBlockSide = 32;

int count_shapes_in(Utility::queue* q) {
    int n = 0;
    for (Utility::queue* e = q->next; e != q; e = e->next)
        n += 1 + count_shapes_in(&static_cast<Picture::shape*>(Picture::cruiser::FromLink(e))->children);
    return n;
}

void free_shapes_in(Utility::queue* q) {
    while (!emptyqueue(q)) {
        Utility::queue* e = q->next;
        remqueue(e);
        delete Picture::cruiser::FromLink(e);
    }
}

// Renders the fill and the stroke into a block whose top-left corner is the
// picture pixel (left, top), in each of the three modes.
void render_block(Picture::shape* s, int top, int left) {
    std::vector<uint32_t> block(size_t(kBlockSide) * kBlockSide, 0x00FFFFFFu);
    const Rect source{int16_t(top), int16_t(left), int16_t(top + kBlockSide), int16_t(left + kBlockSide)};
    const Rect destination{0, 0, kBlockSide, kBlockSide};
    for (const bool stroke : {false, true}) {
        Shapes::render_shape(s, source, 1, block.data(), kBlockSide, kBlockSide, destination, stroke, false, false);
        Shapes::render_shape(s, source, 1, block.data(), kBlockSide, kBlockSide, destination, stroke, true, false);
        Shapes::render_shape(s, source, 3, block.data(), kBlockSide, kBlockSide, destination, stroke, false, true);
    }
}

// Everything the program does with a shape's geometry, on one top-level shape.
void exercise(Picture::shape* s, Picture::canvas* document) {
    Shapes::shape_bounds(s);
    const Rect r = s->bounds;
    // A rectangle's sides are 16-bit, so its centre in 16.16 fits 32 bits.
    const int32_t centre_x = (int32_t(r.left) + r.right) * 32768, centre_y = (int32_t(r.top) + r.bottom) * 32768;
    const Utility::CFixedPoint2 centre(centre_x, centre_y);
    (void)Shapes::shape_contains_point(s, centre);
    (void)Shapes::pt_in_shape(centre, s);
    (void)Shapes::pt_in_shape_select(centre, s);
    (void)Shapes::pt_in_outline(centre, s);
    (void)Shapes::outline_polygons(s);
    (void)Shapes::outline_bounds(s);
    Shapes::shape_bounds(s);
    render_block(s, std::clamp<int>(r.top, -32000, 32000), std::clamp<int>(r.left, -32000, 32000));
    render_block(s, 0, 0);

    Picture::layer *fill = nullptr, *stroke = nullptr;
    if (Shapes::rasterize_shape_into_layers(s, &fill, &stroke)) {
        for (Picture::layer* l : {fill, stroke}) {
            if (l == nullptr) continue;
            const Rect& b = l->bounds;
            if (b.top < document->bounds.top || b.left < document->bounds.left ||
                b.bottom > document->bounds.bottom || b.right > document->bounds.right)
                std::abort();
            dispose_picture(l);
        }
    } else if (fill != nullptr || stroke != nullptr) {
        std::abort();
    }
}

} // namespace packed_shapes_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace packed_shapes_fuzz;
    static const bool ready = [] {
        (void)orvella_fuzz::ScratchFolder();
        RIP::ITileManager::instance()->SetPhysicalMemoryUsage(75);
        // The composites and the pigment tables, as start-up sets them up.
        if (!RIP::IRIP::init()) std::abort();
        return true;
    }();
    (void)ready;
    Utility::queue q;
    initqueue(&q);
    std::string error;
    int called = 0;
    const bool ok = Shapes::unpack_shapes_bytes(data, size, &q, [](void* c, Picture::cruiser*) { ++*static_cast<int*>(c); },
                                                &called, error);
    if (!ok && error.empty()) std::abort();
    if (called != countqueue(&q)) std::abort();
    if (!emptyqueue(&q)) {
        auto* first = static_cast<Picture::shape*>(Picture::cruiser::FromLink(q.next));
        const int16_t count = int16_t(countqueue(&q));
        const std::vector<uint8_t> again = Shapes::pack_shapes_bytes(first, count);
        if (again.size() != Shapes::s_pack_estimate(first, count)) std::abort();
        Utility::queue back;
        initqueue(&back);
        if (!Shapes::unpack_shapes_bytes(again.data(), again.size(), &back, nullptr, nullptr, error)) std::abort();
        if (count_shapes_in(&back) != count_shapes_in(&q)) std::abort();
        if (Shapes::pack_shapes_bytes(static_cast<Picture::shape*>(Picture::cruiser::FromLink(back.next)), count) != again)
            std::abort();
        free_shapes_in(&back);

        Picture::canvas* document = Picture::make_picture(kDocumentSide, kDocumentSide, TKvoStringUTF8("fuzz"), 0x00FFFFFFu, false, false);
        if (document == nullptr) std::abort();
        Picture::canvas* before = Picture::canvas::GetCanvasMainBuffer();
        Picture::canvas::SetCanvasMainBuffer(document);
        for (Utility::queue* e = q.next; e != &q; e = e->next)
            exercise(static_cast<Picture::shape*>(Picture::cruiser::FromLink(e)), document);
        Picture::canvas::SetCanvasMainBuffer(before);
        dispose_picture(document);
    }
    free_shapes_in(&q);
    return 0;
}
