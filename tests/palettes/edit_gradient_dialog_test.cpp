// The Edit Gradient dialog with a framework dialog of the test's own: what
// it makes of the edited gradient when it opens (the two-colour form, older
// evenly spaced colours, control points), the editor map, the bar's
// messages (adding, selecting, dragging, nudging, Home, End, Tab, deleting,
// indices the bar should not send), the location field, the linear switch,
// the spread slider and the blend radio, and OK and Cancel.
#include "palettes/edit_gradient_dialog.h"

#include "content/content_library.h"
#include "content/types/current_gradient.h"
#include "content/types/gradient_item.h"
#include "content/types/gradient_points.h"
#include "content/types/gradient_ramp.h"
#include "palettes/gradient_point_table.h"
#include "platform/services/user_experience_facets.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace edit_gradient_dialog_test {
namespace {

using namespace Zantiq::Orvella;
namespace C = Zantiq::Orvella::Content;
namespace DB = Zantiq::Orvella::DataBinding;
using orvella_test::ScopedSlot;

// The two colours differ in every test that tells the ends apart. The editor map writes colours in
// decimal, so there the main colour reads 255 and the background 16777215.
constexpr uint32_t kMain = 0x0000FF, kBackground = 0xFFFFFF;

class ShownDialog final : public Framework::IDialog {
public:
    // Every answer is the one that lets opening go on: openSemiModal reports success without
    // showing anything. release() deletes the object, which matches the plain new in
    // Host::loadDialog, so a ShownDialog must live on the heap and must not be used after its
    // release.
    int run() override { return 0; }
    void release() override { delete this; }
    bool openSemiModal(DB::IEventResponder*, DB::IEventResponder*) override { return true; }
    bool isReady() override { return true; }
};

class Host final : public Effects::ISemiModalHost {
public:
    // Only the Edit Gradient layout yields a dialog. Asking for another name gives null, so a test
    // that opens the dialog also checks which layout it asked for.
    Framework::IDialog* loadDialog(const std::wstring& name) override {
        return name == Zantiq::Orvella::Palettes::kEditGradientLayout ? new ShownDialog : nullptr;
    }
};

// These are what the two-colour form is built from: the background colour becomes the point at 0
// and the main colour the point at 0x10000.
struct Colours : C::IRampColours {
    uint32_t main_colour() override { return kMain; }
    uint32_t background_colour() override { return kBackground; }
};

// The edited gradient, the point table and the open dialog are shared by the whole program, so the
// fixture resets them around each test. GoogleTest runs TearDown before it destroys the fixture's
// members, so the host and the colours are still registered while a dialog left open is being
// cancelled.
class EditGradient : public ::testing::Test {
protected:
    void SetUp() override {
        Palettes::GradientPointTable::instance().discard();
        C::Gradient& edit = C::GetEditItem();
        edit.Revision = C::kGradientSampled;
        edit.GradOrder = 0;
        // With no colours at all the gradient opens as the two-colour form, which is the start of
        // each test that does not store a gradient of its own.
        edit.SetColourSamples({});
    }
    void TearDown() override {
        // A dialog left open by a test, also by one that stopped at a failed assertion, would make
        // the next test's Open() fail, as only one can be open. Cancelling restores the point
        // table, so the discard has to follow it and not come before.
        if (Zantiq::Orvella::Effects::SemiModalDialog::current() != nullptr) Zantiq::Orvella::Effects::SemiModalDialog::current()->onCancel();
        Palettes::GradientPointTable::instance().discard();
    }
    Zantiq::Orvella::Palettes::EditGradientDialog& Open() {
        // ASSERT macros return without a value and so cannot be used in a function that returns
        // one; hence the EXPECTs here. The tests leave the returned reference alone once OK or
        // Cancel has ended the dialog.
        EXPECT_TRUE(Zantiq::Orvella::Palettes::showEditGradientDialog());
        auto* dialog = dynamic_cast<Palettes::EditGradientDialog*>(Zantiq::Orvella::Effects::SemiModalDialog::current());
        EXPECT_NE(dialog, nullptr);
        return *dialog;
    }
    // Row() is the live table the dialog edits, by reference, while Stored() decodes the control
    // points held by the gradient itself. Comparing the two shows whether an edit was only made in
    // the table or also committed.
    static const C::GradientPointRow& Row() { return *Palettes::GradientPointTable::instance().row(); }
    static C::GradientPointRow Stored() {
        C::GradientPointRow row;
        EXPECT_TRUE(C::GetEditItem().ControlPoints(row));
        return row;
    }
    static void Send(Zantiq::Orvella::Palettes::EditGradientDialog& d, const std::string& text) {
        // The empty text in between makes each message a change of value, even when the same one
        // is sent twice running, as with the two right arrows or the two tabs below.
        d.message.setValue(std::string(), nullptr);
        d.message.setValue(text, nullptr);
    }
    // Locations come in row order, not sorted here, so a comparison also checks that the table
    // keeps its points in order. They are fractions with 0x10000 as the whole length.
    static std::vector<int32_t> Locations() {
        std::vector<int32_t> at;
        for (int i = 0; i < Row().count; ++i) at.push_back(Row().points[size_t(i)].location);
        return at;
    }

