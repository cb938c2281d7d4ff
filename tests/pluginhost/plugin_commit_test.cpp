// Committing plug-in layers: into an image layer of their own pixels through
// the layers' commit, the question with its "don't show again" box, the
// commit of the selected layers with its script line, and Revert To
// Original, each in one undo step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "databinding/data_source.h"
#include "databinding/data_source_registry.h"
#include "layers/layers_fixture.h"
#include "layers/undo_layers.h"
#include "picture/canvas.h"
#include "picture/picture_create.h"
#include "picture/ui_neighbour.h"
#include "picture/undo.h"
#include "plugins/host/plugin_commit.h"
#include "script/session.h"
#include "script/vocabulary.h"
#include "support/alert_recorder.h"
#include "support/session_text.h"
#include "support/test_support.h"
#include "utility/queues.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace {

using namespace Zantiq::Orvella::Plugins::Host;
using Zantiq::Orvella::DataBinding::DataSourceRegistry;
using Zantiq::Orvella::DataBinding::TypedDataSource;

// Answers the commit question: what it asked, and the box ticked or not.
class Answers : public Picture::IUserInterface {
public:
    // 1 stands for OK and 0 for Cancel.
    int answer = 1;
    bool tick = false;
    std::vector<std::string> shown;
    std::wstring question;

    // Plays the user in one call: it reads the text the dialog would show, sets the box and
    // answers. Both are found by name among the data sources, so the caller must have filled them
    // in before it runs the dialog.
    int run_modal(const std::string& name) override {
        shown.push_back(name);
        auto* text = dynamic_cast<TypedDataSource<std::wstring>*>(
            DataSourceRegistry::instance()->find("Commit-Instruction", false));
        auto* box = dynamic_cast<TypedDataSource<bool>*>(DataSourceRegistry::instance()->find("Dont-Show-Bool", false));
        // A source that is missing or of another type gives null. The result -1 is neither OK nor
        // Cancel, and `question` then keeps its older text.
        if (text == nullptr || box == nullptr) return -1;
        question = text->getValue();
        // Set before returning and also when the answer is Cancel, so a test can check that a tick
        // is forgotten when the question is cancelled.
        box->setValue(tick, nullptr);
        return answer;
    }
};

// Adds to the layer fixture what a commit needs around it: undo kinds so its steps can be undone,
// script tables so its line can be recorded and read, and an interface that answers the question.
class PluginCommitTest : public LayersTest {
protected:
    void SetUp() override {
        LayersTest::SetUp();
        register_layer_undo_kinds(Picture::undo_kinds(), Picture::undo_record_kinds());
        reset_session_channels();
        ASSERT_TRUE(initialize_scripts());
        register_plugin_commit();
        // The skip flag outlives a test, so it is cleared here and again at the end.
        set_commit_question_skipped(false);
        before = Registered<Picture::IUserInterface>::set(&answers);
    }
    // The interface goes back first, as it points to a member of this fixture; the base fixture is
    // taken down last, as it was set up first.
    void TearDown() override {
        Registered<Picture::IUserInterface>::set(before);
        set_commit_question_skipped(false);
        kill_all_sessions();
        terminate_script_tables();
        LayersTest::TearDown();
    }
    // A selected, current 8 x 10 plug-in layer at (2, 3) of pixel value
    // `fill`, built on a base picture of 0xFF0000FF (without one: none).
    Picture::cruiser_plugin* Plugin(Picture::canvas* c, unsigned fill, bool with_base = true) {
        auto* p = new Picture::cruiser_plugin;
        EXPECT_NE(make_picture_scrap(p, 8, 10, fill, false), nullptr);
        p->kind = Picture::kCruiserPlugin;
        p->opacity = 0xFFFF;
        // The order is top, left, bottom, right: from 2 to 10 is the height of 8, and from 3 to 13
        // the width of 10. `h` and `v` repeat left and top and must agree with them.
        p->bounds = Rect{2, 3, 10, 13};
        p->h = 3;
        p->v = 2;
        p->plugin_flags = 0x01;
        p->name.FromUTF8("Glow 1");
        if (with_base) {
            Picture::layer* base = Picture::make_picture_scrap(8, 10, 0xFF0000FFu, false);
            base->kind = Picture::kCruiserImage;
            // The base has the same size but lies at the origin, so a revert that forgot to move
            // it to the layer's place would show in the bounds.
            base->bounds = Rect{0, 0, 8, 10};
            p->plugin_object = base;
        }
        append_cruiser(&c->children, p);
        // Selected and also made the canvas's current layer, because some commands work from the
        // selection and others from the current layer.
        p->selected = true;
        model->set_floating_picture(c, p, false, false);
        return p;
    }
    static std::vector<Picture::cruiser*> Order(Picture::cruiser_group* c) {
        std::vector<Picture::cruiser*> out;
        // The children form a ring closed by the group's own link, so the walk ends on returning
        // to it; an empty group gives an empty list. The bottom layer comes first.
        for (Utility::queue* q = c->children.next; q != &c->children; q = q->next)
            out.push_back(Picture::cruiser::FromLink(q));
        return out;
    }

