// Set-up shared by the classic watercolour tests: a classic watercolour brush
// with chosen settings, a paper grain of the test's own, and helpers that put
// water and dye at single pixels and read them back.
#pragma once

#include <cstring>
#include <functional>

#include "support/current_brush.h"
#include "support/test_support.h"
#include "wet/classic_watercolor.h"
#include "wet/lattice_grain.h"
#include "wet/wet_buffers.h"
#include "wet_fixture.h"

// A paper whose grain is a function of the document position.
class FunctionGrain : public ILatticeGrain {
public:
    explicit FunctionGrain(std::function<uint8_t(int column, int row)> f) : mF(std::move(f)) {}
    void paper_grain(int row, int column, int count, uint8_t* out) override {
        for (int i = 0; i < count; ++i) out[i] = mF(column + i, row);
    }

private:
    std::function<uint8_t(int, int)> mF;
};

class ClassicTest : public WetTest {
protected:
    void SetUp() override {
        WetTest::SetUp();
        ClassicBrush();
        RandomBuffer::instance().Reset(1234);
    }

    // A classic watercolour brush: water above 0.5 evaporates by half each
    // step, nothing is picked up, no wind, the 5 x 5 diffusion.
    static Zantiq::Orvella::BrushDef::BrushDefinition& ClassicBrush() {
        Zantiq::Orvella::BrushDef::BrushDefinition& b = active_brush().bdef;
        b.pen_type = 22;
        b.dab_type = 0;
        b.pickup = 0.0f;
        b.evaporation_threshold = 0.5f;
        b.dry_rate = 0.5f;
        b.grain_soak_in = 0.0f;
        b.diffusion_amount = 0.5f;
        b.capillary_factor = 0.0f;
        b.diffuse_direction = 0.0f;
        b.diffuse_direction_amount = 0.0f;
        b.diffuse_accurate = 0;
        b.delayed_diffuse = 0;
        return b;
    }

    static void PutWord(Zantiq::Orvella::RIP::IPictureDatabase* db, int x, int y, uint32_t w) {
        ASSERT_TRUE(Zantiq::Orvella::Picture::tile_store::put_row(db, y, x, 1, &w));
    }
    static void PutWater(water_color_layer* l, int x, int y, float w) {
        uint32_t bits;
        std::memcpy(&bits, &w, 4);
        PutWord(l->water(), x, y, bits);
    }
    static uint32_t Word(Zantiq::Orvella::RIP::IPictureDatabase* db, int x, int y) {
        uint32_t w = 0;
        EXPECT_TRUE(Zantiq::Orvella::Picture::tile_store::get_row(db, y, x, 1, &w));
        return w;
    }
    static float WaterAt(water_color_layer* l, int x, int y) {
        const uint32_t bits = Word(l->water(), x, y);
        float w;
        std::memcpy(&w, &bits, 4);
        return w;
    }
    // One wet pixel: water, suspended and settled dye; the wet rectangle
    // grows to hold it.
    static void WetPixel(water_color_layer* l, int x, int y, float water, uint32_t sus, uint32_t paper = 0) {
        PutWater(l, x, y, water);
        PutWord(l->sus_dye(), x, y, sus);
        PutWord(l->paper_dye(), x, y, paper);
        const Rect r{int16_t(y), int16_t(x), int16_t(y + 1), int16_t(x + 1)};
        const bool empty = l->wet_rect.right <= l->wet_rect.left;
        l->wet_rect = empty ? r
                            : Rect{std::min(l->wet_rect.top, r.top), std::min(l->wet_rect.left, r.left),
                                   std::max(l->wet_rect.bottom, r.bottom), std::max(l->wet_rect.right, r.right)};
        l->dry = 0;
    }
    static uint32_t Dye(uint32_t r, uint32_t g, uint32_t b) { return r << 20 | g << 10 | b; }
    static double TotalWater(water_color_layer* l) {
        double sum = 0;
        const std::vector<uint32_t> words = Plane(l->water(), l->height, l->width);
        for (uint32_t bits : words) {
            float w;
            std::memcpy(&w, &bits, 4);
            sum += w;
        }
        return sum;
    }
};
