// The dab and stroke types panel: which entries of each list can be chosen
// for the variant as it is, how a choice reaches the variant (and the
// repairs it sets off), how showing a variant runs no handler but a repair,
// and that damaged values and empty selections never reach a setter.
#include "brushpanels/dab_techs_ui.h"

#include "brush/engine/brush_engine.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/pen_set.h"
#include "brushdef/brush_definition.h"
#include "brushdef/brush_definition_neighbours.h"
#include "brushlib/brush_methods.h"
#include "brushlib/brush_services.h"
#include "brushparams/brush_definition_sources.h"
#include "brushparams/brush_interface_reset.h"
#include "brushparams/brush_parameters.h"
#include "commands/palette_dispatch.h"
#include "databinding/binding_services.h"
#include "databinding/data_source_registry.h"
#include "script/script_fixture.h"
#include "script/vocabulary.h"
#include "support/engine_reset.h"
#include "support/session_text.h"

#include <gtest/gtest.h>

#include "support/current_brush.h"
#include <memory>
#include <string>
#include <vector>

namespace Brush = Zantiq::Orvella::Brush;
namespace BrushDef = Zantiq::Orvella::BrushDef;

namespace brushpanels_test {
namespace {

using Zantiq::Orvella::BrushPanels::BrushDabTechsUI;
using Zantiq::Orvella::DataBinding::NoSelection;
namespace Methods = Zantiq::Orvella::BrushLib;
using Indexes = std::vector<unsigned long>;

// Counts repaint requests by their force flag. The tests read the two counts to tell which handler
// ran: a dab type or sub-method choice asks for a plain repaint, a preview mode choice for a
// forced one.
class PreviewRequests : public Methods::IVariantPreviewWriter {
public:
    // The conditional yields the counter itself, not a copy, so the increment lands on whichever
    // member the flag picks.
    void updateCurrentPreview(bool force) override { (force ? forced : plain)++; }
    int forced = 0, plain = 0;
};

// The method handler's trace: a method selection asks for no repaint, so a refresh counted here is
// how a test sees that the handler ran, and how often.
class ContextRefreshes : public Zantiq::Orvella::Commands::IPaletteNeighbours {
public:
    void UpdateBrushContextUI() override { ++count; }
    int count = 0;
};

// The unused dab type values.
const Indexes kUnused = {5, 7, 12, 17, 19, 25, 31, 35, 39, 43, 47, 51};

// Both ends are included, so Range(0, 8) gives nine indexes and Range(0, 52, kUnused) gives 53 -
// 12 = 41. The result is in rising order, as Accepted and Enabled return theirs, so the vectors
// compare directly.
Indexes Range(unsigned long from, unsigned long to, const Indexes& without = {}) {
    Indexes out;
    for (unsigned long i = from; i <= to; ++i)
        if (std::find(without.begin(), without.end(), i) == without.end()) out.push_back(i);
    return out;
}

// Runs the tests against the one process-wide panel. List selections and links outlive a test, so
// a test sets the variant with Set and calls Update before it relies on what the lists show.
class DabTechsPanel : public script_test::ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        auto* registry = Zantiq::Orvella::DataBinding::DataSourceRegistry::instance();
        // The registry belongs to the process, and an earlier test may have initialized it
        // already.
        if (!registry->isInitialized()) registry->initialize();
        ASSERT_TRUE(initialize_scripts());
        brush_init();
        (void)panel();
        Zantiq::Orvella::BrushPanels::AttachDabTechsPanel();
        active_brush().bdef = Brush::engine_start_brush();
        // With building off a chosen dab type cannot be built and is put back. Tests that need a
        // choice to stick turn building on themselves.
        set_build_brush_enabled(false);
        // The writer registered before is kept so that TearDown can put it back; the same goes for
        // the palette neighbours below.
        previewsBefore = Registered<Methods::IVariantPreviewWriter>::set(&previews);
        contextBefore = Registered<Zantiq::Orvella::Commands::IPaletteNeighbours>::set(&context);
        // The lattice panel's flags, when that panel is not part of this program.
        for (const char* name : {"LBM-IsWet", "LBM-IsWetOil"})
            if (!Zantiq::Orvella::DataBinding::BindingServices()->findDataSource(name, false))
                ownFlags.push_back(std::make_unique<Zantiq::Orvella::DataBinding::DataSource<bool>>(name, false, false));
    }
    void TearDown() override {
        // The registrations hold plain pointers to members of this fixture, so they are put back
        // before the fixture is destroyed.
        Registered<Methods::IVariantPreviewWriter>::set(previewsBefore);
        Registered<Zantiq::Orvella::Commands::IPaletteNeighbours>::set(contextBefore);
        Zantiq::Orvella::BrushPanels::DetachDabTechsPanel();
        Brush::dispose_brush(engine().pens);
        Brush::deallocate_brush_buffers(engine());
        // Undoes the switch made in SetUp; it is not part of the fixture and would stay off for
        // later tests in the process.
        set_build_brush_enabled(true);
        brush_terminate();
        terminate_script_tables();
        orvella_test::ResetEngineAndBrush();
        // Destroys just the flags SetUp had to make itself; the vector is empty when the lattice
        // panel supplied them.
        ownFlags.clear();
        ScriptTest::TearDown();
    }
    static BrushDabTechsUI& panel() { return BrushDabTechsUI::instance(); }