    Answers answers;
    Picture::IUserInterface* before = nullptr;
};

TEST_F(PluginCommitTest, APluginLayerCommitsToAnImageLayerOfItsPixelsInOneUndoStep) {
    Picture::canvas* c = Document(20, 20);
    Picture::layer* below = Layer(c);
    Picture::cruiser_plugin* p = Plugin(c, 0xFF336699u);
    orvella_test::RecordingChannel recorded;
    ASSERT_TRUE(commit_to_floater(p, false));
    const std::vector<Picture::cruiser*> after = Order(c);
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0], below);
    auto* image = dynamic_cast<Picture::layer*>(after[1]);
    ASSERT_NE(image, nullptr);
    // A plug-in layer is itself a kind of layer and would pass the cast above, so this second cast
    // is what shows that the object was really replaced.
    EXPECT_EQ(dynamic_cast<Picture::cruiser_plugin*>(image), nullptr) << "a plain layer, not the plug-in layer";
    EXPECT_EQ(image->kind, Picture::kCruiserImage);
    EXPECT_EQ(PixelAt(image, 5, 4), 0xFF336699u);
    EXPECT_EQ(image->bounds.top, 2);
    EXPECT_EQ(image->bounds.left, 3);
    EXPECT_STREQ(image->name.GetUTF8(), "Glow 1");
    EXPECT_EQ(c->selected_cruiser, image);
    EXPECT_EQ(recorded.text(), "commit_to_floater\n");
    Picture::undo(false);
    // One undo is enough, and it brings back the same object, not a copy: the pointers are
    // compared. Undo therefore has to keep the replaced layer alive.
    EXPECT_EQ(Order(c), (std::vector<Picture::cruiser*>{below, p}));
}

TEST_F(PluginCommitTest, RevertGivesBackTheBasePictureAtTheLayersPlace) {
    Picture::canvas* c = Document(20, 20);
    Picture::cruiser_plugin* p = Plugin(c, 0xFF336699u);
    {
        // Lives in its own block, so the recording is over before the undo and before the second
        // recorder further down.
        orvella_test::RecordingChannel recorded;
        pf_revert_to_original();
        ASSERT_EQ(Order(c).size(), 1u);
        auto* image = dynamic_cast<Picture::layer*>(Order(c)[0]);
        ASSERT_NE(image, nullptr);
        EXPECT_NE(image, p);
        EXPECT_EQ(image->kind, Picture::kCruiserImage);
        EXPECT_EQ(PixelAt(image, 5, 4), 0xFF0000FFu) << "the base picture's pixels";
        // Top 2 and right 13 are the plug-in layer's bounds; the base picture's own were 0 and 10.
        EXPECT_EQ(image->bounds.top, 2);
        EXPECT_EQ(image->bounds.right, 13);
        EXPECT_EQ(c->selected_cruiser, image);
        EXPECT_EQ(recorded.text(), "revert_to_original\n");
    }
    Picture::undo(false);
    EXPECT_EQ(Order(c), (std::vector<Picture::cruiser*>{p}));

    // Nothing to revert: no base picture, or an ordinary layer.
    Picture::canvas* d = Document(20, 20);
    // The last argument leaves out the base picture, so the layer is of the right kind but has
    // nothing to go back to.
    Picture::cruiser_plugin* bare = Plugin(d, 0xFF112233u, false);
    orvella_test::RecordingChannel recorded;
    pf_revert_to_original();
    Picture::layer* plain = Layer(d);
    model->set_floating_picture(d, plain, false, false);
    pf_revert_to_original();
    EXPECT_EQ(Order(d), (std::vector<Picture::cruiser*>{bare, plain}));
    // Covers both refused calls: a revert that changes nothing leaves no line in the script
    // either.
    EXPECT_EQ(recorded.text(), "");
}

