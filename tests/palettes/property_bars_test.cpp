// The property bars of the paint bucket, the perspective grid, shapes and
// text, and the brush context refresh's choice of sections.
#include "../document/document_fixture.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "brushdef/brush_definition.h"
#include "document/grid.h"
#include "palettes/brush_context_bar.h"
#include "palettes/paint_bucket_bar.h"
#include "palettes/perspective_bar.h"
#include "palettes/shape_text_bars.h"
#include "support/test_support.h"

namespace BrushDef = Zantiq::Orvella::BrushDef;

namespace {

using namespace doc_test;
using Zantiq::Orvella::Palettes::BrushBarSections;
using Zantiq::Orvella::Palettes::BrushContext;
using Zantiq::Orvella::Palettes::PaintBucketBar;
using Zantiq::Orvella::Palettes::PerspectiveBar;
using Zantiq::Orvella::DataBinding::DataSource;
using Zantiq::Orvella::DataBinding::GoodPoint;
using Zantiq::Orvella::DataBinding::IDataListener;
using Zantiq::Orvella::DataBinding::IDataSource;

// Every value a bool source announces, in order.
class BarValueLog : public IDataListener {
public:
    // Passing false keeps registration itself from being logged. A first notice would put an extra
    // true in front of the values the paint bucket test expects.
    explicit BarValueLog(DataSource<bool>& source) : mSource(source) { source.registerForChangeNotifications(this, false); }
    // The logged source belongs to a bar that outlives the log, so it must not be left with a
    // pointer to it.
    ~BarValueLog() override { mSource.unregisterForChangeNotifications(this); }
    // The value is read at the moment of the notice. That is how a flag that goes off and straight
    // back on leaves two entries, though its final value is unchanged.
    void onSourceChanged(const IDataSource*) override { values.push_back(mSource.getValue()); }
    std::vector<bool> values;

private:
    DataSource<bool>& mSource;
};

// ---------------------------------------------------------------- perspective grid

// The grid writes back into the bar, as the program's host does.
class BarGridHost : public IGridHost {
public:
    // This closes the loop: an edit in the bar goes to the grid, and the grid's accepted value
    // comes back here. The bar thus ends up showing what the grid holds, not what was typed.
    void perspectiveColorShown(bool horizontal, uint32_t colour) override {
        PerspectiveBar::Instance()->showColour(horizontal, colour);
    }
    void perspectiveOnShown(bool on) override { PerspectiveBar::Instance()->showOn(on); }
    void perspectiveSpacingShown(int32_t fixed, bool) override { PerspectiveBar::Instance()->showSpacing(fixed); }
    void perspectivePointShown(bool vanish, Point p) override {
        vanish ? PerspectiveBar::Instance()->showVanish(p) : PerspectiveBar::Instance()->showEdges(p);
    }
};

class PerspectiveBarTest : public DocumentTest {
protected:
    // The host is declared before the slot so that it exists when the slot takes its address and
    // is still there when the slot lets go.
    BarGridHost host;
    orvella_test::ScopedSlot<GridHost> slot{&host};
};

TEST_F(PerspectiveBarTest, BarPointsReachTheGridTruncatedAndHeldToSixteenBits) {
    // Truncation is toward zero and comes before the range test: 32767.9 becomes 32767 and does
    // not count as held, while 70000 is cut to 32767 and does. 1e300 fits no integer type, so it
    // has to be limited while still a double. One NaN coordinate makes the whole point unusable.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        GoodPoint in;
        bool usable, held;
        int16_t h, v;
    } cases[] = {
        {{12.9, -3.7}, true, false, 12, -3},      {{-0.9, 0.9}, true, false, 0, 0},
        {{32767.9, -32768.5}, true, false, 32767, -32768}, {{70000.0, -1e9}, true, true, 32767, -32768},
        {{1e300, 5.0}, true, true, 32767, 5},     {{nan, 1.0}, false, false, 0, 0},
        {{1.0, -nan}, false, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.in.x) + ", " + std::to_string(c.in.y));
        // Starting from 7, 7 shows that a result of 0 was really written. For unusable points the
        // output is not checked, so the last columns of those rows carry no meaning.
        Point out{7, 7};
        bool held = false;
        EXPECT_EQ(PerspectiveBar::ToGridPoint(c.in, out, held), c.usable);
        if (!c.usable) continue;
        EXPECT_EQ(held, c.held);
        EXPECT_EQ(out.h, c.h);
        EXPECT_EQ(out.v, c.v);
    }
}

