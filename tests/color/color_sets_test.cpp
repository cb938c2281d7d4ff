#include "color_fixture.h"

#include "color/color_sets.h"
#include "color/program_color_set_sources.h"
#include "color/quantize.h"
#include "document/document_fixture.h"
#include "picture/tile_store.h"
#include "support/alert_recorder.h"
#include "support/test_support.h"

#include "support/current_brush.h"
#include <set>

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

using namespace color_test;
using namespace Zantiq::Orvella::Color;

namespace {

// Back to one empty set in the default display state.
void ResetSets() {
    ColorSets& s = ColorSets::instance();
    s.sets.resize(1);
    s.current = 0;
    s.currentSet() = ColorSet{};
    s.currentSet().name = L"Start";
    init_old_color_set_selectors_statics();
    s.publish();
}

std::vector<uint32_t> Colours() {
    std::vector<uint32_t> out;
    for (const ColorSetEntry& e : ColorSets::instance().currentSet().entries) out.push_back(e.colour);
    return out;
}

} // namespace

class ColorSetEditing : public ColorTest {
protected:
    void SetUp() override {
        ColorTest::SetUp();
        ResetSets();
        Zantiq::Orvella::Resources::AlertPresenterSlot::set(&alerts);
    }
    void TearDown() override {
        Zantiq::Orvella::Resources::AlertPresenterSlot::set(nullptr);
        ResetSets();
        ColorTest::TearDown();
    }
    orvella_test::RecordingAlertPresenter alerts;
};

// The nearest colour: squared RGB distance, the first of equally near ones.
TEST_F(ColorSetEditing, NearestColourPrefersTheFirstOfEqualOnes) {
    bool exact = true;
    EXPECT_EQ(lookup_color2(0x808080u, &exact), -1);
    EXPECT_TRUE(exact) << "an empty set leaves exact alone";
    add_specific_color_to_set(0xFF0000u, L"red");
    add_specific_color_to_set(0x0000FFu, L"blue");
    EXPECT_EQ(lookup_color2(0x800080u, &exact), 0);
    EXPECT_FALSE(exact);
    std::wstring name;
    uint32_t found = 0;
    EXPECT_EQ(lookup_color(0x0000FEu, &exact, &found, name), 1);
    EXPECT_EQ(found, 0x0000FFu);
    EXPECT_EQ(name, L"blue");
    EXPECT_EQ(lookup_color2(0xFF0000u, &exact), 0);
    EXPECT_TRUE(exact);
}

// Adding: the brush's colour once (a second time changes and records
// nothing); a named colour always; the list the panel shows follows.
TEST_F(ColorSetEditing, AddingSkipsDuplicatesOfTheBrushColour) {
    active_brush().BSR.cur_color = 0x123456u;
    {
        Recording recording;
        add_color_to_color_set();
        const int32_t once = recording.written();
        EXPECT_GT(once, 0) << "the addition is recorded";
        add_color_to_color_set();
        EXPECT_EQ(recording.written(), once) << "the duplicate is not";
    }
    add_specific_color_to_set(0x123456u, L"again");
    EXPECT_EQ(Colours(), (std::vector<uint32_t>{0x123456u, 0x123456u}));
    ColorSets& s = ColorSets::instance();
    ASSERT_EQ(s.colours.count(), 2u);
    EXPECT_EQ(s.colours.getKeyAtIndex(1), 0x123456ul);
    EXPECT_TRUE(s.color_set_changes);

    s.color_set_locked = true;
    active_brush().BSR.cur_color = 0x000001u;
    add_color_to_color_set();
    EXPECT_EQ(Colours().size(), 2u);
    EXPECT_EQ(alerts.shown.size(), 1u) << "a locked set refuses with an alert";
}

// The grid grows with the count.
TEST_F(ColorSetEditing, GridFollowsTheCount) {
    struct Case {
        int16_t rows, cols;
        int before;
        int16_t rowsAfter, colsAfter;
    };
    const Case cases[] = {{1, 5, 5, 1, 6}, {1, 9, 2, 1, 3}, {3, 4, 12, 4, 4}, {5, 1, 4, 5, 1}, {2, 2, 2, 2, 2}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.rows << "x" << k.cols << " with " << k.before);
        ResetSets();
        for (int i = 0; i < k.before; ++i) add_specific_color_to_set(uint32_t(i), L"");
        ColorSets& s = ColorSets::instance();
        s.ct_rows = k.rows;
        s.ct_cols = k.cols;
        add_specific_color_to_set(0xABCDEFu, L"");
        EXPECT_EQ(s.ct_rows, k.rowsAfter);
        EXPECT_EQ(s.ct_cols, k.colsAfter);
    }
}