// The question names the layer's kind; OK commits (the box remembered),
// Cancel does not; once the box is ticked nothing is asked.
TEST_F(PluginCommitTest, TheQuestionCommitsOnOkAndIsSkippedOnceTicked) {
    struct Case {
        // The rows run in order and share the skip flag. Cancel with a tick remembers nothing, OK
        // without a tick asks again next time, and OK with a tick sets the flag, so the fourth row
        // commits without a question although its own tick is false.
        int answer;
        bool tick;
        bool committed;
        size_t asked;
    } cases[] = {{0, true, false, 1}, {1, false, true, 1}, {1, true, true, 1}, {1, false, true, 0}};
    for (const Case& k : cases) {
        Picture::canvas* c = Document(20, 20);
        Picture::cruiser_plugin* p = Plugin(c, 0xFF445566u);
        answers.answer = k.answer;
        answers.tick = k.tick;
        answers.shown.clear();
        // Read before the call, because the dialog may change it and the check at the end needs
        // the earlier value.
        const bool skipped = commit_question_skipped();
        // Null names no layer. The layer made for this row is both selected and current, so it is
        // the one that is committed.
        EXPECT_EQ(commit_to_floater_dialog(nullptr), k.committed);
        EXPECT_EQ(answers.shown.size(), k.asked);
        EXPECT_EQ(Order(c)[0] != p, k.committed);
        if (k.asked > 0) {
            EXPECT_EQ(answers.shown[0], "Commit");
            EXPECT_NE(answers.question.find(L"plug-in layer"), std::wstring::npos);
            // No "{-}" may be left in the text shown; the layer's kind has to stand in the
            // finished question.
            EXPECT_EQ(answers.question.find(L"{-}"), std::wstring::npos);
        }
        // On OK the flag becomes the tick or what it was before, so an unticked box cannot clear
        // it; on Cancel it stays as it was.
        EXPECT_EQ(commit_question_skipped(), k.answer == 1 ? k.tick || skipped : skipped);
    }
    // No dialog to ask with: nothing is committed.
    set_commit_question_skipped(false);
    Registered<Picture::IUserInterface>::set(nullptr);
    Picture::canvas* c = Document(20, 20);
    Picture::cruiser_plugin* p = Plugin(c, 0xFF445566u);
    // The flag was cleared above, so a question is due; with nobody to put it to, the answer
    // counts as no.
    EXPECT_FALSE(commit_to_floater_dialog(p));
    EXPECT_EQ(Order(c)[0], p);
}

// The selection commits bottom up: a plug-in layer becomes an image layer,
// ordinary image layers stay, a shape with nothing to draw is told once.
TEST_F(PluginCommitTest, TheSelectionCommitsAndTheLineIsRecordedEvenWhenNothingChanges) {
    orvella_test::RecordingAlertPresenter alerts;
    // Puts the presenter in place for the length of this test and gives the slot back when it goes
    // out of scope.
    orvella_test::ScopedSlot<Zantiq::Orvella::Resources::AlertPresenterSlot> presenter(&alerts);
    Picture::canvas* c = Document(20, 20);
    Picture::layer* plain = Layer(c);
    plain->selected = true;
    Picture::shape* empty = Shape(c);
    empty->selected = true;
    Picture::cruiser_plugin* p = Plugin(c, 0xFF445566u);
    {
        orvella_test::RecordingChannel recorded;
        // One layer that can be committed makes the whole call true, even though the shape was
        // passed over with an alert.
        EXPECT_TRUE(commit_to_floater(nullptr, false));
        EXPECT_EQ(recorded.text(), "commit_to_floater\n");
    }
    EXPECT_EQ(alerts.shown.size(), 1u);
    std::vector<Picture::cruiser*> after = Order(c);
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[0], plain);
    EXPECT_EQ(after[1], empty);
    EXPECT_NE(after[2], p);
    EXPECT_EQ(after[2]->kind, Picture::kCruiserImage);

    empty->selected = false;
    orvella_test::RecordingChannel recorded;
    // Nothing is converted, so the result is false, yet the line is still recorded: the line
    // stands for the command and not for its effect.
    EXPECT_FALSE(commit_to_floater(nullptr, false)) << "only ordinary image layers are selected";
    EXPECT_EQ(recorded.text(), "commit_to_floater\n");
    EXPECT_EQ(Order(c), after);
}