TEST_F(PerspectiveBarTest, EditsRoundTripThroughTheGrid) {
    PerspectiveBar* bar = PerspectiveBar::Instance();
    bar->Initialize();
    const bool on = bar->on().getValue();
    (void)set_grid_vanish(Point{0, 0});
    // The grid's vanishing point was just set to 0, 0, so the edit below is a real change for the
    // grid and gets written back.
    bar->updateFromApp();
    EXPECT_EQ(bar->on().getValue(), on) << "the on state is not pulled";
    bar->vanish().setValue({12.9, -3.7}, nullptr);
    EXPECT_EQ(get_grid_vanish().h, 12);
    EXPECT_EQ(get_grid_vanish().v, -3);
    EXPECT_EQ(bar->vanish().getValue(), (GoodPoint{12.0, -3.0}));
    // The grid already there: nothing changes and the bar keeps the entry.
    bar->vanish().setValue({12.5, -3.2}, nullptr);
    // 12.5, -3.2 truncates to the same 12, -3. The grid sees no change and writes nothing back, so
    // the fractions stay in the bar.
    EXPECT_EQ(bar->vanish().getValue(), (GoodPoint{12.5, -3.2}));
    bar->vanish().setValue({std::nan(""), 0.0}, nullptr);
    EXPECT_EQ(bar->vanish().getValue(), (GoodPoint{12.0, -3.0})) << "not a number: the grid's point again";
    bar->edges().setValue({-40000.0, 20.0}, nullptr);
    EXPECT_EQ(get_grid_edges().h, -32768);
    // Only the horizontal part was out of range, and the vertical 20 passes through untouched.
    EXPECT_EQ(bar->edges().getValue(), (GoodPoint{-32768.0, 20.0}));
    (void)grid_spacing_changeproc(10 << 16);
    // 98304 is 1.5 in 16.16 fixed point. The grid stores 2 instead, and the bar takes that over
    // from the write-back.
    bar->spacing().setValue(98304, nullptr);
    EXPECT_EQ(grid_spacing_value(), 2 << 16);
    EXPECT_EQ(bar->spacing().getValue(), 2 << 16);
    bar->spacing().setValue(std::numeric_limits<int32_t>::max(), nullptr);
    EXPECT_EQ(grid_spacing_value(), 2 << 16);
    EXPECT_EQ(bar->spacing().getValue(), 2 << 16) << "a spacing the grid refuses shows the grid's";
    bar->verticalColour().colour().setValue(0x00ABCDEFu, nullptr);
    EXPECT_EQ(get_vertical_grid_color(), 0x00ABCDEFu);
    // Initialising again changes nothing in the grid.
    const Point vanish = get_grid_vanish();
    // The bar is a singleton that may be initialised more than once. The grid's values are
    // compared with those from before, because a second binding must not push anything into it.
    bar->Initialize();
    EXPECT_EQ(get_grid_vanish().h, vanish.h);
    EXPECT_EQ(get_vertical_grid_color(), 0x00ABCDEFu);
}

// ---------------------------------------------------------------- paint bucket

class PropertyBarsTest : public DocumentTest {};

TEST_F(PropertyBarsTest, PaintBucketFlagsShowOneOptionGroupAndRepeatATrueOne) {
    PaintBucketBar* bar = PaintBucketBar::Instance();
    // The order of this array is the order of the fill numbers, so updateFillWith(3) turns on the
    // fourth flag, the weaves.
    DataSource<bool>* flags[] = {&bar->showCurrentColor(), &bar->showGradients(), &bar->showSourceImage(),
                                 &bar->showWeaves()};
    auto shown = [&] {
        std::vector<bool> out;
        for (DataSource<bool>* f : flags) out.push_back(f->getValue());
        return out;
    };
    bar->updateFillWith(3);
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, false, true}));
    // These are the values just outside the range 0 to 3. They turn all four flags off and do not
    // leave the last choice showing.
    for (short unknown : {short(-1), short(4)}) {
        bar->updateFillWith(unknown);
        EXPECT_EQ(shown(), (std::vector<bool>{false, false, false, false})) << unknown;
    }
    // The gradients are turned on before the log starts listening, so the log holds just what the
    // repeated call announces.
    bar->updateFillWith(1);
    BarValueLog gradients(bar->showGradients());
    bar->updateFillWith(1);
    EXPECT_EQ(gradients.values, (std::vector<bool>{false, true})) << "a flag already on is seen to go off and on";
}

