// The "Canvas Size" dialog's data: the margins form shows the document's
// size and gives the typed amounts truncated to whole pixels, the simple form
// splits a new size between opposite sides and changes only its formatter
// with the unit, and the installed dialog is what Canvas Size asks.
#include "../layerops/layer_script_fixture.h"

#include <limits>
#include <string>
#include <vector>

#include "canvasedit/canvas_scripts.h"
#include "canvasedit/canvas_size.h"
#include "canvasedit/canvas_size_dialog.h"
#include "support/alert_recorder.h"
#include "support/data_source_lookup.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace canvasedit_test {
namespace {

namespace Edit = Zantiq::Orvella::CanvasEdit;
namespace CanvasEdit = Zantiq::Orvella::CanvasEdit;
namespace DataBinding = Zantiq::Orvella::DataBinding;
using layerops_test::LayerTokens;
using orvella_test::registered_source;

// One pixel in the 16.16 fixed-point form the dialog's number fields hold, so kOne / 2 is half a
// pixel and 10 * kOne is ten whole ones.
constexpr int kOne = 0x10000;

// A copy of the margins that EXPECT_EQ can compare in one go. The order top, left, bottom, right
// is that of the brace lists in the tables below.
struct Amounts {
    short top, left, bottom, right;
    bool operator==(const Amounts&) const = default;
};
Amounts Of(const Edit::Margins& m) { return {m.top, m.left, m.bottom, m.right}; }

class CanvasSizeDialogTest : public LayerTokens {
protected:
    void SetUp() override {
        LayerTokens::SetUp();
        Edit::attach_canvas_script_handlers();
    }
    void TearDown() override {
        // The last test installs a runner that captures its locals by reference. They are gone
        // once the test body returns, so the slot is emptied here before a later test could call
        // it.
        Zantiq::Orvella::LayerOps::LayerMarginsDialog::set(nullptr);
        LayerTokens::TearDown();
    }
    orvella_test::ShippedStrings strings;
};

TEST_F(CanvasSizeDialogTest, TheMarginsFormGivesTheTypedAmountsInWholePixels) {
    // Height comes first: the document is 48 high and 640 wide, as the two labels checked below
    // show.
    Picture::canvas* c = Shown(48, 640);
    const struct {
        const char* what;
        // 1 is OK; 0 and -1 both count as no answer.
        int result;        // the dialog's result
        int top, left, bottom, right; // 16.16 values typed
        bool answered;
        // Truncation drops the fraction on either side of zero: -10.5 gives -10, not -11, and 3.75
        // gives 3. The lowest int is -32768.0 in 16.16 but is held to -32767. Rows without an
        // answer expect the 7s put in before the call.
        Amounts amounts;
    } cases[] = {
        {"all left at 0", 1, 0, 0, 0, 0, true, {0, 0, 0, 0}},
        {"a cut of 10", 1, -10 * kOne, 0, 5 * kOne, 0, true, {-10, 0, 5, 0}},
        {"fractions truncate towards zero", 1, -(10 * kOne + kOne / 2), kOne / 2, 0, 3 * kOne + 3 * kOne / 4, true,
         {-10, 0, 0, 3}},
        {"the most a 16.16 field holds", 1, std::numeric_limits<int>::min(), 0, 0, std::numeric_limits<int>::max(), true,
         {-32767, 0, 0, 32767}},
        {"cancelled", 0, 5 * kOne, 5 * kOne, 5 * kOne, 5 * kOne, false, {7, 7, 7, 7}},
        {"no dialog made", -1, 0, 0, 0, 0, false, {7, 7, 7, 7}},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.what);
        std::wstring widthShown, heightShown, layout;
        // Stands in for the dialog on screen: it is called while the form's sources are
        // registered, types into them and returns the result a user's button would give.
        const Edit::DialogRunner run = [&](const std::wstring& name) {
            layout = name;
            auto* width = registered_source<std::wstring>("Dlg-Canvas-Size-Width-Label");
            auto* height = registered_source<std::wstring>("Dlg-Canvas-Size-Height-Label");
            const char* names[4] = {"Dlg-Canvas-Size-Top-Pixels", "Dlg-Canvas-Size-Left-Pixels",
                                    "Dlg-Canvas-Size-Bottom-Pixels", "Dlg-Canvas-Size-Right-Pixels"};
            // Same order as the names above, since one index walks both arrays.
            const int typed[4] = {each.top, each.left, each.bottom, each.right};
            for (int i = 0; i < 4; ++i) {
                auto* field = registered_source<int>(names[i]);
                // ASSERT_NE would not compile here, because it returns void and this lambda
                // returns an int. Returning 0 ends the run as a cancel.
                if (field == nullptr) {
                    ADD_FAILURE() << names[i] << " is not registered";
                    return 0;
                }
                EXPECT_EQ(field->getValue(), 0) << names[i] << ": every run starts from 0";
                field->setValue(typed[i], nullptr);
            }
            if (width == nullptr || height == nullptr) return 0;
            // Copied out now because the label sources are gone once the call returns.
            widthShown = width->getValue();
            heightShown = height->getValue();
            return each.result;
        };
        // 7 is neither the form's starting 0 nor an amount typed in the table, so it shows whether
        // a run without an answer wrote to the margins.
        Edit::Margins m{7, 7, 7, 7};
        EXPECT_EQ(Edit::get_canvas_size_parameters(c, m, run, false), each.answered);
        EXPECT_EQ(Of(m), each.amounts);
        EXPECT_EQ(layout, L"Canvas Size");
        EXPECT_EQ(widthShown, L"640 pixels");
        EXPECT_EQ(heightShown, L"48 pixels");
    }
    // The form's sources exist only while it runs.
    EXPECT_EQ(registered_source<int>("Dlg-Canvas-Size-Top-Pixels"), nullptr);
    EXPECT_EQ(registered_source<std::wstring>("Dlg-Canvas-Size-Width-Label"), nullptr);
}