    // The variant and the method globals as given (the method number from
    // the pair when it names one), without showing them.
    static void Set(int32_t dab, int16_t stroke, int16_t source, int16_t category, int16_t subMethod = 0) {
        // The fields are written straight into the definition, past the lists and setters, so no
        // handler runs and no repair happens until a test calls Update.
        BrushDef::BrushDefinition& b = active_brush().bdef;
        b.dab_type = dab;
        b.stroke_type = stroke;
        b.brush_source = source;
        Methods::set_brush_method(category);
        Methods::set_brush_submethod(subMethod);
        // Starts from the present pen type, so a pair that names no method leaves it alone.
        // Category 5 with sub-method 3 gives 25, and category 8 with sub-method 1 gives 101.
        int16_t method = b.pen_type;
        if (Methods::method_indexes_to_type(category, subMethod, method)) b.pen_type = method;
    }
    // The indexes from 0 to last that a rule accepts.
    static Indexes Accepted(bool (BrushDabTechsUI::*rule)(unsigned long) const, unsigned long last) {
        // Asks the rule itself, not the list, so last may lie past the list's end to show that the
        // rule refuses such indexes too.
        Indexes out;
        for (unsigned long i = 0; i <= last; ++i)
            if ((panel().*rule)(i)) out.push_back(i);
        return out;
    }
    // Reads the flags stored in the list, which follow the rules only after the panel has
    // refreshed them. Comparing this with Accepted shows whether the refresh was done.
    static Indexes Enabled(Zantiq::Orvella::DataBinding::IListDataSource& list) {
        Indexes out;
        for (unsigned long i = 0; i < list.count(); ++i)
            if (list.getIsEnabledAtIndex(i)) out.push_back(i);
        return out;
    }
    // A flag that is missing or of another type fails the test and reads as false, so the caller
    // goes on without following a null pointer.
    static bool Flag(const char* name) {
        auto* source = dynamic_cast<Zantiq::Orvella::DataBinding::TypedDataSource<bool>*>(
            Zantiq::Orvella::DataBinding::BindingServices()->findDataSource(name, false));
        EXPECT_NE(source, nullptr) << name;
        return source && source->getValue();
    }

    // Both recorders are members so that they outlive their registration, which lasts from SetUp
    // to TearDown.
    PreviewRequests previews;
    ContextRefreshes context;
    Methods::IVariantPreviewWriter* previewsBefore = nullptr;
    Zantiq::Orvella::Commands::IPaletteNeighbours* contextBefore = nullptr;
    std::vector<std::unique_ptr<Zantiq::Orvella::DataBinding::DataSource<bool>>> ownFlags;
};

