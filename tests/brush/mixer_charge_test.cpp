// Bristle brushes and the colour mixer's wells: a charged stroke takes the
// mixer's paint (its colour, thinned by its coverage), a bare mixer gives no
// paint, and a dirty blend brush leaves its carried colours in the mixer as
// a row-major grid.
#include <memory>
#include <vector>

#include "bristle_fixture.h"
#include "brush/engine/engine_host.h"
#include "brush/engine/mixer_brush_wells.h"
#include "brush/media/blend_bristle_brush.h"
#include "picture/tile_store.h"
#include "support/current_brush.h"

namespace Picture = Zantiq::Orvella::Picture;
namespace Utility = Zantiq::Orvella::Utility;

namespace Brush = Zantiq::Orvella::Brush;
namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace bristle_testing {

namespace {

// A mixer whose paint at (u, v) is `colour`, or with `by_place` a colour
// that tells where it was read.
class FakeMixer : public Brush::IMixerBrushWells {
public:
    bool charge_well_from_mixer() override { return charging; }
    uint32_t mixer_well_color(float u, float v) override {
        ++reads;
        return by_place ? PlaceColour(u, v) : colour;
    }
    // The values are copied into grid because the test compares them after EndStroke has returned.
    // The pointer must cover kMixerBrushWells squared entries.
    void copy_to_2d_brush_wells(const uint32_t* values) override {
        grid.assign(values, values + Brush::kMixerBrushWells * Brush::kMixerBrushWells);
        ++hand_overs;
    }
    // Puts u in the green byte and v in the blue byte, under a full top byte: (0.25, -0.5) gives
    // 125 and 50, so 0xFF007D32. Coordinates from -1 to 1 give 0 to 200 and fit a byte; from 1.56
    // up a part would spill into the byte above it.
    static uint32_t PlaceColour(float u, float v) {
        return 0xFF000000u | uint32_t((u + 1) * 100) << 8 | uint32_t((v + 1) * 100);
    }
    bool charging = true;
    bool by_place = false;
    uint32_t colour = 0xFF00A050u;
    // Both counters run on until a test sets them back to 0.
    int reads = 0, hand_overs = 0;
    std::vector<uint32_t> grid;
};

struct Preview : Brush::IEngineVariantHost {
    bool doing_stroke_preview() override { return previewing; }
    bool previewing = false;
};

// A failed read is recorded as a test failure and yields 0, so the caller still goes on.
uint32_t PixelAt(Picture::picture* p, int x, int y) {
    uint32_t v = 0;
    EXPECT_TRUE(tile_store::get_row(p->pixel_db.get(), y, x, 1, &v));
    return v;
}

// How many pixels of the picture took on each of two colours' dominant
// channel: red-dominant (the brush colour 0xC03010) or green-dominant (the
// mixer colour 0x00A050).
struct Tally {
    int red = 0, green = 0;
};
Tally TallyColours(Picture::picture* p) {
    Tally t;
    for (int y = 0; y < p->height; ++y)
        for (int x = 0; x < p->width; ++x) {
            // The top byte is not part of the colour and would upset the comparison with white.
            const uint32_t v = PixelAt(p, x, y) & 0xFFFFFFu;
            if (v == 0xFFFFFFu) continue;
            const int r = int(v >> 16) & 0xFF, g = int(v >> 8) & 0xFF, b = int(v) & 0xFF;
            // The margin leaves room for paint thinned over white: 0xC03010 at half strength is
            // about (223, 151, 135), still 72 above green.
            if (r > g + 40 && r > b + 40) ++t.red;
            // Blue gets a smaller margin because the mixer colour holds blue itself. At half
            // strength over white it is about (127, 207, 167), where green leads blue by only 40,
            // which a margin of 40 would refuse.
            if (g > r + 40 && g > b + 20) ++t.green;
        }
    return t;
}

} // namespace

// Registers its own members as the mixer and the variant host for the length of one test.
class MixerChargeTest : public BristleTest {
protected:
    void SetUp() override {
        BristleTest::SetUp();
        Brush::MixerBrushWells::set(&mixer);
        Brush::EngineVariantHost::set(&preview);
    }
    void TearDown() override {
        // The registered objects die with the fixture, so both pointers are cleared before it is
        // destroyed.
        Brush::MixerBrushWells::set(nullptr);
        Brush::EngineVariantHost::set(nullptr);
        BristleTest::TearDown();
    }
    FakeMixer mixer;
    Preview preview;
};

TEST_F(MixerChargeTest, BristleStrokeTakesTheMixersPaintWhenCharged) {
    struct Case {
        const char* name;
        bool charging;
        uint32_t colour;
        bool brush_colour, mixer_colour;
    };
    // The bare mixer has the charged case's colour with a zero top byte. It is still read, yet
    // neither its colour nor the brush's may show.
    const Case cases[] = {
        {"charged", true, 0xFF00A050u, false, true},
        {"not charged", false, 0xFF00A050u, true, false},
        {"bare mixer", true, 0x0000A050u, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        mixer.charging = k.charging;
        mixer.colour = k.colour;
        // One mixer serves all the cases, so reads from the case before would otherwise count
        // here.
        mixer.reads = 0;
        Picture::canvas* c = Document(48, 96, 0x00FFFFFFu);
        std::unique_ptr<Brush::CBristleBrush> b(Brush::CBristleBrush::Create(0, &globals));
        b->SetUp(Brush::ActiveBrushOwner::get().engine(), active_brush());
        Stroke(*b, c, 8, 24, 88, 24, 32);
        const Tally t = TallyColours(c);
        EXPECT_EQ(t.red > 0, k.brush_colour);
        EXPECT_EQ(t.green > 0, k.mixer_colour);
        // Without a charge the brush must not even ask the mixer for a colour.
        EXPECT_EQ(mixer.reads > 0, k.charging);
    }
}

TEST_F(MixerChargeTest, BlendBristlesTakeColourAndLoadFromTheMixer) {
    Picture::canvas* c = Document(40, 60);
    Brush::bristle_bdef.oil_load = 1.0f;
    struct Case {
        const char* name;
        uint32_t colour;
        bool loaded;
    };
    // Both colours share their lower 24 bits, so only the coverage in the top byte can account for
    // a different load.
    const Case cases[] = {{"covered", 0xFF00A050u, true}, {"bare", 0x0000A050u, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        mixer.colour = k.colour;
        std::unique_ptr<Brush::CBristleBlendBrush> b(Brush::CBristleBlendBrush::Create(19, &globals));
        b->SetUp(Brush::ActiveBrushOwner::get().engine(), active_brush());
        b->SetUpStroke(g_engine_stroke(), c, nullptr, nullptr);
        Brush::OwnedTrackingState p0;
        // Positions are 16.16 fixed point: 20 << 16 is pixel 20.
        p0.pnt.x = 20 << 16;
        p0.pnt.y = 20 << 16;
        b->ComputeBristles(nullptr, &p0, false);
        b->PaintFirstPoint(nullptr, &p0, 0);
        int loaded = 0;
        for (int i = 0; i < b->bristle_count(); ++i) {
            const Brush::TBristlePoint& p = b->bristles()[i];
            // The carried colour has a zero top byte even when the mixer gave 0xFF; coverage shows
            // up in the load instead.
            EXPECT_EQ(p.carriedColour, 0x0000A050u) << i;
            if (p.load > 0) ++loaded;
            // One loaded bristle satisfies the covered case, but in the bare case each bristle
            // must have exactly no load.
            if (!k.loaded) EXPECT_EQ(p.load, 0.0f) << i;
        }
        EXPECT_EQ(loaded > 0, k.loaded);
        Utility::CRect end;
        b->EndStroke(end);
    }
}

TEST_F(MixerChargeTest, DirtyBlendBrushHandsItsCarriedColoursAsARowMajorGrid) {
    Picture::canvas* c = Document(40, 60);
    // With a single colour everywhere, a grid in the wrong order would still compare equal.
    mixer.by_place = true;
    struct Case {
        const char* name;
        bool dirty, previewing;
        bool handed;
    };
    const Case cases[] = {{"dirty", true, false, true},
                          {"clean", false, false, false},
                          {"dirty in a preview", true, true, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // bristle_bdef outlives the brush, so each case writes the mode anew before creating one.
        Brush::bristle_bdef.oil_dirty_mode = k.dirty;
        preview.previewing = k.previewing;
        mixer.hand_overs = 0;
        std::unique_ptr<Brush::CBristleBlendBrush> b(Brush::CBristleBlendBrush::Create(19, &globals));
        b->SetUp(Brush::ActiveBrushOwner::get().engine(), active_brush());
        b->SetUpStroke(g_engine_stroke(), c, nullptr, nullptr);
        Brush::OwnedTrackingState p0;
        p0.pnt.x = 20 << 16;
        p0.pnt.y = 20 << 16;
        b->ComputeBristles(nullptr, &p0, false);
        b->PaintFirstPoint(nullptr, &p0, 0);
        // Each bristle carries the colour of its own place.
        std::vector<uint32_t> expected(size_t(Brush::kMixerBrushWells) * Brush::kMixerBrushWells);
        // Sampled before EndStroke, while the stroke is still open. The first coordinate picks the
        // row: i = 2, j = 5 is place (0.02, 0.05).
        for (int i = 0; i < Brush::kMixerBrushWells; ++i)
            for (int j = 0; j < Brush::kMixerBrushWells; ++j)
                expected[size_t(i) * Brush::kMixerBrushWells + j] =
                    b->GetBrushColor(i / 100.0, j / 100.0);
        Utility::CRect end;
        b->EndStroke(end);
        // A fatal check, since without a hand-over the grid could be empty and the indexing below
        // would run past its end.
        ASSERT_EQ(mixer.hand_overs, k.handed ? 1 : 0);
        // The grid still holds the dirty case's colours here, so there is nothing to compare.
        if (!k.handed) continue;
        EXPECT_EQ(mixer.grid, expected);
        // The grid is not symmetric, so a transposed layout would show:
        // across the first index the colour's u part changes.
        EXPECT_NE(mixer.grid[0], mixer.grid[99 * Brush::kMixerBrushWells]);
        // The mask keeps the green byte, the u part: it must differ between the far end of the
        // first index and that of the second.
        EXPECT_NE(mixer.grid[99 * Brush::kMixerBrushWells] & 0xFF00u, mixer.grid[99] & 0xFF00u);
    }
}

} // namespace bristle_testing