    // The ramp, the host and the colours are each declared before the slot that points at them.
    // Members are destroyed in reverse order, so each slot lets go before its object is gone.
    C::GradientRampState ramp;
    orvella_test::ScopedLoan<C::ContentPart<C::GradientRampState>> rampSlot{C::ContentOfProgram().gradientRamp, &ramp};
    Host host;
    ScopedSlot<Effects::SemiModalHost> hostSlot{&host};
    Colours colours;
    ScopedSlot<Registered<C::IRampColours>> coloursSlot{&colours};
};

TEST_F(EditGradient, TheTwoColourGradientOpensAsTwoStraightPointsAndItsMap) {
    Palettes::EditGradientDialog& d = Open();
    ASSERT_EQ(Row().count, 2);
    EXPECT_EQ(Row().points[0].colour, kBackground);
    EXPECT_EQ(Row().points[1].colour, kMain);
    EXPECT_EQ(Row().points[1].location, 0x10000);
    EXPECT_EQ(Row().segments[0].flags, C::kGradientSegmentLinear);
    EXPECT_EQ(Row().segments[0].blend, C::kGradientBlendRgb);
    // Both controls follow from the straight segment: the linear switch is on, and the spread
    // slider is off because a slope has no use between straight segments.
    EXPECT_TRUE(d.linear.getValue());
    EXPECT_FALSE(d.spreadEnabled.getValue());
    EXPECT_EQ(d.area.getValue(), Palettes::kEditGradientClickLabel);
    // Committed at once: the gradient is now of control points.
    EXPECT_EQ(C::GetEditItem().Revision, C::kGradientControlPoints);
    const std::string& map = d.map.getValue();
    // Finding the tail at size minus its own length means that the map ends with it. The tail
    // holds the pixels of the two points, 0 and 359, then their colours in decimal, then -1 twice,
    // as neither a point nor a segment is selected.
    EXPECT_EQ(map.rfind("|0;359;|16777215;255;|-1;|-1;"), map.size() - std::string("|0;359;|16777215;255;|-1;|-1;").size());
    EXPECT_EQ(map.substr(0, 9), "16777215;");
}

TEST_F(EditGradient, OlderEvenlySpacedColoursBecomePointsAndCancelKeepsThatForm) {
    C::GetEditItem().SetColourSamples({0x110000, 0x002200, 0x000033, 0x444444});
    Palettes::EditGradientDialog& d = Open();
    ASSERT_EQ(Row().count, 4);
    // Four colours lie a third apart: 65536 / 3 is 21845.33 and gives 21845, while twice that is
    // 43690.67 and gives 43691. Cutting off instead of rounding would give 43690.
    EXPECT_EQ(Locations(), (std::vector<int32_t>{0, 21845, 43691, 65536})); // rounded ratios
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Row().segments[size_t(i)].flags, C::kGradientSegmentLinear);
        EXPECT_EQ(Row().segments[size_t(i)].blend, C::kGradientBlendRgb);
    }
    // An add message carries the pixel and a colour flag. The added point gives Cancel something
    // to undo.
    Send(d, "mouse-event|add-slider|100;0");
    ASSERT_EQ(Row().count, 5);
    d.onCancel();
    EXPECT_EQ(Zantiq::Orvella::Effects::SemiModalDialog::current(), nullptr);
    // The revision-3 form committed at opening is back, and so are the table and ramp.
    EXPECT_EQ(C::GetEditItem().Revision, C::kGradientControlPoints);
    EXPECT_EQ(Stored().count, 4);
    EXPECT_EQ(Row().count, 4);
    ASSERT_NE(C::sample_ramp(), nullptr);
    // Ramp entry k holds the sample at 16 * k, so entry 4096 is the one at 0x10000 and must show
    // the last of the four colours.
    EXPECT_EQ(C::sample_ramp()[4096], 0x444444u);
}

