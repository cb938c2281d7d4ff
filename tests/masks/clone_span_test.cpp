// The clone-source span fetch: untiled sources with their outside values,
// the three pattern tilings with their shifts, the transform methods'
// background fill, the offset mapping of the engine the state names, and a
// missing source.
#include "channels_fixture.h"

#include <vector>

#include "brush/engine/clone_mapping.h"
#include "masks/clone_span.h"
#include "support/current_brush.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Brush = Zantiq::Orvella::Brush;
namespace RIP = Zantiq::Orvella::RIP;

namespace Masks = Zantiq::Orvella::Masks;

namespace {

// Each source pixel says where it is: row in bits 8-15, column in bits 0-7.
constexpr uint32_t At(int row, int column) { return 0x00000000u | uint32_t(row) << 8 | uint32_t(column); }

class FixedSource : public Masks::ICloneSpanSource {
public:
    Masks::clone_span_state state() override { return s; }
    Masks::clone_span_state s;
};

class CloneSpan : public channels_test::ChannelsTest {
protected:
    void SetUp() override {
        ChannelsTest::SetUp();
        Masks::CloneSpanSource::set(&source);
        source.s.engine = &own.own_engine;
    }
    void TearDown() override {
        Masks::CloneSpanSource::set(nullptr);
        for (Picture::layer* p : pictures) dispose_picture(p);
        ChannelsTest::TearDown();
    }
    Picture::layer* Source(int height, int width, short pattern_type = 0, int shift = 0) {
        Picture::layer* p = Picture::make_picture_scrap(short(height), short(width), 0x00000000u, false);
        EXPECT_NE(p, nullptr);
        std::vector<uint32_t> row(static_cast<size_t>(width));
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) row[size_t(x)] = At(y, x);
            EXPECT_EQ(p->pixel_db->pb_put(short(y), 0, short(width), row.data()), RIP::PixelStatus::done);
        }
        p->is_pattern = pattern_type != 0;
        p->pattern_type = pattern_type;
        p->pattern_shift = int16_t(shift);
        pictures.push_back(p);
        source.s.source = p;
        return p;
    }
    static std::vector<uint32_t> Buffer(int count) { return std::vector<uint32_t>(size_t(count), 0xABABABABu); }

    FixedSource source;
    // An engine that is not the registered owner's, as a stroke of another
    // engine (or a tool's own) hands it.
    OwnEngineOwner own;
    std::vector<Picture::layer*> pictures;
};

TEST_F(CloneSpan, UntiledSourcesFillOrLeaveWhatLiesOutside) {
    Source(20, 100);
    struct Case {
        void (*fetch)(short, short, short, uint32_t*);
        uint32_t outside;
        bool leaves;
    };
    const Case cases[] = {
        {Masks::clone_get, 0xFFFFFFFFu, false},
        {Masks::clone_get_lum, 0, false},
        {Masks::clone_get_composited, 0xABABABABu, true},
    };
    for (const Case& k : cases) {
        // Column -5, 10 pixels: 5 outside, then columns 0 to 4.
        std::vector<uint32_t> span = Buffer(10);
        k.fetch(3, -5, 10, span.data());
        for (int i = 0; i < 5; ++i) EXPECT_EQ(span[size_t(i)], k.outside) << i;
        for (int i = 5; i < 10; ++i) EXPECT_EQ(span[size_t(i)], At(3, i - 5)) << i;
        // Past the right edge.
        span = Buffer(10);
        k.fetch(19, 95, 10, span.data());
        for (int i = 0; i < 5; ++i) EXPECT_EQ(span[size_t(i)], At(19, 95 + i));
        for (int i = 5; i < 10; ++i) EXPECT_EQ(span[size_t(i)], k.outside);
        // Rows -1 and 20, and spans wholly left or right: all outside.
        for (auto [v, h] : {std::pair{-1, 10}, std::pair{20, 10}, std::pair{5, -10}, std::pair{5, 100}}) {
            span = Buffer(10);
            k.fetch(short(v), short(h), 10, span.data());
            for (uint32_t p : span) EXPECT_EQ(p, k.outside) << v << "," << h;
        }
    }
}

