// The update rules of the selection, shape, transform, effect and alignment
// items: what each needs of the document, its layers, its selection, the
// active channel entry and the current tool.
#include "commands/effect_rules.h"
#include "commands/menu_commands.h"
#include "commands/menu_update_rules.h"
#include "commands/selection_shape_rules.h"
#include "menu_fixture.h"
#include "picture/canvas.h"
#include "picture/cruiser.h"
#include "tools/tool_selector.h"

#include <algorithm>
#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace {

using orvella_test::MenuTest;

// Lets a test state each fact directly. The overrides ignore their arguments, so the rules can be
// asked about documents and layers that do not really have the property in question.
struct RuleFacts : orvella_test::SettableFacts {
    int ActiveChannelKind(Picture::canvas*) override { return channelKind; }
    bool GroupOfAllShapes(Picture::cruiser*) override { return groupOfShapes; }
    bool TransformDirty() override { return transformDirty; }
    bool WatercolourWorksOn(Picture::canvas*) override { return watercolourWorks; }
    int channelKind = 0;
    bool groupOfShapes = false, transformDirty = false, watercolourWorks = false;
};

// Carries the rule's name along with its address, so that a failure inside a loop says which rule
// it was.
struct NamedRule {
    const char* name;
    CMDUpdate rule;
};

class SelectionEffectRules : public MenuTest {
protected:
    // The tool selector is shared by the whole program; without going back to tool 1, the
    // transform tool chosen by one test would still block commands in the next.
    void TearDown() override {
        Zantiq::Orvella::Tools::g_Tool().SetNewTool(1);
        MenuTest::TearDown();
    }
    // Uses fresh parameters for each question, so nothing one rule writes into them can reach
    // another.
    static bool ask(CMDUpdate rule) {
        CMDUpdateParams p;
        return rule(p);
    }
    // A document with one writable image layer selected and a selection.
    Picture::canvas* PictureWithSelection() {
        // The document and its layer are real, but the counts and selection state come from the
        // facts set by hand below. A test that changes one side must change the other itself if
        // the rule reads both.
        Picture::canvas* doc = Document(20, 20);
        AddLayer(doc);
        rules.stats.pictures = rules.stats.selected = 1;
        rules.stats.picturesOnly = rules.stats.allWritable = rules.stats.hasPictures = true;
        rules.selection = rules.selectionKind = true; // a rectangle
        return doc;
    }
    RuleFacts rules;
    // Declared after rules, so it is constructed later and destroyed earlier than the object whose
    // address it holds.
    orvella_test::ScopedSlot<Zantiq::Orvella::Commands::MenuFacts> rulesSlot{&rules};
};

// Takes the name from the function itself. The channel entry cases compare against this text, so
// their strings must be spelled exactly like the functions.
#define RULE(f) NamedRule{#f, &f}

// The rules in this list and the two below are expected to refuse without a document and to accept
// with one writable, selected picture layer. A rule added here has to satisfy both tests.
const std::vector<NamedRule> kSelectionRules = {
    RULE(CMDSaveSelectionUpdate),  RULE(CMDFeatherUpdate),       RULE(CMDConvertSelectiontoShapeUpdate),
    RULE(CMDFloatUpdate),          RULE(CMDSelectionUpdate),     RULE(CMDLayerViaCopyCutSelectionUpdate),
    RULE(CMDStrokeSelectionUpdate), RULE(CMDSelectionOperationUpdate)};
const std::vector<NamedRule> kTransformRules = {RULE(CMDRotateScaleUpdate), RULE(CMDFreeTransformUpdate),
                                                RULE(CMDFlipUpdate)};
// These rules must also refuse when two layers are selected, and they are checked one by one
// against the channel entry kinds.
const std::vector<NamedRule> kEffectRules = {
    RULE(CMDEffectType1Update), RULE(CMDEffectType3Update),    RULE(CMDEffectType4Update),
    RULE(CMDEffectNonFPUUpdate), RULE(CMDMazeUpdate),          RULE(CMDPlaceElementsUpdate),
    RULE(CMDFillUpdate),        RULE(CMDCreateDropShadowUpdate)};