TEST_F(EditGradient, TheBarAddsPointsOnlyWhereItCanAndInTheColourAsked) {
    Palettes::EditGradientDialog& d = Open();
    // Pixels 0 and 359 already belong to the end points. The other messages have an unknown
    // action, a key that does nothing here, no kind at all, or no pixel and flag; none of them may
    // change the row.
    for (const char* refused : {"mouse-event|add-slider|0;0", "mouse-event|add-slider|359;0", "mouse-event|bogus|5;0",
                                "keyboard-event|escape-button", "no-kind", "mouse-event|add-slider"})
        Send(d, refused);
    EXPECT_EQ(Row().count, 2);
    // Without F the new point takes the colour the bar shows there.
    const uint32_t shown = Palettes::GradientPointTable::instance().orderlessSample(Palettes::EditGradientFractionOf(180));
    // If the bar showed the background colour at pixel 180, the check below could not tell a
    // sampled colour from a copy of the first point's.
    ASSERT_NE(shown, kBackground);
    Send(d, "mouse-event|add-slider|180;0");
    ASSERT_EQ(Row().count, 3);
    EXPECT_EQ(Row().points[1].location, Palettes::EditGradientFractionOf(180));
    EXPECT_EQ(Row().points[1].colour, shown);
    EXPECT_EQ(d.pointSelected(), 1);
    EXPECT_EQ(d.area.getValue(), Palettes::kEditGradientControlPoint);
    // Flag 1 asks for the main colour. Pixel 90 lies before 180, so the new point takes index 1
    // and the earlier one moves to index 2 with its colour unchanged.
    Send(d, "mouse-event|add-slider|90;1");
    ASSERT_EQ(Row().count, 4);
    EXPECT_EQ(Row().points[1].colour, kMain);
    EXPECT_EQ(Row().points[2].colour, shown);
    // Up to 24 points.
    for (int x = 1; Row().count < 24; ++x) Send(d, "mouse-event|add-slider|" + std::to_string(200 + x) + ";0");
    // The loop added pixels 201 to 220 to the four points already there. Pixel 20 is still free,
    // so only the limit of 24 can refuse it.
    Send(d, "mouse-event|add-slider|20;0");
    EXPECT_EQ(Row().count, 24);
    EXPECT_EQ(Stored().count, 24);
}

