// Duplicating the selected layers in one undo step that undoes and redoes to
// the same picture, the floating_duplicate_selection token, and saving a
// layer to the image portfolio.
#include "layer_script_fixture.h"

#include "layerops/duplicate_operations.h"
#include "picture/undo.h"
#include "support/test_support.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace layerops_test {
namespace {

// Adds one builder to the token fixture, so the duplicate test can set up the same tinted layer in
// two documents and compare their pictures.
class DuplicateTest : public LayerTokens {
protected:
    // A half-transparent layer, current and selected.
    Picture::layer* Tinted(Picture::canvas* c) {
        Picture::layer* l = Layer(c);
        // The top byte counts transparency, not cover: 0xFF is clear, 0x00 is solid, so 0x80 lets
        // about half of what lies below show through.
        FillRect(l, Rect{1, 1, 6, 6}, 0x80FF0000u);
        model->set_floating_picture(c, l, true, true);
        Item(l);
        return l;
    }
};

TEST_F(DuplicateTest, TheCopyStandsAboveItsLayerAndTakesItsSelection) {
    Picture::canvas* c = Shown(8, 8);
    Picture::layer* below = Layer(c);
    Picture::layer* l = Tinted(c);
    Layer(c); // on top
    Name(l, "Tint");
    const std::vector<unsigned int> before = Composite(c);
    std::string recorded;
    {
        // The channel lives in this block alone, so the text copied out holds the line of the
        // duplicate command and nothing from the undo, redo or replay further down.
        orvella_test::RecordingChannel channel;
        ASSERT_TRUE(Ops::duplicate_selected_floater());
        recorded = channel.text();
    }
    EXPECT_EQ(recorded, "floating_duplicate_selection\n");
    ASSERT_EQ(Names(c).size(), 4u);
    // The child queue runs from bottom to top, so next is the neighbour directly above. The copy
    // has to slip in between the tinted layer and the one already on top of it.
    Picture::cruiser* copy = Picture::cruiser::FromLink(l->link.next);
    EXPECT_EQ(std::string(copy->name.GetUTF8()), "Tint");
    EXPECT_EQ(c->selected_cruiser, copy);
    EXPECT_TRUE(copy->selected);
    EXPECT_FALSE(l->selected);
    EXPECT_FALSE(below->selected);
    const std::vector<unsigned int> after = Composite(c);
    // The copy has to show in the picture, or the undo and redo checks would compare equal
    // pictures. One tint lets about half of the paper through, two let about a quarter through.
    EXPECT_NE(after, before) << "two half-transparent layers cover more";
    Picture::undo(false);
    EXPECT_EQ(Names(c).size(), 3u);
    EXPECT_EQ(Composite(c), before);
    Picture::redo();
    EXPECT_EQ(Names(c).size(), 4u);
    EXPECT_EQ(Composite(c), after);

    // The token replays into a second document of the same layers.
    Picture::canvas* second = Shown(8, 8);
    // The token names no layer and acts on the selection, so the stack is rebuilt in the same
    // order with the tinted layer selected in the middle.
    Layer(second);
    Tinted(second);
    Layer(second);
    std::string again;
    ASSERT_TRUE(Play(recorded, &again));
    EXPECT_EQ(again, recorded);
    EXPECT_EQ(Composite(second), after);
}

TEST_F(DuplicateTest, NothingSelectedMakesNoCopyOpensNoStepAndRecordsNothing) {
    Picture::canvas* c = Shown(8, 8);
    Layer(c);
    // Counting the undo entries first lets the test see a step that was opened and left behind,
    // even when the layers look unchanged.
    const int entries = countqueue(&c->undo_queue);
    orvella_test::RecordingChannel channel;
    EXPECT_FALSE(Ops::duplicate_selected_floater());
    EXPECT_EQ(channel.text(), "");
    EXPECT_EQ(countqueue(&c->undo_queue), entries);
    // A shape cannot be copied without the shapes area: the step is taken
    // back and nothing changes.
    Picture::shape* s = Shape(c);
    model->set_floating_picture(c, s, true, true);
    EXPECT_FALSE(Ops::duplicate_selected_floater());
    // The two are the plain layer and the shape itself; a copy would make three.
    EXPECT_EQ(Names(c).size(), 2u);
    EXPECT_EQ(channel.text(), "");
}

// A portfolio whose answers the test gives.
struct TestPortfolio : Ops::IImagePortfolio {
    // Hands out the scripted answers one at a time and uses them up. An empty list stands for a
    // cancelled dialog and leaves the name untouched.
    bool AskName(const std::string& proposed, std::string* name) override {
        this->proposed = proposed;
        if (answers.empty()) return false;
        *name = answers.front();
        answers.erase(answers.begin());
        return true;
    }
    void WarnNameTooLong() override { ++warnings; }
    bool Contains(const std::string& name) override { return name == existing; }
    bool ConfirmReplace(const std::string&) override { return replace; }
    // The name is noted before the result is decided, so a refused store still appears in the
    // list.
    bool Store(const std::string& name, Picture::cruiser* item) override {
        stored.emplace_back(name);
        return item != nullptr && storable;
    }
    std::vector<std::string> answers, stored;
    std::string proposed, existing = "Old";
    int warnings = 0;
    bool replace = false, storable = true;
};

TEST_F(DuplicateTest, ALayerSavedToThePortfolioLeavesTheDocumentWithUndo) {
    TestPortfolio portfolio;
    // The portfolio is declared first and so outlives the slot object that holds its address.
    orvella_test::ScopedSlot<Ops::ImagePortfolio> installed(&portfolio);
    Picture::canvas* c = Shown(8, 8);
    Picture::layer* l = Tinted(c);
    Name(l, "Tint");
    struct Case {
        std::vector<std::string> answers;
        bool replace, storable;
        int result;
        std::vector<std::string> stored;
        int warnings;
        bool stays;
    };
    // The rows share one layer and run in order, so the row that removes it must stay last. In the
    // third row the empty name is asked for again, the 32-character name brings the one warning,
    // and "New" reaches Store, which refuses it, so the layer stays. The result is 0 just for the
    // declined replacement; a cancel and a failed store both give 1.
    const Case cases[] = {
        {{}, false, true, 1, {}, 0, true},                                          // cancelled
        {{"Old"}, false, true, 0, {}, 0, true},                                     // not replaced
        {{"", std::string(32, 'x'), "New"}, false, false, 1, {"New"}, 1, true},     // asked again; not stored
        {{"Old"}, true, true, 1, {"Old"}, 0, false},                                // replaced and removed
    };
    for (const Case& k : cases) {
        portfolio.answers = k.answers;
        portfolio.replace = k.replace;
        portfolio.storable = k.storable;
        portfolio.stored.clear();
        portfolio.warnings = 0;
        EXPECT_EQ(Ops::save_cruiser_to_portfolio(c, l), k.result);
        EXPECT_EQ(portfolio.stored, k.stored);
        EXPECT_EQ(portfolio.warnings, k.warnings);
        EXPECT_EQ(Names(c).size(), k.stays ? 1u : 0u);
    }
    // The name offered in the dialog is the layer's own.
    EXPECT_EQ(portfolio.proposed, "Tint");
    Picture::undo(false);
    EXPECT_EQ(Names(c).size(), 1u) << "the deletion undoes";
}

} // namespace
} // namespace layerops_test