// The first 256 colours of a long set; an empty set leaves the array.
TEST_F(ColorSetEditing, ColourArrayHoldsAtMost256) {
    uint32_t colours[256];
    std::fill(std::begin(colours), std::end(colours), 7u);
    GetColorSetColors(colours);
    EXPECT_EQ(colours[0], 7u);
    for (int i = 0; i < 300; ++i) add_specific_color_to_set(uint32_t(i + 1), L"");
    GetColorSetColors(colours);
    EXPECT_EQ(colours[0], 1u);
    EXPECT_EQ(colours[255], 256u);
}

// New sets take a free name; sorting a locked set springs back.
TEST_F(ColorSetEditing, NewSetsAndSorting) {
    ASSERT_NE(NewColorSet(L"Mine"), nullptr);
    ASSERT_NE(NewColorSet(L"Mine"), nullptr);
    ASSERT_NE(NewColorSet(L"Mine"), nullptr);
    ColorSets& s = ColorSets::instance();
    std::set<std::wstring> names;
    for (const ColorSet& set : s.sets) names.insert(set.name);
    EXPECT_EQ(names.size(), s.sets.size());
    EXPECT_EQ(s.currentSet().name.find(L"Mine"), 0u);
    EXPECT_EQ(s.ct_rows, 1);

    add_specific_color_to_set(0xFFFFFFu, L"white"); // lightness 255
    add_specific_color_to_set(0x000000u, L"black");
    add_specific_color_to_set(0x808080u, L"grey");
    sort_colors(2); // lightness first
    EXPECT_EQ(Colours(), (std::vector<uint32_t>{0x000000u, 0x808080u, 0xFFFFFFu}));
    sort_colors(0); // back to the order they were added in
    EXPECT_EQ(Colours(), (std::vector<uint32_t>{0xFFFFFFu, 0x000000u, 0x808080u}));
    s.color_set_locked = true;
    sort_colors(2);
    EXPECT_EQ(s.global_sorttype, 0);
    EXPECT_EQ(Colours(), (std::vector<uint32_t>{0xFFFFFFu, 0x000000u, 0x808080u}));
    EXPECT_EQ(alerts.shown.size(), 1u);
}

// Choosing a colour in the panel's list makes it the active colour: the
// next stroke paints with it.
TEST_F(ColorSetEditing, ChoosingAnItemSetsTheActiveColour) {
    add_specific_color_to_set(0x11AA22u, L"");
    add_specific_color_to_set(0x3344FFu, L"");
    ColorSets& s = ColorSets::instance();
    s.colours.setSelectedIndex(0);
    s.colours.setSelectedIndex(1);
    EXPECT_EQ(CurrentColor::instance().foreRGB, 0x3344FFu);
    EXPECT_EQ(active_brush().BSR.cur_color, 0x3344FFu);
}

// An array becomes a set of its distinct colours with a grid laid out by
// their number.
TEST_F(ColorSetEditing, ArraysBecomeSetsOfDistinctColours) {
    struct Case {
        int distinct, copies;
        int16_t rows, cols;
    };
    for (const Case& k : {Case{40, 1, 2, 32}, Case{32, 1, 1, 32}, Case{3, 2, 1, 3}}) {
        SCOPED_TRACE(k.distinct);
        std::vector<uint32_t> colours;
        for (int c = 0; c < k.copies; ++c)
            for (int i = 0; i < k.distinct; ++i) colours.push_back(0xFF000000u | uint32_t(i * 1000));
        add_colors_to_set(colours.data(), int(colours.size()), L"Array");
        ColorSets& s = ColorSets::instance();
        EXPECT_EQ(s.currentSet().entries.size(), size_t(k.distinct));
        EXPECT_EQ(s.currentSet().entries.front().colour, 0u) << "the top byte is dropped";
        EXPECT_EQ(s.ct_rows, k.rows);
        EXPECT_EQ(s.ct_cols, k.cols);
    }
    const std::size_t before = ColorSets::instance().sets.size();
    add_colors_to_set(nullptr, 0, L"None");
    EXPECT_EQ(ColorSets::instance().sets.size(), before) << "no colours: no set";
    EXPECT_EQ(ColorSets::instance().ct_cols, 1);
    EXPECT_EQ(ColorSets::instance().ct_width, 8);
}

// The median cut: as many colours as asked, or the picture's own when it
// has fewer; black and white stay exact.
TEST(MedianCut, GivesThePicturesColours) {
    PopularityHistogram histogram(5);
    const std::vector<uint32_t> three = {0xFFFFFFu, 0x000000u, 0xFF0000u, 0xFF0000u};
    for (int i = 0; i < 100; ++i) histogram.add(three.data(), int(three.size()));
    std::vector<uint32_t> found = histogram.medianCut(256);
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<uint32_t>{0x000000u, 0xFF0000u, 0xFFFFFFu}));
    EXPECT_EQ(histogram.medianCut(2).size(), 2u);
    EXPECT_TRUE(histogram.medianCut(0).empty());
    EXPECT_TRUE(PopularityHistogram(5).medianCut(16).empty());

    // Counts stop at 65535 instead of wrapping round to a rare colour.
    PopularityHistogram saturating(5);
    std::vector<uint32_t> many(70000, 0x00FF00u);
    saturating.add(many.data(), int(many.size()));
    EXPECT_EQ(saturating.cell(0, 31, 0), 65535);
    EXPECT_THROW(PopularityHistogram(0), std::invalid_argument);
}