// A played "commit_to_floater" commits the selected layers wherever they lie
// in open groups, nested or not, each in its place; an unselected member, a
// member of a closed group and the groups themselves stay.
TEST_F(PluginCommitTest, APlayedCommitCommitsTheSelectedLayersInsideOpenGroups) {
    Picture::canvas* c = Document(20, 20);
    // `Plugin` puts its layer straight into the canvas, so the layer has to be unlinked before it
    // joins the group; one link cannot be in two queues. The selection is set last because
    // `Plugin` selects what it makes.
    const auto into = [&](Picture::cruiser_group* group, unsigned fill, bool selected) {
        Picture::cruiser_plugin* p = Plugin(c, fill);
        Utility::remqueue(&p->link);
        append_cruiser(&group->children, p);
        p->selected = selected;
        return p;
    };
    Picture::cruiser_group* outer = Group(c, true);
    Picture::cruiser_plugin* inOuter = into(outer, 0xFF110000u, true);
    Picture::cruiser_group* nested = Group(outer, true);
    Picture::cruiser_plugin* inNested = into(nested, 0xFF220000u, true);
    Picture::cruiser_plugin* unselected = into(nested, 0xFF330000u, false);
    Picture::cruiser_group* closed = Group(c, false);
    // Selected like the others, so that its staying can be due to nothing but the closed group
    // around it.
    Picture::cruiser_plugin* inClosed = into(closed, 0xFF440000u, true);
    Picture::cruiser_plugin* top = Plugin(c, 0xFF550000u);

    bool read = false;
    std::vector<unsigned char> line = orvella_test::session_from_text("commit_to_floater\n", &read);
    ASSERT_TRUE(read);
    session_channel* channel = session_init(1, line.data(), line.size());
    token_header header{};
    // The header has to be read off the channel first: the procedure is handed it separately and
    // carries on from the position after it.
    ASSERT_EQ(session_get_header(channel, &header), 0);
    EXPECT_TRUE(proc_commit_to_floater(kRequestReplay, channel, &header, nullptr, false));
    session_dispose(channel);

    // Each committed layer is an image layer of its pixels where the plug-in layer was.
    const auto committed = [&](Picture::cruiser* item, unsigned fill) {
        // The lambda returns nothing, which the fatal check needs: on failure it leaves the
        // lambda, and the pixels of a null image are not read.
        auto* image = dynamic_cast<Picture::layer*>(item);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(dynamic_cast<Picture::cruiser_plugin*>(image), nullptr);
        EXPECT_EQ(image->kind, Picture::kCruiserImage);
        EXPECT_EQ(PixelAt(image, 5, 4), fill);
    };
    const std::vector<Picture::cruiser*> topLevel = Order(c);
    ASSERT_EQ(topLevel.size(), 3u);
    EXPECT_EQ(topLevel[0], outer);
    EXPECT_EQ(topLevel[1], closed);
    committed(topLevel[2], 0xFF550000u);
    EXPECT_NE(topLevel[2], top);
    const std::vector<Picture::cruiser*> outerMembers = Order(outer);
    ASSERT_EQ(outerMembers.size(), 2u);
    // The new layer takes the old one's index, ahead of the nested group, so the order inside the
    // group is unchanged.
    EXPECT_NE(outerMembers[0], inOuter);
    committed(outerMembers[0], 0xFF110000u);
    EXPECT_EQ(outerMembers[1], nested);
    const std::vector<Picture::cruiser*> nestedMembers = Order(nested);
    ASSERT_EQ(nestedMembers.size(), 2u);
    EXPECT_NE(nestedMembers[0], inNested);
    committed(nestedMembers[0], 0xFF220000u);
    EXPECT_EQ(nestedMembers[1], unselected);
    // Compared by pointer: the member is still the same object.
    EXPECT_EQ(Order(closed), std::vector<Picture::cruiser*>{inClosed});
}

// A selected text layer without text gives way to an empty image layer, and
// the commit stops there: the plug-in layer above stays
// and nothing is recorded. Undo gives the text layer back.
TEST_F(PluginCommitTest, AnEmptyTextLayerIsReplacedAndTheCommitStopsThere) {
    Picture::canvas* c = Document(20, 20);
    // Built by hand and given no text, which is the state that sends the commit down this path.
    auto* text = new Picture::text_cruiser;
    text->kind = Picture::kCruiserText;
    text->selected = true;
    append_cruiser(&c->children, text);
    Picture::cruiser_plugin* p = Plugin(c, 0xFF445566u);
    orvella_test::RecordingChannel recorded;
    // True, because the text layer was replaced, even though the plug-in layer above it was not
    // reached.
    EXPECT_TRUE(commit_to_floater(nullptr, false));
    std::vector<Picture::cruiser*> after = Order(c);
    ASSERT_EQ(after.size(), 2u);
    EXPECT_NE(after[0], text);
    EXPECT_EQ(after[0]->kind, Picture::kCruiserImage);
    EXPECT_EQ(after[1], p);
    // Unlike a commit that runs through the whole selection, this one ends before the line is
    // recorded.
    EXPECT_EQ(recorded.text(), "");
    Picture::undo(false);
    EXPECT_EQ(Order(c), (std::vector<Picture::cruiser*>{text, p}));
}

TEST_F(PluginCommitTest, TheScriptLinesReadAloneOnTheirLine) {
    struct Case {
        // Each command takes no arguments, so the word after `revert_to_original` makes the line
        // unreadable.
        const char* line;
        bool read;
    } cases[] = {{"commit_to_floater\n", true},
                 {"revert_to_original\n", true},
                 {"revert_to_original now\n", false}};
    for (const Case& k : cases) {
        bool ok = false;
        (void)orvella_test::session_from_text(k.line, &ok);
        EXPECT_EQ(ok, k.read) << k.line;
    }
}

} // namespace