TEST_F(SelectionEffectRules, NothingIsOfferedWithoutADocument) {
    std::vector<NamedRule> all = kSelectionRules;
    for (const auto* more : {&kTransformRules, &kEffectRules}) all.insert(all.end(), more->begin(), more->end());
    // These are checked separately because a single picture layer is not enough to have all of
    // them offered, so they cannot join the shared lists.
    for (NamedRule r : {RULE(CMDAveragePointsUpdate), RULE(CMDBlendUpdate), RULE(CMDMakeCompoundUpdate),
                        RULE(CMDReleaseCompoundUpdate), RULE(CMDShapeDesignUpdate), RULE(CMDDuplicateShapeUpdate),
                        RULE(CMDTransformationUpdate), RULE(CMDMakeMosaicTessellationUpdate),
                        RULE(CMDAlignUpdate), RULE(CMDUpdatePlugin), RULE(CMDUpdatePluginBaseData)})
        all.push_back(r);
    for (const NamedRule& r : all) EXPECT_FALSE(ask(r.rule)) << r.name;
    // Without a document the marquee item offers to show the marquee.
    CMDUpdateParams p;
    // The rule refuses the command and still fills in the caption, so the caption has to be read
    // even when the result is false.
    EXPECT_FALSE(CMDToggleSelectionMarqueeUpdate(p));
    EXPECT_EQ(p.caption, L"Show Marquee");
}

TEST_F(SelectionEffectRules, TheTransformToolBlocksAllButItsOwnModes) {
    PictureWithSelection();
    // Establishes that everything is offered before the tool changes, so the refusals further down
    // can only come from the tool. Inside this loop, rules names the list and hides the fixture's
    // facts.
    for (const auto* rules : {&kSelectionRules, &kTransformRules, &kEffectRules})
        for (const NamedRule& r : *rules) EXPECT_TRUE(ask(r.rule)) << r.name << " with a picture layer";
    Zantiq::Orvella::Tools::g_Tool().SetNewTool(3);
    EXPECT_TRUE(ask(&CMDRotateScaleUpdate)) << "Move, Scale and Rotate stay offered";
    EXPECT_TRUE(ask(&CMDSelectionUpdate)) << "Invert and None do not look at the tool";
    for (NamedRule r : {RULE(CMDFreeTransformUpdate), RULE(CMDFlipUpdate), RULE(CMDFeatherUpdate),
                        RULE(CMDFloatUpdate), RULE(CMDSelectionOperationUpdate), RULE(CMDStrokeSelectionUpdate),
                        RULE(CMDEffectType1Update), RULE(CMDEffectType3Update), RULE(CMDFillUpdate)})
        EXPECT_FALSE(ask(r.rule)) << r.name << " while the transform tool is current";
    // Commit and Cancel wait for a pending transformation.
    EXPECT_FALSE(ask(&CMDTransformationUpdate));
    // The transform tool is already current at this point; the pending change is the only thing
    // that turns the refusal into an offer.
    rules.transformDirty = true;
    EXPECT_TRUE(ask(&CMDTransformationUpdate));
}

TEST_F(SelectionEffectRules, FloatAndShapeEditingFollowTheLayerKind) {
    Picture::canvas* doc = PictureWithSelection();
    struct Case {
        int16_t kind;
        bool groupOfShapes, floatOffered, shapeEditing;
    } const cases[] = {
        {Picture::kCruiserImage, false, true, false}, {Picture::kCruiserWaterColor, false, false, false},
        {Picture::kCruiserLiquidInk, false, false, false}, {Picture::kCruiserShape, false, true, true},
        {Picture::kCruiserGroup, true, true, true},    {Picture::kCruiserGroup, false, true, false},
    };
    for (const Case& c : cases) {
        // Writes the kind straight into the selected layer and leaves the counts alone, so the
        // results differ only by kind and by the group fact. A group made up of shapes allows
        // shape editing, while any other group can only be floated.
        doc->selected_cruiser->kind = c.kind;
        rules.groupOfShapes = c.groupOfShapes;
        EXPECT_EQ(ask(&CMDFloatUpdate), c.floatOffered) << "kind " << c.kind;
        EXPECT_EQ(ask(&CMDShapeDesignUpdate), c.shapeEditing) << "kind " << c.kind << " group " << c.groupOfShapes;
    }
    doc->selected_cruiser = nullptr;
    EXPECT_FALSE(ask(&CMDShapeDesignUpdate)) << "no current layer";
}

