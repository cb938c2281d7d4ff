// The digital watercolour's drying commands: the question before an
// operation that needs dry paint (not asked, agreed, declined), drying with
// and without an undo step, and the refusals when there is no document or no
// wet paint.
#include "wet_fixture.h"

#include "brush/media/digital_wet.h"
#include "picture/media_neighbour.h"
#include "picture/undo.h"
#include "support/current_brush.h"
#include "support/test_support.h"
#include "wet/digital_wet_commands.h"

namespace Brush = Zantiq::Orvella::Brush;
namespace Picture = Zantiq::Orvella::Picture;

namespace Wet = Zantiq::Orvella::Wet;

namespace {

// Wet paint states are freed, as the brush media's owner frees them.
class FreeingMedia : public Picture::IMediaState {
public:
    // Drying without undo gives up the wet state through this service. Deleting it here keeps the
    // tests from leaking it.
    void delete_digital_wet(Brush::DigitalWet* wet) override { delete wet; }
};

// Each test starts with a 240 by 240 document that carries a wet state not yet dry, so the
// commands have something to act on.
class DigitalWetCommandsTest : public WetTest {
protected:
    void SetUp() override {
        WetTest::SetUp();
        mCanvas = Document(240, 240);
        mCanvas->digital_wet = new Brush::DigitalWet(mCanvas, 65, true, active_brush().bdef.pen_type);
        mCanvas->digital_wet->is_dry = false;
    }
    // A test may leave the state alive or already gone, and deleting null does nothing. The
    // pointer is cleared before the base class tears down the document, so no one can reach the
    // freed state.
    void TearDown() override {
        if (mCanvas) {
            delete mCanvas->digital_wet;
            mCanvas->digital_wet = nullptr;
        }
        WetTest::TearDown();
    }
    int Steps() { return countqueue(&mCanvas->undo_queue); }

    orvella_test::ShippedStrings mStrings;
    FreeingMedia mMedia;
    // The slot keeps the address of mMedia, so it is declared after it and is released before it.
    orvella_test::ScopedSlot<Registered<Picture::IMediaState>> mMediaSlot{&mMedia};
};

// Answer 1 agrees and 2 declines. When the question is not asked, drying goes ahead as if agreed
// and no alert appears.
TEST_F(DigitalWetCommandsTest, TheQuestionDecidesWhetherThePaintIsDried) {
    const struct {
        const char* name;
        bool ask;
        signed char answer;
        bool go_on, ask_after, asked, state_kept;
    } cases[] = {
        {"not asked", false, 1, true, false, false, false},
        {"agreed", true, 1, true, true, true, false},
        {"declined", true, 2, false, false, true, true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // Drying without undo deletes the state, so a case that follows a dried one needs a new
        // one.
        if (mCanvas->digital_wet == nullptr) mCanvas->digital_wet = new Brush::DigitalWet(mCanvas, 65, true, active_brush().bdef.pen_type);
        mCanvas->digital_wet->is_dry = false;
        mAlerts.shown.clear();
        mAlerts.answer = k.answer;
        // The dialog is given a variable of its own, so the test can see whether the flag still
        // has its value afterwards.
        bool ask = k.ask;
        const int steps = Steps();
        EXPECT_EQ(Wet::dry_digital_wet_dialog(mCanvas, ask, false), k.go_on);
        EXPECT_EQ(ask, k.ask_after);
        EXPECT_EQ(mAlerts.shown.size(), k.asked ? 1u : 0u);
        // The list is checked again because a failed count above does not stop the test, and an
        // empty list has no first element.
        if (k.asked && !mAlerts.shown.empty())
            EXPECT_EQ(mAlerts.shown[0], orvella_test::RecordingAlertPresenter::textOf("222_146_2"));
        EXPECT_EQ(mCanvas->digital_wet != nullptr, k.state_kept);
        if (k.state_kept) EXPECT_FALSE(mCanvas->digital_wet->AllDry()) << "declined paint stays wet";
        EXPECT_EQ(Steps(), steps) << "drying without undo leaves no step";
    }
}

// With undo the state object stays on the document and reports itself dry, whereas without undo it
// is removed. The undo queue grows by exactly one entry.
TEST_F(DigitalWetCommandsTest, DryingWithUndoKeepsTheStateAndLeavesOneStep) {
    bool ask = false;
    const int steps = Steps();
    EXPECT_TRUE(Wet::dry_digital_wet_dialog(mCanvas, ask, true));
    ASSERT_NE(mCanvas->digital_wet, nullptr);
    EXPECT_TRUE(mCanvas->digital_wet->AllDry());
    EXPECT_EQ(Steps(), steps + 1);
    ASSERT_NE(newest_undo_entry(mCanvas), nullptr);
    EXPECT_EQ(newest_undo_entry(mCanvas)->name_code, 65);
}

// A document without wet paint, or no document: the command says why,
// changes nothing and opens no step (it used to report success).
TEST_F(DigitalWetCommandsTest, NothingToDryIsRefusedWithAMessage) {
    delete mCanvas->digital_wet;
    mCanvas->digital_wet = nullptr;
    const int steps = Steps();
    mAlerts.shown.clear();
    EXPECT_FALSE(Wet::DryDigitalWetWithUndo());
    EXPECT_EQ(Steps(), steps);
    ASSERT_EQ(mAlerts.shown.size(), 1u);
    EXPECT_EQ(mAlerts.shown[0], orvella_test::RecordingAlertPresenter::textOf("DigitalWetNothingWet"));

    // With no main buffer the command has no document to work on, which must give a different
    // message from a document with nothing wet.
    Picture::canvas::SetCanvasMainBuffer(nullptr);
    mAlerts.shown.clear();
    EXPECT_FALSE(Wet::DryDigitalWetWithUndo());
    ASSERT_EQ(mAlerts.shown.size(), 1u);
    EXPECT_EQ(mAlerts.shown[0], orvella_test::RecordingAlertPresenter::textOf("DigitalWetNoDocument"));
    // The document is put back so that the tear-down finds it in place.
    Picture::canvas::SetCanvasMainBuffer(mCanvas);
}

} // namespace