TEST_F(PropertyBarsTest, PaintBucketCloneEntryFollowsTheTracingPaperControls) {
    Zantiq::Orvella::DataBinding::ListDataSource<short> list("", "", 0, false);
    // Keys and positions differ on purpose: position 1 holds key 2, and key 1 sits at position 2.
    // The controller's 1 is a position, as the checks on index 1 show.
    for (short key : {short(0), short(2), short(1), short(3)}) list.addBack(key, L"entry", true);
    PaintBucketBar::PaintBucketCloneImageControler controler(1, &list);
    DataSource<bool> controls("tracing-paper-controls-for-test", true, false);
    // Off while another entry is chosen: only the entry goes.
    list.setSelectedIndex(2);
    controls.setValue(false, nullptr);
    // The controller is called by hand after the write, since nothing here registers it with the
    // source. It reads the new value from the source it is given.
    controler.onSourceTypeChanged(&controls);
    EXPECT_FALSE(list.getIsEnabledAtIndex(1));
    EXPECT_EQ(list.getSelectedIndex(), 2u);
    controls.setValue(true, nullptr);
    controler.onSourceTypeChanged(&controls);
    // Turning the controls on again enables the entry but does not move the selection to it.
    EXPECT_TRUE(list.getIsEnabledAtIndex(1));
    EXPECT_EQ(list.getSelectedIndex(), 2u);
    // Off while the entry is chosen: the current colour is chosen instead.
    list.setSelectedIndex(1);
    controls.setValue(false, nullptr);
    controler.onSourceTypeChanged(&controls);
    EXPECT_EQ(list.getSelectedIndex(), 0u);
    // The list is local to this test, yet the flag of the shared bar follows, so the fallback
    // updates the bar as well as the list.
    EXPECT_TRUE(PaintBucketBar::Instance()->showCurrentColor().getValue());
    // Anything but a bool source is ignored.
    DataSource<int> other("tracing-paper-other-for-test", 0, false);
    controler.onSourceTypeChanged(&other);
    controler.onSourceTypeChanged(nullptr);
    // The entry was disabled by the last bool notice, and neither the int source nor the null
    // pointer may change that.
    EXPECT_FALSE(list.getIsEnabledAtIndex(1));
}

// ---------------------------------------------------------------- text bar

class ColourLog : public Zantiq::Orvella::Palettes::ITextBarNeighbours {
public:
    uint32_t foreColour() override { return fore; }
    // The colour is stored before Update is called, because Update reads it back through
    // foreColour. In the other order the bar would be given the old colour again.
    void setForeColour(uint32_t c) override {
        ++sets;
        fore = c;
        // The colour controls' refresh reaches the bar again.
        Zantiq::Orvella::Palettes::TextBar::Instance()->Update();
    }
    // False means there is no text layer and leaves the output untouched; the bar then falls back
    // to the current colour.
    bool activeTextColour(uint32_t& c) override {
        if (!textLayer) return false;
        c = textColour;
        return true;
    }
    uint32_t fore = 0x00112233u, textColour = 0x00FF0000u;
    bool textLayer = false;
    int sets = 0;
};

TEST_F(PropertyBarsTest, TextBarShowsTheTextLayerAndItsPickDoesNotLoop) {
    ColourLog colours;
    orvella_test::ScopedSlot<Zantiq::Orvella::Palettes::TextBarNeighbours> slot{&colours};
    Zantiq::Orvella::Palettes::TextBar* bar = Zantiq::Orvella::Palettes::TextBar::Instance();
    bar->Initialize();
    EXPECT_EQ(colours.sets, 0) << "starting up leaves the current colour alone";
    bar->Update();
    EXPECT_EQ(bar->colour().colour().getValue(), 0x00112233u);
    colours.textLayer = true;
    bar->Update();
    EXPECT_EQ(bar->colour().colour().getValue(), 0x00FF0000u);
    EXPECT_EQ(colours.sets, 0) << "showing the layer's colour is no pick";
    // With the text layer gone, the refresh inside the pick reads the current colour, so the
    // picked value can be seen to survive it.
    colours.textLayer = false;
    bar->colour().colour().setValue(0x00445566u, nullptr);
    // Exactly one set, although setForeColour calls Update while the pick is still running. If
    // that refresh counted as another pick, the two would call each other without end.
    EXPECT_EQ(colours.sets, 1);
    EXPECT_EQ(colours.fore, 0x00445566u);
    EXPECT_EQ(bar->colour().colour().getValue(), 0x00445566u);
}

// ---------------------------------------------------------------- brush context

BrushDef::BrushDefinition BarBrush(int32_t dab, int16_t pen = 0, int16_t source = 0) {
    // Just the fields that the choice of sections is tested on are set here; the others keep what
    // the definition's own construction gives them.
    BrushDef::BrushDefinition b;
    b.dab_type = dab;
    b.pen_type = pen;
    b.brush_source = source;
    b.stroke_type = 0;
    return b;
}