TEST_F(SelectionEffectRules, SeveralLayersAndChannelEntriesBlockTheEffects) {
    Picture::canvas* doc = PictureWithSelection();
    EXPECT_FALSE(ask(&CMDAlignUpdate)) << "one layer has nothing to align with";
    // Raises only the number of selected layers. That alone switches off all the effect rules and
    // makes aligning possible.
    rules.stats.selected = 2;
    for (const NamedRule& r : kEffectRules) EXPECT_FALSE(ask(r.rule)) << r.name << " with two layers selected";
    EXPECT_TRUE(ask(&CMDMakeMosaicTessellationUpdate));
    EXPECT_TRUE(ask(&CMDAlignUpdate));
    // Back to one layer, since two would refuse the effects whatever the channel entry kind is.
    rules.stats.selected = 1;

    // The categories only ask whether an entry is active; its kind comes
    // from the facts, so the entry itself is never read.
    alignas(16) static unsigned char activeEntry[16];
    doc->current_mask = reinterpret_cast<mask_entry*>(activeEntry);
    // Lists what is still offered for each kind; a rule missing from the list must refuse.
    // CMDEffectType3Update, for example, is offered for kinds 0 and 2 but not for 4.
    struct Case {
        int channelKind;
        std::vector<const char*> offered;
    } const cases[] = {
        {0, {"CMDEffectType1Update", "CMDEffectType3Update", "CMDEffectType4Update", "CMDEffectNonFPUUpdate",
             "CMDMazeUpdate", "CMDPlaceElementsUpdate", "CMDFillUpdate", "CMDCreateDropShadowUpdate"}},
        {2, {"CMDEffectType3Update", "CMDFillUpdate", "CMDCreateDropShadowUpdate"}},
        {4, {"CMDFillUpdate", "CMDCreateDropShadowUpdate"}},
    };
    for (const Case& c : cases) {
        rules.channelKind = c.channelKind;
        for (const NamedRule& r : kEffectRules) {
            const bool offered = std::find_if(c.offered.begin(), c.offered.end(), [&](const char* n) {
                                     // Compares the characters by way of std::string; comparing
                                     // the two pointers would depend on where the literals are
                                     // stored.
                                     return std::string(n) == r.name;
                                 }) != c.offered.end();
            EXPECT_EQ(ask(r.rule), offered) << r.name << " with channel entry kind " << c.channelKind;
        }
    }
    doc->current_mask = nullptr;
    // The drop shadow was offered for all three kinds above, so its refusal now is due to the
    // simulation. Of the two plug-in rules, only the one for base data takes notice of it.
    rules.watercolourWorks = true;
    EXPECT_FALSE(ask(&CMDCreateDropShadowUpdate)) << "while the watercolour simulation works on the document";
    EXPECT_FALSE(ask(&CMDUpdatePluginBaseData));
    EXPECT_TRUE(ask(&CMDUpdatePlugin));
}

TEST_F(SelectionEffectRules, ShapeCommandsNeedTheirCategoryExactly) {
    // Creates just the document, without PictureWithSelection, so no layer counts and no selection
    // are set in the facts.
    Document(20, 20);
    // With a document and no shapes the categories read 0: not offered.
    for (NamedRule r : {RULE(CMDAveragePointsUpdate), RULE(CMDBlendUpdate), RULE(CMDMakeCompoundUpdate),
                        RULE(CMDReleaseCompoundUpdate), RULE(CMDJoinEndpointsUpdate)})
        EXPECT_FALSE(ask(r.rule)) << r.name;
}

#undef RULE

} // namespace