// Kept first: the panel is process-wide and its sub-method link, once made,
// stays for the process's life.
TEST_F(DabTechsPanel, ASubMethodChoiceBeforeTheFirstShowingChangesNothing) {
    // An earlier Update in the same process has already linked the sub-methods, and the unlinked
    // state cannot be brought back.
    if (panel().subMethodsLinked()) GTEST_SKIP() << "the panel was shown earlier in this process";
    Set(0, 0, 0, 1, 1);
    const int16_t method = active_brush().bdef.pen_type;
    // Unlinked, the reference list has no items of its own: its selection
    // announcement still reaches the handler, which must ignore it.
    panel().subMethods().notifyPropertyChanged("selection");
    // Category 1 and sub-method 1 were set above. A handler that took the empty selection as a
    // choice would change the sub-method or the pen type, or ask for a repaint.
    EXPECT_EQ(Methods::get_methods_subcategory(), 1);
    EXPECT_EQ(active_brush().bdef.pen_type, method);
    EXPECT_EQ(previews.plain + previews.forced, 0);
}

TEST_F(DabTechsPanel, TheListsHoldEveryValueInItsPlace) {
    EXPECT_EQ(panel().dabTypes().count(), 53u);
    EXPECT_EQ(panel().strokeTypes().count(), 4u);
    EXPECT_EQ(panel().sources().count(), 6u);
    EXPECT_EQ(panel().methods().count(), 9u);
    EXPECT_EQ(panel().previewModes().count(), 52u);
    // One count for each category from 0 to 8. The last is 0 because the plug-in category has no
    // entries of its own: they come from the registered method brushes when the category is shown.
    const unsigned long sizes[BrushDabTechsUI::kSubMethodListCount] = {5, 7, 5, 4, 5, 9, 3, 2, 0};
    for (int c = 0; c < BrushDabTechsUI::kSubMethodListCount; ++c) {
        EXPECT_EQ(panel().subMethodList(c).count(), sizes[c]) << "category " << c;
        for (unsigned long i = 0; i < panel().subMethodList(c).count(); ++i)
            EXPECT_EQ(panel().subMethodList(c).getKeyAtIndex(i), short(i));
    }
    // Key and index agree for the unused values as well. They keep their places, so a stored dab
    // type can serve directly as a list index.
    for (unsigned long i = 0; i < 53; ++i) EXPECT_EQ(panel().dabTypes().getKeyAtIndex(i), short(i));
    // Every used value has a dab type of the variant's own, the unused ones none.
    char name[64];
    for (unsigned long i = 0; i < 53; ++i) {
        const bool unused = std::find(kUnused.begin(), kUnused.end(), i) != kUnused.end();
        // An empty name marks a value without a dab type. The check runs both ways: an unused
        // value with a name fails, and so does a used one without.
        EXPECT_EQ(*BrushDef::BrushDefinition::format_dab_type(int32_t(i), name) == 0, unused) << i;
    }
}

// The plug-in category lists the method brushes registered when it is shown,
// each at its sub-method number, and a choice there names that brush.
class TwoMethodBrushes : public BrushDef::IPluginBrushes {
public:
    std::vector<std::pair<int16_t, std::wstring>> plugin_method_names() const override {
        return {{0, L"Glow Brush"}, {1, L"Blur Brush"}};
    }
};

TEST_F(DabTechsPanel, ThePlugInCategoryListsTheRegisteredMethodBrushes) {
    TwoMethodBrushes brushes;
    // The brushes live on this test's stack, so the earlier registration has to be back in place
    // before the test returns.
    BrushDef::IPluginBrushes* before = Registered<BrushDef::IPluginBrushes>::set(&brushes);
    Set(0, 0, 0, 8, 1);
    panel().Update();
    auto& list = panel().subMethodList(8);
    ASSERT_EQ(list.count(), 2u);
    EXPECT_EQ(list.getKeyAtIndex(1), short(1));
    EXPECT_EQ(list.getValueAtIndex(1), L"Blur Brush");
    // The sub-method list is a reference to the current category's list, so it shows the same two
    // entries once category 8 is shown.
    EXPECT_EQ(panel().subMethods().count(), 2u);
    EXPECT_EQ(active_brush().bdef.pen_type, 101);
    // The second showing must not append the same brushes again, which would make the count 4.
    panel().Update();
    EXPECT_EQ(list.count(), 2u) << "shown again, the list stays as it is";
    Registered<BrushDef::IPluginBrushes>::set(before);
}

