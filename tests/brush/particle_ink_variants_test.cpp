// The shipped liquid-ink particle variants, read from their files, on a
// liquid-ink layer: each lays ink along its stroke, and the ink it lays comes
// from the variant's "volume" (a variant without volume, as the orbit one
// once was, lays none).
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "brush/media/liquid_ink.h"
#include "brush/particles/flow_particles_brush.h"
#include "brush/particles/orbit_particles_brush.h"
#include "brush/particles/spring_particles_brush.h"
#include "brushdef/brush_definition.h"
#include "picture/picture_create.h"
#include "spray_fixture.h"
#include "support/current_brush.h"
#include "support/test_support.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Brush = Zantiq::Orvella::Brush;
namespace BrushDef = Zantiq::Orvella::BrushDef;
namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace particle_ink_variants_test {

class OneInkLayer : public Brush::ILiquidInkLayers {
public:
    Brush::liquid_ink_fields* ink_layer(Picture::picture* p) override { return p == layer ? fields : nullptr; }
    Picture::picture* layer = nullptr;
    Brush::liquid_ink_fields* fields = nullptr;
};

class ParticleInkVariantsTest : public SprayTest {
protected:
    void SetUp() override {
        SprayTest::SetUp();
        doc = Document(160, 240);
        scrap = Picture::make_picture_scrap(160, 240, 0u, false);
        ASSERT_NE(scrap, nullptr);
        fields = std::make_unique<Brush::liquid_ink_fields>(scrap);
        ASSERT_TRUE(fields->valid());
        fields->target_canvas = doc;
        layers.layer = scrap;
        layers.fields = fields.get();
        Brush::LiquidInkLayers::set(&layers);
        active_brush().BSR.opacity = 0x10000;
        registry = &globals;
        Brush::glbCBrush = &registry;
    }
    void TearDown() override {
        Brush::LiquidInkLayers::set(nullptr);
        Brush::glbCBrush = nullptr;
        fields.reset();
        if (scrap) dispose_picture_scrap(scrap);
        SprayTest::TearDown();
    }
    // The shipped variant `name` of the Particles category as the current
    // brush definition.
    static bool UseShipped(const std::string& name) {
        const std::string path = orvella_test::resource_path("Brushes/Orvella Brushes/Particles/" + name + ".xml");
        std::ifstream in(path, std::ios::binary);
        BrushDef::BrushDefinition d;
        if (!in || !d.open_from_XML(in, L"/particles/variant.xml")) return false;
        active_brush().bdef = d;
        return true;
    }
    // Pixels of the ink layer whose ink height rose above "no ink" (-0.5),
    // and how many of them lie within `reach` rows of row 80.
    void Inked(int& all, int& nearRow, int reach) {
        all = nearRow = 0;
        std::vector<unsigned> row(240);
        for (int y = 0; y < 160; ++y) {
            ASSERT_TRUE(tile_store::get_row(fields->height_db, y, 0, 240, row.data()));
            for (unsigned bits : row) {
                float h;
                std::memcpy(&h, &bits, 4);
                if (h <= -0.5f) continue;
                ++all;
                nearRow += std::abs(y - 80) <= reach;
            }
        }
    }
    Picture::canvas* doc = nullptr;
    Picture::layer* scrap = nullptr;
    std::unique_ptr<Brush::liquid_ink_fields> fields;
    OneInkLayer layers;
    Brush::CBrushGlobals* registry = nullptr;
};

struct InkCase {
    const char* variant;
    Brush::CBrushFactory create;
    Brush::CBrushType type;
};

const InkCase kInkCases[] = {
    {"Ink Orbit Particles", &Brush::OrbitParticlesBrush::Create, 25},
    {"Ink Flow Particles", &Brush::FlowParticlesBrush::Create, 26},
    {"Ink Spring Particles", &Brush::SpringParticlesBrush::Create, 27},
};

std::vector<SpraySample> Row80() {
    std::vector<SpraySample> s;
    for (int i = 0; i < 40; ++i) s.push_back({40.0f + 4.0f * float(i), 80.0f, 0.8f});
    return s;
}

TEST_F(ParticleInkVariantsTest, EachShippedInkVariantLaysInkAlongItsStroke) {
    for (const InkCase& c : kInkCases) {
        SCOPED_TRACE(c.variant);
        ASSERT_TRUE(UseShipped(c.variant));
        ASSERT_TRUE(active_brush().bdef.is_liquid_ink_brush());
        EXPECT_GT(active_brush().bdef.volume, 0.0f) << "the variant carries ink";
        std::unique_ptr<Brush::CBrush> brush(c.create(c.type, &globals));
        brush->SetUp(Brush::ActiveBrushOwner::get().engine(), active_brush());
        Stroke(*brush, scrap, doc, Row80());
        int all = 0, nearRow = 0;
        Inked(all, nearRow, 40);
        EXPECT_GT(all, 300) << "ink on the layer";
        EXPECT_GT(nearRow, all * 9 / 10) << "the ink stays near the stroke";
    }
}

// The orbit variant's "volume" is what its metaballs carry: copied from the
// plain orbit variant it was 0, and the same stroke laid no ink at all.
TEST_F(ParticleInkVariantsTest, TheOrbitInkComesFromTheVariantsVolume) {
    ASSERT_TRUE(UseShipped("Ink Orbit Particles"));
    for (float volume : {0.0f, 1.0f}) {
        SCOPED_TRACE(volume);
        active_brush().bdef.volume = volume;
        std::unique_ptr<Brush::CBrush> brush(Brush::OrbitParticlesBrush::Create(25, &globals));
        brush->SetUp(Brush::ActiveBrushOwner::get().engine(), active_brush());
        Stroke(*brush, scrap, doc, Row80());
        int all = 0, nearRow = 0;
        Inked(all, nearRow, 40);
        if (volume == 0.0f) EXPECT_EQ(all, 0) << "no volume, no ink";
        else EXPECT_GT(all, 0) << "the same stroke with volume inks";
    }
}

} // namespace particle_ink_variants_test