// Two clusters of colours cut into two give one colour near each.
TEST(MedianCut, SplitsClustersApart) {
    PopularityHistogram histogram(5);
    std::vector<uint32_t> pixels;
    for (int i = 0; i < 16; ++i) pixels.push_back(uint32_t(200 + i) << 16 | 0x0810u);
    for (int i = 0; i < 16; ++i) pixels.push_back(uint32_t(20 + i) << 8 | 0x300000u);
    histogram.add(pixels.data(), int(pixels.size()));
    std::vector<uint32_t> found = histogram.medianCut(2);
    ASSERT_EQ(found.size(), 2u);
    std::sort(found.begin(), found.end());
    EXPECT_NEAR(int(found[0] >> 16 & 0xFF), 48, 8);
    EXPECT_NEAR(int(found[1] >> 16 & 0xFF), 208, 8);
}

class ColorSetsFromPicture : public doc_test::DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        ResetColors();
        ResetSets();
    }
    void TearDown() override {
        Picture::canvas::SetCanvasMainBuffer(nullptr);
        ResetSets();
        DocumentTest::TearDown();
    }
};

// A picture of three colours makes a set of those three, not of them and
// black (the colours not found were left black in the array and became a
// colour of the set). The selection source reads the selection's bounds.
// In the program the selection source is the canvas's selection: its
// rectangle while the selection is a rectangle, nothing without one.
TEST_F(ColorSetsFromPicture, TheProgramsSelectionSourceIsTheCanvasSelection) {
    Picture::canvas* doc = MakeCanvas(64, 48, 0xFFFFFFFFu);
    ASSERT_NE(doc, nullptr);
    IColorSetSources* before = ColorSetSources::set(nullptr);
    RegisterProgramColorSetSources();
    IColorSetSources& sources = ColorSetSources::get();
    Rect r{};
    EXPECT_FALSE(sources.selectionBounds(*doc, r));
    doc->frisket_shown = true;
    doc->selection_visible = true;
    doc->selection_rect = Rect{4, 8, 20, 30};
    ASSERT_TRUE(sources.selectionBounds(*doc, r));
    EXPECT_EQ((std::vector<int>{r.top, r.left, r.bottom, r.right}), (std::vector<int>{4, 8, 20, 30}));
    // Without a current layer the layer source is the canvas.
    RIP::IPictureDatabase* database = nullptr;
    ASSERT_TRUE(sources.layerSource(*doc, database, r));
    EXPECT_EQ(database, doc->pixel_db.get());
    ColorSetSources::set(before);
}

TEST_F(ColorSetsFromPicture, SetHoldsThePicturesColours) {
    Picture::canvas* doc = MakeCanvas(64, 48, 0xFFFFFFFFu);
    ASSERT_NE(doc, nullptr);
    Picture::canvas::SetCanvasMainBuffer(doc);
    std::vector<unsigned int> row(64);
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 64; ++x) row[size_t(x)] = x < 20 ? 0xFFFF0000u : x < 40 ? 0xFF0000FFu : 0xFFFFFFFFu;
        ASSERT_TRUE(tile_store::put_row(doc->pixel_db.get(), y, 0, 64, row.data()));
    }
    std::vector<uint32_t> colours(16, 0xDEADu);
    create_color_set_from_image(1, colours.data(), 16);
    std::vector<uint32_t> found(colours.begin(), colours.begin() + 3);
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<uint32_t>{0x0000FFu, 0xFF0000u, 0xFFFFFFu}));
    EXPECT_EQ(colours[3], 0u) << "the rest of the array is cleared";

    struct Selection : IColorSetSources {
        bool selectionBounds(Picture::canvas&, Rect& r) override {
            r = Rect{0, 0, 48, 20};
            return true;
        }
    } selection;
    orvella_test::ScopedSlot<ColorSetSources> slot(&selection);
    create_color_set_from_image(2, colours.data(), 16);
    EXPECT_EQ(colours[0], 0xFF0000u);
    EXPECT_EQ(colours[1], 0u);

    // The layer source (headless: the canvas's own pixels).
    create_color_set_from_image(3, colours.data(), 1);
    EXPECT_NE(colours[0], 0u);

    // Without a document nothing is read and the array is cleared.
    Picture::canvas::SetCanvasMainBuffer(nullptr);
    create_color_set_from_image(1, colours.data(), 16);
    EXPECT_EQ(colours[0], 0u);
}
