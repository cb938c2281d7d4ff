// The fixture of the composite tests: small documents of graded canvases and
// patterned layers, the window at 1:1 to compare with, and the rows read top
// to bottom.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "layers_fixture.h"
#include "picture/canvas_image.h"
#include "picture/canvas_transforms.h"
#include "picture/display_services.h"
#include "picture/rasterize_tile.h"

namespace composite_fixture {

using namespace Zantiq::Orvella::Layers;

// The window's display with a lighting record of its own.
class LitDisplay : public Zantiq::Orvella::Picture::ICanvasDisplay {
public:
    const Zantiq::Orvella::Picture::CEmap* impasto_lighting(Zantiq::Orvella::Picture::canvas*) override { return &lighting; }
    Zantiq::Orvella::Picture::CEmap lighting;
};

class RowCompositeTest : public LayersTest {
protected:
    void SetUp() override {
        LayersTest::SetUp();
        ASSERT_TRUE(Zantiq::Orvella::RIP::IRIP::init());
        Registered<Zantiq::Orvella::Picture::ICanvasDisplay>::set(&display);
    }
    void TearDown() override {
        Registered<Zantiq::Orvella::Picture::ICanvasDisplay>::set(nullptr);
        LayersTest::TearDown();
    }

    // A canvas graded in colour, so that every method shows.
    Zantiq::Orvella::Picture::canvas* GradedDocument(int height, int width) {
        Zantiq::Orvella::Picture::canvas* c = Document(height, width);
        std::vector<unsigned int> row(static_cast<size_t>(width));
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x)
                row[size_t(x)] = uint32_t(40 + 3 * x) << 16 | uint32_t(200 - 2 * y) << 8 | uint32_t((x * y) & 0xFF);
            EXPECT_TRUE(Zantiq::Orvella::Picture::tile_store::put_row(c->pixel_db.get(), y, 0, width, row.data()));
        }
        return c;
    }

    // A layer over a rectangle of the canvas, painted with a pattern whose
    // transparency varies.
    Zantiq::Orvella::Picture::layer* Painted(Zantiq::Orvella::Picture::cruiser_group* parent, Rect r, uint16_t opacity, short method, unsigned seed) {
        Zantiq::Orvella::Picture::layer* l = Zantiq::Orvella::Picture::make_picture_scrap(int16_t(r.bottom - r.top), int16_t(r.right - r.left), 0xFF000000u, false);
        EXPECT_NE(l, nullptr);
        l->kind = Zantiq::Orvella::Picture::kCruiserImage;
        l->h = r.left;
        l->v = r.top;
        l->bounds = r;
        l->opacity = opacity;
        l->composite_method = method;
        std::vector<unsigned int> row(size_t(r.right - r.left));
        for (int y = 0; y < r.bottom - r.top; ++y) {
            for (size_t x = 0; x < row.size(); ++x)
                row[x] = uint32_t((x * 37 + y * 11 + seed * 50) & 0xFF) << 24 | (seed * 0x3A5F17u + x * 0x010203u + y * 0x0301u);
            EXPECT_TRUE(Zantiq::Orvella::Picture::tile_store::put_row(l->pixel_db.get(), y, 0, int(row.size()), row.data()));
        }
        append_cruiser(&parent->children, l);
        return l;
    }

    // The window at 1:1 with the canvas at its top-left.
    std::vector<uint32_t> Window(Zantiq::Orvella::Picture::canvas* c, bool lit = false) {
        Zantiq::Orvella::Picture::CanvasTransforms view;
        int anchor[2] = {0, 0}, origin[2] = {0, 0}, identity[4] = {65536, 0, 0, 65536};
        view.Init(anchor, origin, 65536, identity);
        c->zoom = 65536;
        Rect window{0, 0, c->height, c->width};
        std::vector<uint32_t> out(size_t(c->height) * c->width);
        c->Image(out.data(), window, view, false, c, false);
        if (lit) {
            EXPECT_TRUE(display_impasto_pass(c, out.data(), window, view, c, false));
        }
        return out;
    }

    std::vector<uint32_t> Rows(Zantiq::Orvella::Picture::canvas* c) {
        std::vector<uint32_t> out(size_t(c->height) * c->width);
        model->composite_start();
        for (int y = 0; y < c->height; ++y)
            EXPECT_TRUE(model->pb_get_composited(c, y, 0, c->width, out.data() + size_t(y) * c->width));
        return out;
    }

    LitDisplay display;
};

// The window draws colours only; the rows carry the mask byte as well.
inline void ExpectSameColours(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, const char* what) {
    ASSERT_EQ(a.size(), b.size());
    int wrong = 0;
    for (size_t i = 0; i < a.size(); ++i)
        if ((a[i] & 0xFFFFFF) != (b[i] & 0xFFFFFF) && ++wrong < 5)
            ADD_FAILURE() << what << " at " << i << ": " << std::hex << a[i] << " vs " << b[i];
    EXPECT_EQ(wrong, 0) << what;
}

} // namespace composite_fixture