TEST_F(EditGradient, ANewPointInACurvedSegmentGivesACurvedSegmentOfTheSameBlend) {
    Palettes::EditGradientDialog& d = Open();
    d.linear.setValue(false, nullptr);
    EXPECT_EQ(Row().segments[0].flags & C::kGradientSegmentLinear, 0);
    // Indicator 0 stands for the segment between points 0 and 1. Selecting it turns the area label
    // to the blend method, and the blend radio then acts on that segment.
    Send(d, "mouse-event|select-indicator|0");
    EXPECT_EQ(d.interpSelected(), 0);
    EXPECT_EQ(d.area.getValue(), Palettes::kEditGradientBlendMethod);
    d.blendRadio.setValue(L"3", nullptr);
    EXPECT_EQ(Row().segments[0].blend, C::kGradientBlendHueDown);
    d.blendRadio.setValue(L"7", nullptr); // no such blend: refused
    EXPECT_EQ(Row().segments[0].blend, C::kGradientBlendHueDown);
    // The new point splits the only segment in two, and both halves take over its curve and blend.
    // The selection passes from the segment to the point, so interpSelected() falls back to -1.
    Send(d, "mouse-event|add-slider|120;0");
    ASSERT_EQ(Row().count, 3);
    EXPECT_EQ(d.interpSelected(), -1);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(Row().segments[size_t(i)].flags, 0) << i;
        EXPECT_EQ(Row().segments[size_t(i)].blend, C::kGradientBlendHueDown) << i;
    }
}

TEST_F(EditGradient, DraggingReordersKeepsTheSelectionAndNeverPassesTheEnds) {
    Palettes::EditGradientDialog& d = Open();
    Send(d, "mouse-event|add-slider|100;0");
    Send(d, "mouse-event|add-slider|200;0");
    ASSERT_EQ(d.pointSelected(), 2);
    // The point at 200 dragged to 50 passes the one at 100 and stays selected.
    Send(d, "mouse-event|move-slider|2;50");
    // A move message carries the index and the new pixel. Point 2 lands before the one at 100, so
    // the row is put in order again and the selection follows the point to index 1, not the index
    // it had.
    EXPECT_EQ(Locations(), (std::vector<int32_t>{0, Palettes::EditGradientFractionOf(50), Palettes::EditGradientFractionOf(100), 0x10000}));
    EXPECT_EQ(d.pointSelected(), 1);
    // The field shows a share of the bar's 359 steps, so pixel 50 reads about 0.139.
    EXPECT_FLOAT_EQ(d.location.getValue(), 50.0f / 359.0f);
    // To pixel 359: just before the last point, at the same place.
    Send(d, "mouse-event|move-slider|1;359");
    // A dragged point may share the end's location but not its index: it stops at index 2 and the
    // end stays at 3.
    EXPECT_EQ(Locations(), (std::vector<int32_t>{0, Palettes::EditGradientFractionOf(100), 0x10000, 0x10000}));
    EXPECT_EQ(d.pointSelected(), 2);
    // The ends and indices the bar should not send move nothing.
    const std::vector<int32_t> before = Locations();
    for (const char* refused : {"mouse-event|move-slider|0;100", "mouse-event|move-slider|3;100",
                                "mouse-event|move-slider|9;100", "mouse-event|move-slider|-1;100",
                                "mouse-event|select-slider|9", "mouse-event|select-indicator|3"})
        Send(d, refused);
    // With four points, 0 and 3 are the ends, 9 and -1 lie outside the row, and indicator 3 would
    // need a fourth segment where there are three. The selection has to survive these as well as
    // the locations.
    EXPECT_EQ(Locations(), before);
    EXPECT_EQ(d.pointSelected(), 2);
}