TEST_F(DabTechsPanel, TheDabTypeRule) {
    const Indexes allUsed = Range(0, 52, kUnused);
    Indexes noRendered = allUsed;
    // 18 is the rendered type. It is the single used value lost when the wet category (5) and
    // pattern opacity (source 5) come together; either alone leaves all 41.
    noRendered.erase(std::find(noRendered.begin(), noRendered.end(), 18ul));
    struct Case {
        const char* what;
        int16_t stroke, source, category;
        Indexes accepted;
    } cases[] = {
        {"single stroke, cover", 0, 0, 1, allUsed},
        {"a multi stroke keeps the computed and captured types and the eraser", 1, 0, 1, {0, 1, 2, 3, 4, 6}},
        {"image hose stroke", 3, 5, 5, {0, 1, 2, 3, 4, 6}},
        {"plug-in category", 0, 0, 8, {0, 1, 2, 3, 4, 48, 49, 50, 52}},
        {"plug-in category and a rake stroke", 2, 0, 8, {0, 1, 2, 3, 4}},
        {"wet category with pattern opacity leaves out rendered", 0, 5, 5, noRendered},
        {"wet category alone", 0, 4, 5, allUsed},
        {"pattern opacity alone", 0, 5, 1, allUsed},
    };
    // The variant's own dab type stays 0 throughout, because this rule depends on the stroke,
    // source and category around it.
    for (const Case& c : cases) {
        Set(0, c.stroke, c.source, c.category);
        // Asking up to 60 takes in 53 to 60, which lie past the list's last entry and must be
        // refused.
        EXPECT_EQ(Accepted(&BrushDabTechsUI::IsDabTypeEnabled, 60), c.accepted) << c.what;
        EXPECT_FALSE(panel().IsDabTypeEnabled(NoSelection)) << c.what;
        // The list's flags follow the rule item by item.
        panel().EnableDisableDabTypes();
        EXPECT_EQ(Enabled(panel().dabTypes()), c.accepted) << c.what;
    }
}

TEST_F(DabTechsPanel, TheStrokeSourceMethodAndSubMethodRules) {
    // Sub-methods are asked from 0 to 8 whatever the category. Category 1 lists only seven
    // entries, yet all nine indexes are accepted: the rule looks at the dab type, not at the
    // list's length.
    const Indexes all9 = Range(0, 8);
    struct Case {
        int32_t dab;
        int16_t source, category;
        Indexes strokes, sources, methods, subMethods;
    } cases[] = {
        {0, 0, 1, {0, 1, 2, 3}, {}, all9, all9},
        {7, 0, 1, {0, 1, 2, 3}, {}, all9, all9},
        {8, 0, 1, {0}, {}, all9, all9},
        {15, 0, 1, {0}, {0, 1}, all9, all9},
        {16, 0, 1, {0}, {0, 1, 2, 3, 4}, all9, all9},
        {18, 0, 1, {0}, {0, 1, 2, 3, 4, 5}, all9, all9},
        // Of rendered, the wet category and pattern opacity, any two rule out the third.
        {18, 0, 5, {0}, {0, 1, 2, 3, 4}, all9, all9},
        {18, 5, 1, {0}, {0, 1, 2, 3, 4, 5}, {0, 1, 2, 3, 4, 6, 7, 8}, all9},
        {26, 0, 5, {0}, {}, {5}, {0, 1, 3, 4}},
        {30, 0, 1, {0}, {}, {5}, {0, 1, 3, 4}},
        {44, 0, 5, {0}, {}, {5}, {0, 1, 3, 4}},
        {46, 0, 5, {0}, {}, {5}, {0, 1, 3, 4}},
        {47, 0, 1, {0}, {}, all9, all9},
    };
    for (const Case& c : cases) {
        Set(c.dab, 0, c.source, c.category);
        const std::string what = "dab " + std::to_string(c.dab) + " source " + std::to_string(c.source) +
                                 " category " + std::to_string(c.category);
        // Only four stroke types and six sources exist, so going up to 20 also checks that indexes
        // past either list are refused.
        EXPECT_EQ(Accepted(&BrushDabTechsUI::IsStrokeTypeEnabled, 20), c.strokes) << what;
        EXPECT_EQ(Accepted(&BrushDabTechsUI::IsSourceTypeEnabled, 20), c.sources) << what;
        EXPECT_EQ(Accepted(&BrushDabTechsUI::IsMethodEnabled, 8), c.methods) << what;
        EXPECT_EQ(Accepted(&BrushDabTechsUI::IsSubMethodEnabled, 8), c.subMethods) << what;
    }
}