TEST_F(CanvasSizeDialogTest, TheSimpleFormSplitsTheNewSizeAndChangesOnlyItsFormatter) {
    const struct {
        const char* what;
        float width, height; // the document
        int newWidth, newHeight; // typed, 16.16
        // Half the difference, truncated, goes to the top or left and the rest to the bottom or
        // right. 105 - 100 = 5 splits into 2 and 3, and 95 - 100 = -5 into -2 and -3. A typed 70.5
        // counts as 71, so 71 - 64 = 7 gives 3 and 4; cut to 70 it would give 3 and 3.
        Amounts amounts;
    } cases[] = {
        {"narrower and taller", 100, 100, 96 * kOne, 105 * kOne, {2, -2, 3, -2}},
        {"an odd shrink", 100, 100, 100 * kOne, 95 * kOne, {-2, 0, -3, 0}},
        {"unchanged", 64, 48, 64 * kOne, 48 * kOne, {0, 0, 0, 0}},
        {"a new size rounded", 64, 48, 70 * kOne + kOne / 2, 48 * kOne, {0, 3, 0, 4}},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.what);
        CanvasEdit::CanvasSizeDialogData data(each.width, each.height, 72.0f);
        EXPECT_EQ(data.newWidth.getValue(), int(each.width) * kOne);
        data.newWidth.setValue(each.newWidth, nullptr);
        data.newHeight.setValue(each.newHeight, nullptr);
        EXPECT_EQ(Of(data.amounts()), each.amounts);
    }
    CanvasEdit::CanvasSizeDialogData data(100, 80, 300.0f);
    auto* format = registered_source<DataBinding::IDataFormatter*>("Dialog-CanvasSize-Dim-Format");
    auto* unit = registered_source<short>("Dialog-CanvasSize-DimUnit");
    ASSERT_NE(format, nullptr);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(format->getValue(), &data.pixelFormatter) << "pixels from the start";
    // 2 selects centimetres, 1 inches and 0 pixels; a number outside these, such as 7, falls to
    // inches.
    const struct {
        short unit;
        DataBinding::IDataFormatter* format;
    } units[] = {{2, &data.centimetreFormatter}, {1, &data.inchFormatter}, {7, &data.inchFormatter},
                 {0, &data.pixelFormatter}};
    for (const auto& each : units) {
        // Setting the source is all it takes: the data object follows the change and swaps the
        // formatter itself.
        unit->setValue(each.unit, nullptr);
        EXPECT_EQ(format->getValue(), each.format) << each.unit;
        EXPECT_EQ(data.newWidth.getValue(), 100 * kOne) << "the stored size stays pixels";
        EXPECT_EQ(data.newHeight.getValue(), 80 * kOne);
    }
    // The factor is pixels per shown unit: 300 to the inch, or about 118.11 to the centimetre.
    EXPECT_FLOAT_EQ(data.inchFormatter.getDataScaleFactor(), 300.0f);
    EXPECT_FLOAT_EQ(data.centimetreFormatter.getDataScaleFactor(), 300.0f / 2.54f);
    // The simple form through the one call: the new size typed and OK.
    Picture::canvas* c = Shown(80, 100);
    Edit::Margins m;
    ASSERT_TRUE(Edit::get_canvas_size_parameters(
        c, m,
        [](const std::wstring&) {
            // The height is left at 80, so top and bottom stay 0; the width grows from 100 to 110
            // and each side takes 5.
            registered_source<int>("Dialog-CanvasSize-NewWidth")->setValue(110 * kOne, nullptr);
            return 1;
        },
        true));
    EXPECT_EQ(Of(m), (Amounts{0, 5, 0, 5}));
}