TEST_F(EditGradient, ArrowsHomeEndTabAndDeleteWorkOnTheSelectedPoint) {
    Palettes::EditGradientDialog& d = Open();
    Send(d, "keyboard-event|home-button"); // nothing selected: nothing happens
    EXPECT_EQ(d.pointSelected(), -1);
    // Pixel 358 leaves a single step before the end, so two right arrows ask for more room than
    // there is.
    Send(d, "mouse-event|add-slider|358;0");
    ASSERT_EQ(d.pointSelected(), 1);
    Send(d, "keyboard-event|right-arrow-button");
    Send(d, "keyboard-event|right-arrow-button");
    EXPECT_EQ(Row().points[1].location, 0x10000); // held at the end
    Send(d, "keyboard-event|left-arrow-button");
    // One arrow moves the point by the fraction of one pixel, here back from the end where it was
    // held.
    EXPECT_EQ(Row().points[1].location, 0x10000 - Palettes::EditGradientFractionOf(1));
    Send(d, "keyboard-event|end-button");
    EXPECT_EQ(d.pointSelected(), 2);
    Send(d, "keyboard-event|left-arrow-button"); // an end does not move
    EXPECT_EQ(Row().points[2].location, 0x10000);
    Send(d, "keyboard-event|delete-button"); // nor is it deleted
    EXPECT_EQ(Row().count, 3);
    Send(d, "keyboard-event|tab-button"); // from the last to the first
    EXPECT_EQ(d.pointSelected(), 0);
    Send(d, "keyboard-event|tab-button");
    EXPECT_EQ(d.pointSelected(), 1);
    Send(d, "keyboard-event|delete-button");
    // Deleting the inner point joins its two segments into one that is still RGB, clears the
    // selection and is committed to the gradient at once.
    EXPECT_EQ(Row().count, 2);
    EXPECT_EQ(d.pointSelected(), -1);
    EXPECT_EQ(Stored().count, 2);
    EXPECT_EQ(Row().segments[0].blend, C::kGradientBlendRgb);
}

TEST_F(EditGradient, TheLocationFieldMovesInnerPointsAndSnapsTheEndsBack) {
    Palettes::EditGradientDialog& d = Open();
    Send(d, "mouse-event|add-slider|100;0");
    d.location.setValue(0.75f, nullptr);
    // The field's value is taken to a whole pixel: 0.75 * 359 is 269.25, so the point goes to
    // pixel 269 and not to the exact fraction 0xC000.
    EXPECT_EQ(Row().points[1].location, Palettes::EditGradientFractionOf(269));
    Send(d, "keyboard-event|home-button");
    d.location.setValue(0.5f, nullptr);
    // The field itself is set back, not only the move refused, so it does not go on showing a
    // place where the end is not. The exact comparison works because 0 and 1 have exact float
    // values.
    EXPECT_EQ(d.location.getValue(), 0.0f);
    EXPECT_EQ(Row().points[0].location, 0);
    Send(d, "keyboard-event|end-button");
    d.location.setValue(0.25f, nullptr);
    EXPECT_EQ(d.location.getValue(), 1.0f);
    EXPECT_EQ(Row().points[2].location, 0x10000);
}

TEST_F(EditGradient, SpreadSetsTheSlopeOnlyWhileSegmentsAreCurved) {
    Palettes::EditGradientDialog& d = Open();
    Send(d, "mouse-event|add-slider|100;0");
    EXPECT_FALSE(d.spreadEnabled.getValue()); // straight segments
    d.spread.setValue(0.0f, nullptr);
    EXPECT_EQ(Row().points[1].slope, 0);
    d.linear.setValue(false, nullptr);
    EXPECT_TRUE(d.spreadEnabled.getValue());
    // The slider may still hold the 0 set above, when it had no effect. Going to 1 first makes the
    // following 0 a real change. Spread 0 is the steepest setting used here, a slope of 3, stored
    // as 3 * 0x10000.
    d.spread.setValue(1.0f, nullptr);
    d.spread.setValue(0.0f, nullptr);
    EXPECT_EQ(Row().points[1].slope, 3 * 0x10000);
    // Selecting a point of slope 3 shows spread 0; a segment disables the slider.
    Send(d, "keyboard-event|home-button");
    Send(d, "keyboard-event|tab-button");
    EXPECT_FLOAT_EQ(d.spread.getValue(), 0.0f);
    // Showing a point's slope in the slider must not write it back altered, so the slope is
    // checked again after the selection went away and returned.
    EXPECT_EQ(Row().points[1].slope, 3 * 0x10000);
    Send(d, "mouse-event|select-indicator|1");
    EXPECT_EQ(d.pointSelected(), -1);
    EXPECT_FALSE(d.spreadEnabled.getValue());
    // The radio follows the selected segment. No blend was chosen in this test, so both halves
    // still have the RGB blend the dialog opened with.
    EXPECT_EQ(d.blendRadio.getValue(), L"1");
}