TEST_F(CloneSpan, PatternTilesWrapWithTheirShifts) {
    // Plain tiling: 250 pixels from column 90 read 90-99, 0-99 twice, 0-39.
    Source(10, 100, 1);
    std::vector<uint32_t> span = Buffer(250);
    Masks::clone_get(3, 90, 250, span.data());
    for (int i = 0; i < 250; ++i) ASSERT_EQ(span[size_t(i)], At(3, (90 + i) % 100)) << i;
    // Above and left of the source, floor and modulo still wrap.
    span = Buffer(5);
    Masks::clone_get(-1, -2, 5, span.data());
    const int columns[5] = {98, 99, 0, 1, 2};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(span[size_t(i)], At(9, columns[i]));

    // Rows of tiles shifted sideways: tile row 1 (v 12) reads 7 columns back.
    Source(10, 100, 2, 7);
    span = Buffer(4);
    Masks::clone_get_lum(12, 0, 4, span.data());
    for (int i = 0; i < 4; ++i) EXPECT_EQ(span[size_t(i)], At(2, (100 - 7 + i) % 100));

    // Columns of tiles shifted vertically: past the tile edge 10 rows higher.
    Source(100, 100, 3, 10);
    span = Buffer(4);
    Masks::clone_get(50, 98, 4, span.data());
    EXPECT_EQ(span[0], At(50, 98));
    EXPECT_EQ(span[1], At(50, 99));
    EXPECT_EQ(span[2], At(40, 0));
    EXPECT_EQ(span[3], At(40, 1));
    span = Buffer(2);
    Masks::clone_get(5, 100, 2, span.data());
    EXPECT_EQ(span[0], At(95, 0)) << "row 5 - 10 wraps to 95";

    // Another tiling kind writes nothing.
    Source(10, 10, 7);
    span = Buffer(3);
    Masks::clone_get(1, 1, 3, span.data());
    for (uint32_t p : span) EXPECT_EQ(p, 0xABABABABu);
}

TEST_F(CloneSpan, OffsetMethodsMapAndTransformMethodsStartFromTheFill) {
    Source(20, 100);
    // The clone offset of the state's engine moves the destination onto the
    // source, whatever the registered owner's engine holds.
    Brush::clone_control_state& control = *own.own_engine.clone_control;
    control.clone_max = 1;
    control.clone_delta_h = 10;
    control.clone_delta_v = -2;
    ASSERT_NE(&own.own_engine, &engine());
    ASSERT_EQ(engine().clone_control->clone_delta_h, 0);
    std::vector<uint32_t> span = Buffer(3);
    Masks::clone_get(5, 0, 3, span.data());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(span[size_t(i)], At(3, 10 + i));
    // The composited fetch is not mapped.
    Masks::clone_get_composited(5, 0, 3, span.data());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(span[size_t(i)], At(5, i));
    // A state naming no engine reads the span where it lies.
    source.s.engine = nullptr;
    Masks::clone_get(5, 0, 3, span.data());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(span[size_t(i)], At(5, i));
    source.s.engine = &own.own_engine;

    // A method the fetch has no mapping for keeps only the fill value.
    Picture::layer* fill = Picture::make_picture_scrap(4, 4, 0x11223344u, false);
    ASSERT_NE(fill, nullptr);
    pictures.push_back(fill);
    source.s.method = 5;
    source.s.fill_picture = fill;
    span = Buffer(6);
    Masks::clone_get(0, 0, 6, span.data());
    for (uint32_t p : span) EXPECT_EQ(p, 0x11223344u);
    source.s.fill_picture = nullptr;
    Masks::clone_get_lum(0, 0, 6, span.data());
    for (uint32_t p : span) EXPECT_EQ(p, 0xFFFFFFFFu);

    // No clone source: the buffer stays as it was.
    source.s = {};
    span = Buffer(4);
    Masks::clone_get(0, 0, 4, span.data());
    Masks::clone_get_lum(0, 0, 4, span.data());
    Masks::clone_get_composited(0, 0, 4, span.data());
    for (uint32_t p : span) EXPECT_EQ(p, 0xABABABABu);
}

TEST_F(CloneSpan, AnEnginesStateReadsItsCloneTypeAsTheMethod) {
    Masks::EngineCloneSpans spans(own.own_engine);
    Masks::CloneSpanSource::set(&spans);
    struct Case {
        int16_t type;
        int16_t method;
        uint8_t mode;
    };
    const Case cases[] = {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}, {6, 2, 0}, {7, 4, 7}, {8, 4, 8}};
    for (const Case& k : cases) {
        own.own_engine.clone_control->clone_type = k.type;
        const Masks::clone_span_state s = Masks::CloneSpanSource::get().state();
        EXPECT_EQ(s.method, k.method) << k.type;
        EXPECT_EQ(s.clone_mode, k.mode) << k.type;
        EXPECT_EQ(s.engine, &own.own_engine) << k.type;
        EXPECT_EQ(s.source, nullptr);
    }
    // Without one registered the state names no engine: the offset method,
    // read unmapped.
    Masks::CloneSpanSource::set(nullptr);
    const Masks::clone_span_state plain = Masks::CloneSpanSource::get().state();
    EXPECT_EQ(plain.engine, nullptr);
    EXPECT_EQ(plain.method, 0);
}

} // namespace