TEST_F(DabTechsPanel, TheDependentControlsFollowTheDabTypeAndMethod) {
    // This preference gates feature scaling and is held outside the fixture. It is set first so
    // that the last column depends on the dab type and method alone.
    brush_tool_snap_feature_to_size().setValue(true, nullptr);
    struct Case {
        int32_t dab;
        int16_t category, subMethod;
        bool dynamicDab, wet, wetOil, featureScaling;
    } cases[] = {
        {1, 1, 0, true, false, false, false},
        {0, 5, 3, false, true, false, false},  // method 25
        {26, 5, 4, false, true, false, true},  // method 26
        {30, 5, 3, false, false, false, false}, // the watercolour airbrush never
        {44, 5, 8, false, false, false, false}, // method 30: the oil flag is never a watercolour type's
        {0, 5, 8, false, false, true, false},
        {52, 5, 8, false, false, true, false},
        {8, 1, 1, false, false, false, true},
        {18, 1, 1, false, false, false, false},
    };
    for (const Case& c : cases) {
        // The category and sub-method are turned into a pen type here, and the flags follow that.
        // In category 5 the number is 22 plus the sub-method: 3 gives 25, 4 gives 26 and 8 gives
        // 30.
        Set(c.dab, 0, 0, c.category, c.subMethod);
        panel().EnableDisableBrushControls();
        const std::string what = "dab " + std::to_string(c.dab) + " method " + std::to_string(active_brush().bdef.pen_type);
        EXPECT_EQ(panel().useDynamicDab().getValue(), c.dynamicDab) << what;
        EXPECT_EQ(Flag("LBM-IsWet"), c.wet) << what;
        EXPECT_EQ(Flag("LBM-IsWetOil"), c.wetOil) << what;
        EXPECT_EQ(Flag("uses-feature-scaling"), c.featureScaling) << what;
    }
    brush_tool_snap_feature_to_size().setValue(false, nullptr);
    // The same dab type and method had feature scaling in the loop above, so the preference is the
    // only difference.
    Set(8, 0, 0, 1, 1);
    panel().EnableDisableBrushControls();
    EXPECT_FALSE(Flag("uses-feature-scaling")) << "the brush tool's preference turns feature scaling off";
    brush_tool_snap_feature_to_size().setValue(true, nullptr);
}

