// The lattice at the borders of its 240 x 240 tiles: paint that lies across a
// tile border flows, renders and dries exactly as the same paint inside one
// tile, and a uniform wet band shows no step at the border column.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "support/current_brush.h"
#include "support/test_support.h"
#include "wet/lattice_grain.h"
#include "wet_fixture.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace {

constexpr uint32_t kBorderDye = 120u << 20 | 420u << 10 | 800u;

// A paper whose grain repeats every 40 cells across and down, so that paint
// moved by a multiple of 40 meets the same grain.
class StripedGrain : public ILatticeGrain {
public:
    void paper_grain(int row, int column, int count, uint8_t* out) override {
        for (int i = 0; i < count; ++i)
            out[i] = uint8_t(40 + ((column + i) * 7 % 40 + row * 13 % 40) * 2);
    }
};

// The planes a pass writes and the render and drying fill: the layer's image
// and settled pigment, the lattice's populations, suspended and deposited
// pigment.
struct BorderPlanes {
    std::array<std::vector<uint32_t>, 8> planes;
    bool dry = false;
};

constexpr int kBorderSide = 480;
constexpr const char* kBorderPlaneNames[8] = {"image",
                                              "settled pigment",
                                              "populations word 0",
                                              "populations word 1",
                                              "populations word 2",
                                              "suspended pigment word",
                                              "suspended pigment float",
                                              "deposited pigment"};

class TileBorderTest : public WetTest {
protected:
    static BorderPlanes TakeBorderPlanes(const water_color_layer* l) {
        const LBM_Watercolor* e = LBM_Watercolor::instance();
        BorderPlanes s;
        RIP::IPictureDatabase* dbs[8] = {l->image(),
                                    l->paper_dye(),
                                    e->m_Water->plane(0),
                                    e->m_Water->plane(1),
                                    e->m_Water->plane(2),
                                    e->m_Pigment->plane(0),
                                    e->m_Pigment->plane(1),
                                    e->m_PigmentDeposit->plane(0)};
        for (int i = 0; i < 8; ++i)
            s.planes[size_t(i)] = Plane(dbs[i], kBorderSide, kBorderSide);
        s.dry = l->dry != 0;
        return s;
    }
};

// The cells of `a` around (top, left) against those of `b` around its own
// anchor; "" when every word is the same, else where the first differs.
std::string CompareAround(const BorderPlanes& a, int aTop, int aLeft, const BorderPlanes& b,
                          int bTop, int bLeft) {
    for (size_t p = 0; p < a.planes.size(); ++p)
        for (int y = -80; y < 120; ++y)
            for (int x = -80; x < 120; ++x) {
                const uint32_t wa = a.planes[p][size_t(aTop + y) * kBorderSide + size_t(aLeft + x)];
                const uint32_t wb = b.planes[p][size_t(bTop + y) * kBorderSide + size_t(bLeft + x)];
                if (wa != wb)
                    return std::string(kBorderPlaneNames[p]) + " differs at " + std::to_string(y) +
                           ", " + std::to_string(x) + " from the anchor";
            }
    return "";
}

TEST_F(TileBorderTest, PaintAcrossATileBorderFlowsAsInsideATile) {
    StripedGrain grain;
    orvella_test::ScopedSlot<LatticeGrain> paper(&grain);
    // Wind, granulation and the flow barriers all read neighbour cells.
    active_brush().bdef.diffuse_direction_amount = 0.6f;
    active_brush().bdef.diffuse_direction = 0.7f;
    active_brush().bdef.granulation = 0.5f;
    active_brush().bdef.paper_permeability = 1.0f;
    // The planes after these passes and when the paint has dried.
    constexpr int kAfter[] = {1, 4, 12};
    auto paint = [&](int top, int left) {
        water_color_layer* l = Layer(kBorderSide, kBorderSide);
        auto at = [&](int t, int lf, int b, int r) {
            return Rect{int16_t(top + t), int16_t(left + lf), int16_t(top + b), int16_t(left + r)};
        };
        // A square drop and a thinner band through it, lopsided so that a
        // mirrored or shifted neighbour read shows.
        Wet(l, at(0, 0, 40, 40), 2.0f, kBorderDye);
        Wet(l, at(16, -20, 24, 60), 1.0f, 900u << 20 | 100u);
        std::vector<BorderPlanes> shots;
        for (int pass = 1; pass <= 400 && !l->dry; ++pass) {
            Rect changed{0, 0, 0, 0};
            l->suspension_loop(active_brush().bdef, &changed, true);
            l->draw_R(active_brush().bdef, &changed, true);
            if (std::find(std::begin(kAfter), std::end(kAfter), pass) != std::end(kAfter))
                shots.push_back(TakeBorderPlanes(l));
        }
        shots.push_back(TakeBorderPlanes(l));
        DisposeDocument();
        return shots;
    };
    // The anchor inside the first tile, and anchors 120 cells away whose
    // paint lies across the border between two columns of tiles, two rows,
    // and across the corner of four tiles.
    const std::vector<BorderPlanes> inside = paint(100, 100);
    ASSERT_EQ(inside.size(), std::size(kAfter) + 1);
    ASSERT_TRUE(inside.back().dry) << "the paint dries";
    struct Case {
        const char* name;
        int top, left;
    };
    for (const Case& k :
         {Case{"columns", 100, 220}, Case{"rows", 220, 100}, Case{"corner", 220, 220}}) {
        const std::vector<BorderPlanes> across = paint(k.top, k.left);
        ASSERT_EQ(across.size(), inside.size()) << k.name;
        for (size_t i = 0; i < inside.size(); ++i)
            EXPECT_EQ(CompareAround(across[i], k.top, k.left, inside[i], 100, 100), "")
                << k.name
                << (i < std::size(kAfter) ? ", after pass " + std::to_string(kAfter[i])
                                          : ", dried");
    }
}

TEST_F(TileBorderTest, AWetBandShowsNoStepAtTheBorderColumn) {
    water_color_layer* l = Layer(kBorderSide, kBorderSide);
    ASSERT_NE(l, nullptr);
    // A band from column 120 to 359 across the border at column 240; its
    // ends are farther from columns 200 to 280 than ten passes carry paint.
    Wet(l, Rect{100, 120, 140, 360}, 1.5f, kBorderDye);
    for (int pass = 1; pass <= 10; ++pass) {
        Rect changed{0, 0, 0, 0};
        l->suspension_loop(active_brush().bdef, &changed, true);
        l->draw_R(active_brush().bdef, &changed, true);
        ASSERT_FALSE(l->dry);
        const BorderPlanes s = TakeBorderPlanes(l);
        for (size_t p = 0; p < s.planes.size(); ++p)
            for (int y = 80; y < 160; ++y) {
                const uint32_t* row = &s.planes[p][size_t(y) * kBorderSide];
                for (int x = 200; x <= 280; ++x)
                    ASSERT_EQ(row[x], row[200]) << kBorderPlaneNames[p] << ", row " << y
                                                << ", column " << x << ", after pass " << pass;
            }
    }
}

} // namespace