TEST(BrushContextRefresh, DynamicSectionByDabTypeAndMethodCategory) {
    // For some dabs a second field decides. Dab 0 in category 5 goes by pen type: 30 is real_oil,
    // 27 real_watercolor and 10 jitter. Dab 2 gives jitter in category 8 but empty in 7, and dab
    // 18 needs source 5, not 3, for its section.
    const struct {
        int32_t dab;
        int16_t category, pen, source;
        const char* layout;
    } cases[] = {
        {0, 1, 0, 0, "resat_bleed_jitter"}, {3, 4, 0, 0, "jitter"},           {4, 7, 0, 0, "empty"},
        {0, 5, 30, 0, "real_oil"},          {0, 5, 27, 0, "real_watercolor"}, {0, 5, 10, 0, "jitter"},
        {0, 6, 0, 0, "digital_wet_category"}, {2, 8, 0, 0, "jitter"},        {2, 7, 0, 0, "empty"},
        {1, 0, 0, 0, "computed_circular"},  {52, 0, 0, 0, "resat_bleed_feature"}, {24, 0, 0, 0, "airbrush"},
        {16, 0, 0, 0, "resat_bleed"},       {18, 0, 0, 5, "resat_bleed"},     {18, 0, 0, 3, "empty"},
        {23, 0, 0, 0, "liquid_ink"},        {29, 0, 0, 0, "feature"},         {33, 0, 0, 0, "blend_camel_flat"},
        {34, 0, 0, 0, "digital_oil"},       {37, 0, 0, 0, "particle_flow"},  {42, 0, 0, 0, "liquid_ink_particle_spring"},
        {44, 0, 0, 0, "watercolor_particle_orbit"}, {50, 0, 0, 0, "thick_particle_spring"},
        {5, 0, 0, 0, "empty"},              {51, 0, 0, 0, "empty"},           {53, 0, 0, 0, "empty"},
        {-1, 0, 0, 0, "empty"},
    };
    // A mismatch does not stop the loop, so one run reports each wrong row. The pen and source are
    // not in the message and have to be looked up in the table.
    for (const auto& c : cases)
        EXPECT_EQ(Zantiq::Orvella::Palettes::resolveBrushUI(BarBrush(c.dab, c.pen, c.source), c.category), c.layout)
            << "dab " << c.dab << " category " << c.category;
}

TEST(BrushContextRefresh, SectionsOfTheEdgeCases) {
    BrushDef::BrushDefinition particle = BarBrush(36);
    // The context points to the brushes and does not copy them, so they must outlive it. Tool 28
    // gives the word eraser, and tool 1 below gives brush.
    BrushContext eraser{28, &particle, &particle, false, 1};
    BrushBarSections s = Zantiq::Orvella::Palettes::ChooseBrushBarSections(eraser);
    EXPECT_EQ(s.toolWord, "eraser");
    EXPECT_EQ(s.grain, "empty") << "the particle dabs have no grain section";
    EXPECT_EQ(s.dynamic, "particle_orbit");
    EXPECT_EQ(s.stroke, "empty");
    EXPECT_EQ(s.controls, "dynamic_controls");
    EXPECT_TRUE(s.divider);

    BrushDef::BrushDefinition grainy = BarBrush(0, 5);
    // This is a precondition: if pen type 5 stopped using grain, the grain checks below would fail
    // for a reason that has nothing to do with the sections.
    ASSERT_TRUE(grainy.uses_grain());
    BrushContext brush{1, &grainy, &grainy, false, 1};
    s = Zantiq::Orvella::Palettes::ChooseBrushBarSections(brush);
    EXPECT_EQ(s.toolWord, "brush");
    EXPECT_EQ(s.grain, "grain");
    EXPECT_EQ(s.dynamic, "resat_bleed_jitter");

    BrushDef::BrushDefinition plain = BarBrush(18, 0, 3);
    // The two brushes are chosen to disagree. The plain one has dab 18 with source 3, which gives
    // an empty dynamic section; had the substitute been used, it would be resat_bleed_jitter.
    BrushContext substituted{1, &plain, &grainy, true, 1};
    s = Zantiq::Orvella::Palettes::ChooseBrushBarSections(substituted);
    EXPECT_EQ(s.grain, "subst_grain") << "the grain follows the substitute";
    EXPECT_EQ(s.dynamic, "empty") << "the dynamic section follows the variant";
    EXPECT_FALSE(s.divider);

    BrushDef::BrushDefinition circular = BarBrush(1);
    // The flag adds the stroke section beside the dynamic one and does not replace it: dab 1 still
    // gives computed_circular.
    circular.use_stroke_attributes = 1;
    s = Zantiq::Orvella::Palettes::ChooseBrushBarSections({1, &circular, &circular, false, 0});
    EXPECT_EQ(s.dynamic, "computed_circular");
    EXPECT_EQ(s.stroke, "stroke_attributes");
    EXPECT_TRUE(s.divider);
}

} // namespace