// Installed, the dialog is what the canvas size operation asks when it is not
// given its amounts: OK resizes the document, Cancel changes nothing.
TEST_F(CanvasSizeDialogTest, CanvasSizeAsksTheInstalledDialog) {
    Picture::canvas* c = Shown(20, 30);
    // The runner reads this by reference, so one installed dialog can answer Cancel first and OK
    // later.
    int result = 1;
    // The second function's false goes with the margins form, whose sources the runner fills in.
    Edit::install_canvas_size_dialog(
        [&](const std::wstring& layout) {
            EXPECT_EQ(layout, L"Canvas Size");
            registered_source<int>("Dlg-Canvas-Size-Top-Pixels")->setValue(4 * kOne, nullptr);
            registered_source<int>("Dlg-Canvas-Size-Right-Pixels")->setValue(6 * kOne, nullptr);
            return result;
        },
        [] { return false; });
    const int entries = countqueue(&c->undo_queue);
    result = 0;
    // The false after the document says no amounts are given, so the empty margins are not used
    // and the dialog is asked. The runner types 4 and 6 here too, which makes the unchanged width
    // proof that Cancel discards them.
    EXPECT_FALSE(Edit::canvas_size_of(c, false, Edit::Margins{}, true));
    EXPECT_EQ(c->width, 30);
    EXPECT_EQ(countqueue(&c->undo_queue), entries);
    result = 1;
    std::string recorded;
    {
        orvella_test::RecordingChannel channel;
        ASSERT_TRUE(Edit::canvas_size_of(c, false, Edit::Margins{}, true));
        recorded = channel.text();
    }
    EXPECT_EQ(c->width, 36);
    EXPECT_EQ(c->height, 24);
    EXPECT_EQ(countqueue(&c->undo_queue), entries + 1);
    // The line carries the amounts the dialog gave, with 0 for the two fields left alone: 30 + 6
    // wide and 20 + 4 high.
    EXPECT_EQ(recorded, "canvas_size add_top 4 add_left 0 add_bottom 0 add_right 6\n");
}

} // namespace
} // namespace canvasedit_test