TEST_F(DabTechsPanel, ShowingAVariantRunsNoHandlerButARepair) {
    Set(0, 0, 0, 1, 1);
    // The first showing makes the links and settles the lists, so the second one below can be
    // measured by itself.
    panel().Update();
    // Moves the preview mode away from 0 without announcing it, so that the check after Update can
    // see it brought back.
    panel().previewModes().setValue(3ul, nullptr);
    const BrushDef::BrushDefinition before = active_brush().bdef;
    // Assigning a fresh value clears the counts in place; the object keeps its address, so its
    // registration still holds.
    previews = {};
    context.count = 0;
    orvella_test::RecordingChannel channel;
    panel().Update();
    EXPECT_EQ(panel().previewModes().getSelectedIndex(), 0u);
    EXPECT_EQ(panel().dabTypes().getSelectedIndex(), 0u);
    EXPECT_EQ(panel().methods().getSelectedIndex(), 1u);
    EXPECT_EQ(panel().subMethods().getReferencedList(), &panel().subMethodList(1));
    EXPECT_EQ(panel().subMethods().getSelectedIndex(), 1u);
    EXPECT_EQ(previews.plain + previews.forced, 0);
    EXPECT_EQ(context.count, 0);
    EXPECT_EQ(active_brush().bdef.pen_type, before.pen_type);
    EXPECT_EQ(channel.text().find("dab_type"), std::string::npos) << channel.text();

    // A watercolour variant stored with the cover category: the method repair
    // runs the method handler, which applies the wet category's first method.
    Set(27, 0, 0, 1, 2);
    // Cleared so that the count of 1 below belongs to the repair alone.
    context.count = 0;
    panel().Update();
    EXPECT_EQ(Methods::get_methods_category(), 5);
    // The stored sub-method was 2. It is not carried over into the new category, which starts at 0
    // and so gives method 22.
    EXPECT_EQ(Methods::get_methods_subcategory(), 0);
    EXPECT_EQ(active_brush().bdef.pen_type, 22);
    EXPECT_EQ(panel().methods().getSelectedIndex(), 5u);
    EXPECT_EQ(panel().subMethods().getReferencedList(), &panel().subMethodList(5));
    EXPECT_EQ(panel().subMethods().getSelectedIndex(), 0u);
    EXPECT_EQ(context.count, 1);
    EXPECT_EQ(previews.plain + previews.forced, 0) << "a method selection asks for no repaint";
    // Update must leave tracking on again after a repair too, although the repair runs a handler
    // in the middle of the showing.
    EXPECT_EQ(Zantiq::Orvella::BrushParams::trackingDisabled().value(), 0);
}

TEST_F(DabTechsPanel, AWatercolourDabTypeForcesTheWetCategoryAndItsFirstMethod) {
    Set(0, 0, 0, 1, 3); // grainy soft cover
    panel().Update();
    // The wet list was last left at another entry: the new category still starts at its first.
    panel().subMethodList(5).setValue(6ul, nullptr);
    // A dab type that cannot be built is put back, and the list shows it.
    panel().dabTypes().setSelectedIndex(26);
    // Building is still off from SetUp, so the choice of 26 fails and both the variant and the
    // list return to 0.
    EXPECT_EQ(active_brush().bdef.dab_type, 0);
    EXPECT_EQ(panel().dabTypes().getSelectedIndex(), 0u);
    set_build_brush_enabled(true);
    previews = {};
    // Declared outside the block because the channel closes at its end. Closing it there keeps the
    // later sub-method and preview choices out of the recorded text.
    std::string text;
    {
        orvella_test::RecordingChannel channel;
        panel().dabTypes().setSelectedIndex(26);
        text = channel.text();
    }
    // A reference to the live definition, so the checks after the sub-method choice read the new
    // values.
    const BrushDef::BrushDefinition& b = active_brush().bdef;
    EXPECT_EQ(b.dab_type, 26);
    EXPECT_EQ(Methods::get_methods_category(), 5);
    // Starts at 0 although the wet list was left at 6, an entry the watercolour types do not even
    // allow.
    EXPECT_EQ(Methods::get_methods_subcategory(), 0);
    EXPECT_EQ(b.pen_type, 22);
    EXPECT_EQ(panel().methods().getSelectedIndex(), 5u);
    EXPECT_EQ(panel().subMethods().getReferencedList(), &panel().subMethodList(5));
    EXPECT_EQ(panel().subMethods().getSelectedIndex(), 0u);
    // Of the nine wet entries, 2 and 5 to 8 are off for dab type 26.
    EXPECT_EQ(Enabled(panel().subMethodList(5)), (Indexes{0, 1, 3, 4}));
    EXPECT_EQ(Enabled(panel().methods()), (Indexes{5}));
    EXPECT_EQ(Enabled(panel().sources()), Indexes{});
    // One repaint although two handlers ran: the dab type choice asks for it, and the method
    // choice it forces adds none.
    EXPECT_EQ(previews.plain, 1);
    EXPECT_EQ(previews.forced, 0);
    EXPECT_NE(text.find("dab_type"), std::string::npos) << text;
    EXPECT_EQ(Zantiq::Orvella::BrushParams::trackingDisabled().value(), 0);

    // A sub-method choice applies its method and repaints the preview.
    panel().subMethods().setSelectedIndex(3);
    EXPECT_EQ(Methods::get_methods_subcategory(), 3);
    EXPECT_EQ(b.pen_type, 25);
    // The count goes on from the dab type choice above: one for that and one for this sub-method.
    EXPECT_EQ(previews.plain, 2);
    EXPECT_TRUE(Flag("LBM-IsWet"));
    // The preview mode repaints at once, forced.
    panel().previewModes().setSelectedIndex(4);
    EXPECT_EQ(previews.forced, 1);
}