TEST_F(EditGradient, OkKeepsTheEditedPointsAndCancelPutsTheGradientBack) {
    C::GradientPointRow start;
    start.count = 2;
    start.points[0] = {0, 0, 0, 0x102030, 0};
    start.points[1] = {0, 0, 0x10000, 0x405060, 0};
    // A curved hue-up segment is something the two-colour form does not produce, so the linear
    // switch being off shows that the stored points were loaded.
    start.segments[0] = {0, C::kGradientBlendHueUp, C::kGradientSegmentSpare};
    ASSERT_TRUE(C::GetEditItem().SetControlPoints(start));
    Palettes::EditGradientDialog& first = Open();
    EXPECT_FALSE(first.linear.getValue());
    Send(first, "mouse-event|add-slider|180;0");
    first.onOK();
    EXPECT_EQ(Zantiq::Orvella::Effects::SemiModalDialog::current(), nullptr);
    EXPECT_EQ(Stored().count, 3);

    Palettes::EditGradientDialog& second = Open();
    Send(second, "mouse-event|add-slider|60;1");
    Send(second, "keyboard-event|end-button");
    Send(second, "keyboard-event|delete-button");
    // The end cannot be deleted, so only the added point counts: three and one make four. They are
    // already in the gradient before OK, which means that Cancel has to put the old points back
    // and cannot simply drop the edits.
    EXPECT_EQ(Stored().count, 4);
    second.onCancel();
    const C::GradientPointRow back = Stored();
    // Cancel returns to the state this second dialog found, with the point kept by the first OK,
    // and not to the two points stored at the start.
    ASSERT_EQ(back.count, 3);
    EXPECT_EQ(back.points[0].colour, 0x102030u);
    EXPECT_EQ(back.segments[0].blend, C::kGradientBlendHueUp);
    EXPECT_EQ(Row().count, 3); // the table follows
}

TEST_F(EditGradient, ADamagedOrSinglePointGradientOpensAsTheTwoColourForm) {
    C::Gradient& edit = C::GetEditItem();
    // The gradient claims three control points over a block of 20 bytes that does not hold them,
    // so opening has to fall back instead of reading on.
    edit.Revision = C::kGradientControlPoints;
    edit.Samples = 3;
    const unsigned char cut[20] = {};
    edit.SetData(cut, sizeof cut);
    Open();
    ASSERT_EQ(Row().count, 2);
    EXPECT_EQ(Row().points[0].colour, kBackground);
    // The first dialog must be gone before the second can open, and its Cancel puts a gradient
    // back, so the single colour is stored only afterwards. One colour gives no second end, and it
    // is dropped for the two-colour form.
    Zantiq::Orvella::Effects::SemiModalDialog::current()->onCancel();
    C::GetEditItem().SetColourSamples({0x123456});
    Open();
    ASSERT_EQ(Row().count, 2);
    EXPECT_EQ(Row().points[1].colour, kMain);
}

TEST_F(EditGradient, OnlyOneOpensAndWithoutAWindowNoneDoes) {
    {
        // The inner slot hides the fixture's host only until the block closes, so the Open() after
        // it finds a host again.
        ScopedSlot<Effects::SemiModalHost> noWindows{nullptr};
        EXPECT_FALSE(Palettes::showEditGradientDialog());
        EXPECT_EQ(Zantiq::Orvella::Effects::SemiModalDialog::current(), nullptr);
        // A refused opening must fail before the gradient is turned into control points, otherwise
        // it would be changed with no dialog there to cancel.
        EXPECT_EQ(C::GetEditItem().Revision, C::kGradientSampled); // untouched
    }
    Open();
    EXPECT_FALSE(Palettes::showEditGradientDialog());
    EXPECT_NE(Zantiq::Orvella::Effects::SemiModalDialog::current(), nullptr);
}

} // namespace
} // namespace edit_gradient_dialog_test
