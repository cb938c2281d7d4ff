// Shared set-up of the transform tests: a small document with a patterned
// layer on the layers model fixture, and helpers that read whole planes.
#pragma once

#include "../layers/layers_fixture.h"

#include <cstdint>
#include <vector>

#include "picture/pixel_handles.h"
#include "picture/tile_store.h"
#include "transform/transform_handles.h"
#include "transform/transform_preview.h"

namespace transform_test {

// Lends row memory until `left` blocks have been taken, then none.
struct ScarceRows : Zantiq::Orvella::Transform::RowMemory {
    explicit ScarceRows(int left) : left(left) {}
    uint32_t* Take(std::size_t words) override {
        if (left-- <= 0) return nullptr;
        return RowMemory::Take(words);
    }
    int left;
};

// Every pixel of a plane, row by row.
inline std::vector<uint32_t> PlaneWords(Zantiq::Orvella::RIP::IPictureDatabase* db, int height, int width) {
    std::vector<uint32_t> all(size_t(height) * size_t(width));
    for (int y = 0; y < height; ++y)
        EXPECT_TRUE(Zantiq::Orvella::Picture::tile_store::get_row(db, y, 0, width, all.data() + size_t(y) * size_t(width)));
    return all;
}

class TransformTest : public LayersTest {
protected:
    // Colour of the pattern at (x, y): every pixel its own, fully opaque.
    static uint32_t Pattern(int x, int y) { return uint32_t((x * 7 + y * 13) & 0xFF) << 16 | uint32_t(x & 0xFF) << 8 | uint32_t(y & 0xFF); }

    // A height x width document with one layer covering it in the pattern.
    Zantiq::Orvella::Picture::layer* PatternedLayer(int height, int width) {
        Zantiq::Orvella::Picture::canvas* c = Document(height, width);
        Zantiq::Orvella::Picture::layer* l = Layer(c);
        std::vector<uint32_t> row(static_cast<size_t>(width));
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) row[size_t(x)] = Pattern(x, y);
            EXPECT_TRUE(Zantiq::Orvella::Picture::tile_store::put_row(l->pixel_db.get(), y, 0, width, row.data()));
        }
        return l;
    }

    static std::vector<uint32_t> Plane(Zantiq::Orvella::RIP::IPictureDatabase* db, int height, int width) {
        return PlaneWords(db, height, width);
    }
    static std::vector<uint32_t> Plane(Zantiq::Orvella::Picture::picture* p) { return Plane(p->pixel_db.get(), p->height, p->width); }

    // A scratch destination of the given size, transparent.
    Zantiq::Orvella::Picture::layer* Destination(int height, int width) {
        Zantiq::Orvella::Picture::layer* d = Zantiq::Orvella::Picture::make_picture_scrap(short(height), short(width), 0xFF000000u, false);
        EXPECT_NE(d, nullptr);
        mScrap.push_back(d);
        return d;
    }

    void TearDown() override {
        for (Zantiq::Orvella::Picture::layer* d : mScrap) dispose_picture_scrap(d);
        LayersTest::TearDown();
    }

    std::vector<Zantiq::Orvella::Picture::layer*> mScrap;
};

} // namespace transform_test