TEST_F(DabTechsPanel, OnlyASelectionAnnouncementReachesTheVariant) {
    Set(0, 0, 0, 1, 1);
    panel().Update();
    const BrushDef::BrushDefinition before = active_brush().bdef;
    // A value stored without announcement, then every other notification.
    panel().dabTypes().setValue(8ul, nullptr);
    panel().methods().setValue(3ul, nullptr);
    // A handler that ignored the property name would pick up the stored values here and turn the
    // variant into dab type 8 with category 3.
    for (const char* property : {"list", "items-enabled"}) {
        panel().dabTypes().notifyPropertyChanged(property);
        panel().methods().notifyPropertyChanged(property);
        panel().subMethods().notifyPropertyChanged(property);
    }
    EXPECT_EQ(active_brush().bdef.dab_type, before.dab_type);
    EXPECT_EQ(active_brush().bdef.pen_type, before.pen_type);
    EXPECT_EQ(Methods::get_methods_category(), 1);
    EXPECT_EQ(previews.plain + previews.forced, 0);
}

TEST_F(DabTechsPanel, DamagedVariantValuesShowAsNoSelection) {
    struct Case {
        int32_t dab;
        int16_t stroke, source, category, subMethod;
    } cases[] = {
        {99, 12, 9, 9, 2},      // a plug-in stroke type, a type no table holds
        {-1, -3, -2, -1, -5},
        {52, 3, 5, 1, 40},      // a sub-method beyond its category's table
        {1 << 20, 0x7fff, 0x7fff, 0x7fff, 0x7fff},
    };
    // The fields are written one by one here, without Set, so the pen type is not worked out from
    // a damaged category and sub-method.
    for (const Case& c : cases) {
        BrushDef::BrushDefinition& b = active_brush().bdef;
        b.dab_type = c.dab;
        b.stroke_type = c.stroke;
        b.brush_source = c.source;
        Methods::set_brush_method(c.category);
        Methods::set_brush_submethod(c.subMethod);
        panel().Update();
        const std::string what = "dab " + std::to_string(c.dab);
        // Whatever the variant holds, a list must show either nothing or an entry it has. The
        // check is an EXPECT because the lambda returns a value, which an ASSERT does not allow.
        auto shown = [](Zantiq::Orvella::DataBinding::IListDataSource& list) {
            const unsigned long selected = list.getSelectedIndex();
            EXPECT_TRUE(selected == NoSelection || selected < list.count()) << selected;
            return selected;
        };
        // The range is tested on the full 32-bit value. 1 << 20 has its low 16 bits all zero, so
        // narrowing it to a short first would show it as dab type 0.
        if (c.dab < 0 || c.dab > 52) EXPECT_EQ(shown(panel().dabTypes()), NoSelection) << what;
        if (c.stroke < 0 || c.stroke > 3) EXPECT_EQ(shown(panel().strokeTypes()), NoSelection) << what;
        if (c.source < 0 || c.source > 5) EXPECT_EQ(shown(panel().sources()), NoSelection) << what;
        // For methods and sub-methods only the bounds are checked, as no particular index is
        // demanded of a damaged category.
        shown(panel().methods());
        shown(panel().subMethods());
        // With nothing selected, the selected value must equal what the list returns for
        // NoSelection, so both ways of reading agree.
        EXPECT_EQ(panel().dabTypes().getSelectedValue(), panel().dabTypes().getValueAtIndex(shown(panel().dabTypes())));
        EXPECT_EQ(Zantiq::Orvella::BrushParams::trackingDisabled().value(), 0);
    }
    // The lists still take a choice afterwards.
    Set(0, 0, 0, 1, 0);
    panel().Update();
    // Without building, the choice of 2 would be put back and would prove nothing.
    set_build_brush_enabled(true);
    panel().dabTypes().setSelectedIndex(2);
    EXPECT_EQ(active_brush().bdef.dab_type, 2);
}

