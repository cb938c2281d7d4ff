// The guide options dialog, driven headless through its data sources' names.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/data_source_lookup.h"
#include "databinding/binding_services.h"
#include "databinding/typed_data_source.h"
#include "document/guide_options_dialog.h"
#include "document_fixture.h"
#include "picture/canvas.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace {

using namespace Zantiq::Orvella::Document;
namespace db = Zantiq::Orvella::DataBinding;

using orvella_test::registered_source;

// A dialog framework whose modal run is a function of the test's.
class ScriptedDialogs : public IDocumentDialogs {
public:
    // Runs the test's function where the real dialog would wait for the user, so the function can
    // read and set the data sources while they exist. With no function set it returns -1, the
    // result of a dialog that could not run.
    int runModal(const std::string& layout) override {
        layouts.push_back(layout);
        return user ? user() : -1;
    }
    int cautionAlert(int list, int index) override {
        // Packs both numbers into one: list 222 with index 143 is kept as 222143. This can be read
        // back only while the index is below 1000.
        alerts.push_back(list * 1000 + index);
        return alertAnswer;
    }
    std::function<int()> user;
    // 2 declines, so a test that forgets to choose an answer does not delete guides.
    int alertAnswer = 2;
    std::vector<std::string> layouts;
    std::vector<int> alerts;
};

class GuideOptionsTest : public doc_test::DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        DocumentDialogs::set(&dialogs);
        doc = MakeCanvas(144, 72);
        ASSERT_NE(doc, nullptr);
        // At 72 pixels per inch with the ruler in inches, the guide at pixel 72 shows as 1.0,
        // which keeps the expected values easy to work out.
        doc->resolution = 72.0f;
        doc->ruler->unit = 2; // inches
        guide = add_guide_direct(doc, 72 << 16, true);
        guide->color = 0x00102030;
        other = add_guide_direct(doc, 10 << 16, false);
        all_same_color = false;
        // Cleared last, after the guides are added, so that a set flag later can only come from
        // the dialog call.
        doc->changes = false;
    }
    // Removes the pointer to the dialogs member before the fixture goes away, and resets the
    // process-wide colour flag for the next test.
    void TearDown() override {
        DocumentDialogs::set(nullptr);
        all_same_color = false;
        DocumentTest::TearDown();
    }
    ScriptedDialogs dialogs;
    Picture::canvas* doc = nullptr;
    one_guide_rec* guide = nullptr;
    one_guide_rec* other = nullptr;
};

TEST_F(GuideOptionsTest, ShowsThePositionInTheRulerUnitAndAppliesTheConfirmedAnswers) {
    float shownValue = -1;
    bool formatterIsTheDialog = false, inputEnabled = false;
    // This runs inside do_guide_ops_dialog. What it reads goes into locals that are checked after
    // the call, because the sources no longer exist by then.
    dialogs.user = [&] {
        shownValue = registered_source<float>("Guide-Dlg-PosValue")->getValue();
        auto* formatter = registered_source<Zantiq::Orvella::DataBinding::IDataFormatter*>("Guid-Dlg-PosFormat")->getValue();
        // The dialog object serves as its own position formatter, which the dynamic_cast confirms.
        formatterIsTheDialog = dynamic_cast<GuideOptionDialog*>(formatter) != nullptr;
        inputEnabled = registered_source<bool>("Guide-Dlg-InputEnabled")->getValue();
        // 1.5 inches at 72 pixels per inch is 108 pixels, the position expected below as 108 <<
        // 16.
        registered_source<float>("Guide-Dlg-PosValue")->setValue(1.5f, nullptr);
        registered_source<unsigned int>("Guide-Dlg-Color")->setValue(0x00FF0000u, nullptr);
        registered_source<bool>("Guide-Dlg-Locked")->setValue(true, nullptr);
        registered_source<bool>("Guide-Dlg-ForAll")->setValue(true, nullptr);
        return 1;
    };
    ASSERT_TRUE(do_guide_ops_dialog(doc, guide, true));
    EXPECT_EQ(dialogs.layouts, std::vector<std::string>{"Guide Options"});
    EXPECT_FLOAT_EQ(shownValue, 1.0f); // 72 pixels at 72 ppi
    EXPECT_TRUE(formatterIsTheDialog);
    EXPECT_TRUE(inputEnabled);
    EXPECT_EQ(guide->position, 108 << 16);
    EXPECT_EQ(guide->locked, 1);
    EXPECT_EQ(guide->color, 0x00FF0000u);
    EXPECT_EQ(other->color, 0x00FF0000u); // every guide takes the colour
    EXPECT_TRUE(all_same_color);
    EXPECT_TRUE(bool(doc->changes));
    // The data sources go with the dialog.
    EXPECT_EQ(db::BindingServices()->findDataSource("Guide-Dlg-PosValue", false), nullptr);
}

TEST_F(GuideOptionsTest, CancelOrNoDialogChangesNothing) {
    // 2 stands for a cancelled dialog and -1 for one that never ran. The edits are made in both
    // cases, so the checks show they are dropped and not merely absent.
    for (int result : {2, -1}) {
        SCOPED_TRACE(result);
        dialogs.user = [&] {
            registered_source<float>("Guide-Dlg-PosValue")->setValue(1.5f, nullptr);
            registered_source<bool>("Guide-Dlg-Locked")->setValue(true, nullptr);
            return result;
        };
        EXPECT_FALSE(do_guide_ops_dialog(doc, guide, true));
        EXPECT_EQ(guide->position, 72 << 16);
        EXPECT_EQ(guide->locked, 0);
        EXPECT_FALSE(bool(doc->changes));
    }
    // A null document gives false before anything in it is used.
    EXPECT_FALSE(do_guide_ops_dialog(nullptr, guide, true));
}

TEST_F(GuideOptionsTest, DeleteAllDisablesTheFieldsAndAsksFirst) {
    // The declined answer has to come first: the accepted one deletes the guides, after which the
    // guide pointer must not be read.
    for (int answer : {2, 1}) {
        SCOPED_TRACE(answer);
        bool enabledAfterTick = true;
        dialogs.alertAnswer = answer;
        dialogs.user = [&] {
            registered_source<float>("Guide-Dlg-PosValue")->setValue(1.5f, nullptr);
            registered_source<bool>("Guide-Dlg-DeleteAll")->setValue(true, nullptr);
            enabledAfterTick = registered_source<bool>("Guide-Dlg-InputEnabled")->getValue();
            return 1;
        };
        // The result is false for both answers, so a caller cannot tell from it whether the guides
        // were deleted.
        EXPECT_FALSE(do_guide_ops_dialog(doc, guide, true));
        EXPECT_FALSE(enabledAfterTick);
        ASSERT_FALSE(dialogs.alerts.empty());
        EXPECT_EQ(dialogs.alerts.back(), 222143);
        if (answer == 2) {
            // Kept, and the edited position not applied.
            EXPECT_EQ(guides_of(doc, true).size(), 1u);
            // Ticking delete-all outweighs the other edits: the 1.5 entered beforehand is dropped
            // even though the dialog was confirmed.
            EXPECT_EQ(guide->position, 72 << 16);
        } else {
            EXPECT_TRUE(guides_of(doc, true).empty());
            EXPECT_TRUE(guides_of(doc, false).empty());
        }
        EXPECT_FALSE(bool(doc->changes));
    }
}

} // namespace