TEST_F(DabTechsPanel, NoSelectionAndUnusedValuesNeverReachASetter) {
    // Dab type 16 allows sources 0 to 4, so source 2 is a valid choice. Being other than 0, it
    // also shows a list returning to the variant's value apart from one falling back to its first
    // entry.
    Set(16, 0, 2, 1, 1);
    panel().Update();
    const BrushDef::BrushDefinition before = active_brush().bdef;
    struct Case {
        const char* what;
        Zantiq::Orvella::DataBinding::ListDataSource<short>* list;
        unsigned long index;
        // The lists for the dab type, stroke, source and method go back to the variant's value.
        // Sub-methods and the preview mode stay without a selection, and the variant is unchanged
        // either way.
        unsigned long shownAfter;
    } cases[] = {
        {"dab types, nothing", &panel().dabTypes(), NoSelection, 16},
        {"dab types, an unused value", &panel().dabTypes(), 7, 16},
        {"stroke types, nothing", &panel().strokeTypes(), NoSelection, 0},
        {"sources, nothing", &panel().sources(), NoSelection, 2},
        {"methods, nothing", &panel().methods(), NoSelection, 1},
        {"sub-methods, nothing", &panel().subMethods(), NoSelection, NoSelection},
        {"preview mode, nothing", &panel().previewModes(), NoSelection, NoSelection},
    };
    std::string text;
    {
        orvella_test::RecordingChannel channel;
        for (const Case& c : cases) {
            // Unlike setValue, this announces the selection, so the handler does run and has to
            // turn the index down itself.
            c.list->setSelectedIndex(c.index);
            EXPECT_EQ(c.list->getSelectedIndex(), c.shownAfter) << c.what;
            // Every field is checked after each case, so a handler that writes to a neighbour's
            // field is caught at the choice that caused it.
            EXPECT_EQ(active_brush().bdef.dab_type, before.dab_type) << c.what;
            EXPECT_EQ(active_brush().bdef.stroke_type, before.stroke_type) << c.what;
            EXPECT_EQ(active_brush().bdef.brush_source, before.brush_source) << c.what;
            EXPECT_EQ(active_brush().bdef.pen_type, before.pen_type) << c.what;
            EXPECT_EQ(Methods::get_methods_category(), 1) << c.what;
            EXPECT_EQ(Methods::get_methods_subcategory(), 1) << c.what;
        }
        text = channel.text();
    }
    EXPECT_EQ(previews.plain + previews.forced, 0);
    // A refused dab type must leave no script line either, or playing the recording back would
    // repeat a choice that was not made.
    EXPECT_EQ(text.find("dab_type"), std::string::npos) << text;
    EXPECT_EQ(Zantiq::Orvella::BrushParams::trackingDisabled().value(), 0);
}

TEST_F(DabTechsPanel, AResetOfTheBrushControlsShowsTheVariant) {
    Set(13, 0, 0, 2, 1);
    // Set shows nothing by itself. The panel was attached in SetUp, and the reset reaches it from
    // there without a direct call to Update.
    reset_interface();
    EXPECT_EQ(panel().dabTypes().getSelectedIndex(), 13u);
    EXPECT_EQ(panel().methods().getSelectedIndex(), 2u);
    EXPECT_EQ(panel().subMethods().getReferencedList(), &panel().subMethodList(2));
    EXPECT_EQ(panel().subMethods().getSelectedIndex(), 1u);
    // The enabled flags are refreshed along with the selections: dab type 13 allows only the
    // single stroke.
    EXPECT_EQ(Enabled(panel().strokeTypes()), Indexes{0});
}

} // namespace
} // namespace brushpanels_test
