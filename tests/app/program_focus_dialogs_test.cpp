// Effects > Focus > Depth Of Field and Zoom Blur in the started program, their
// semi-modal dialogs answered as a user would: a change shows on the
// document, Cancel puts it back with no step and no line, OK is one step that
// records its line, which plays back to the same pixels; the values come back
// at the next opening; Zoom Blur's centre is where a click on the document
// falls.
#include "databinding/data_source_registry.h"
#include "databinding/events.h"
#include "databinding/list_data_source.h"
#include "databinding/typed_data_source.h"
#include "document/doc_event.h"
#include "document/edit_area.h"
#include "document/pointer_entry.h"
#include "effects/effects_manager.h"
#include "effects/semi_modal_dialog.h"
#include "masks/channel_list.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "platform/binding/data_binding_events.h"
#include "program_fixture.h"
#include "semi_modal_answers.h"
#include "support/session_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace program_focus_dialogs_test {

namespace Orvella = Zantiq::Orvella;
namespace DB = Zantiq::Orvella::DataBinding;
using Pixels = std::vector<uint32_t>;

// Each test starts the program anew: a running program would keep
// the values the dialogs keep from the test before.
class ProgramFocusDialogs : public app_test::OwnStartProgramTest {
protected:
    void SetUp() override {
        DocumentProgramTest::SetUp();
        before = Orvella::Effects::SemiModalHost::set(&host);
        area = new Orvella::Document::EditArea(Orvella::Platform::Rect{0, 0, 200, 200}, *doc, nullptr);
        Orvella::Document::EditArea::SetCurrent(area);
        // Rings of two luminances about a point off the middle: every blur shows.
        Pixels row(size_t(doc->width));
        for (int y = 0; y < doc->height; ++y) {
            for (int x = 0; x < doc->width; ++x)
                row[size_t(x)] = ((x - 11) * (x - 11) + (y - 8) * (y - 8)) / 12 % 2 ? 0x00E0C0A0u : 0x00204060u;
            ASSERT_TRUE(tile_store::put_row(doc->pixel_db.get(), y, 0, doc->width, row.data()));
        }
        original = Read(doc);
    }
    void TearDown() override {
        if (Orvella::Effects::SemiModalDialog* open = Orvella::Effects::SemiModalDialog::current()) open->onCancel();
        Orvella::Document::EditArea::SetCurrent(nullptr);
        delete area;
        Orvella::Effects::SemiModalHost::set(before);
        DocumentProgramTest::TearDown();
    }
    template <class T> static DB::TypedDataSource<T>* Source(const char* name) {
        return dynamic_cast<DB::TypedDataSource<T>*>(DB::DataSourceRegistry::instance()->find(std::string(name), false));
    }
    static DB::ListDataSource<short>* Using() {
        return dynamic_cast<DB::ListDataSource<short>*>(
            DB::DataSourceRegistry::instance()->find(std::string("depth-of-field-using-combo"), false));
    }
    // Opens the item's dialog; false when it did not stay open.
    bool Open(const char* item, const wchar_t* layout) {
        const size_t asked = host.asked.size();
        EXPECT_EQ(shell->handle({"command", item}), "");
        if (host.asked.size() != asked + 1) return false;
        EXPECT_EQ(host.asked.back(), layout);
        return Orvella::Effects::SemiModalDialog::current() != nullptr;
    }
    // The dialog's Reset button.
    static void Reset() {
        DB::Event fired;
        ASSERT_TRUE(DB::EventResponderRegistry::instance()->bind("onResetEffect", &fired));
        fired.fireEvent(nullptr, nullptr);
    }
    void Press(DB::IEventResponder* button) {
        ASSERT_NE(button, nullptr);
        app_test::PressAnswer(button);
        EXPECT_EQ(Orvella::Effects::SemiModalDialog::current(), nullptr) << "the dialog closes";
    }
    int Steps() { return countqueue(&doc->undo_queue); }

    app_test::SemiModalAnswers host;
    Orvella::Effects::ISemiModalHost* before = nullptr;
    Orvella::Document::EditArea* area = nullptr;
    Pixels original;
};

TEST_F(ProgramFocusDialogs, DepthOfFieldPreviewsCancelsAndAppliesInOneStepThatPlaysBack) {
    const int steps = Steps();
    Pixels previewed;
    {
        orvella_test::RecordingChannel channel;
        ASSERT_TRUE(Open("MenuFocus|Depth_Of_Field", L"EffectsManager/FX Depth Of Field Dialog"));
        const Pixels first = Read(doc);
        EXPECT_NE(first, original) << "the first preview shows at once";
        // Reset brings back 20, 1 and the image's luminance.
        Source<float>("depth-of-field-minsize")->setValue(9.0f, nullptr);
        Source<float>("depth-of-field-maxsize")->setValue(2.0f, nullptr);
        ASSERT_TRUE(Using()->setSelectedIndex(1));
        EXPECT_NE(Read(doc), first);
        Reset();
        EXPECT_EQ(Source<float>("depth-of-field-maxsize")->getValue(), 1.0f);
        EXPECT_EQ(Read(doc), first);
        auto* most = Source<float>("depth-of-field-minsize");
        ASSERT_NE(most, nullptr);
        EXPECT_EQ(most->getValue(), 20.0f);
        ASSERT_NE(Using(), nullptr);
        EXPECT_EQ(Using()->getSelectedIndex(), 2u) << "the image's luminance";
        most->setValue(6.0f, nullptr);
        previewed = Read(doc);
        EXPECT_NE(previewed, original);
        // Uniform steering at the least size of 1 keeps every pixel.
        ASSERT_TRUE(Using()->setSelectedIndex(0));
        EXPECT_EQ(Read(doc), original);
        ASSERT_TRUE(Using()->setSelectedIndex(2));
        EXPECT_EQ(Read(doc), previewed);
        Press(host.last->cancel);
        EXPECT_EQ(channel.text(), "");
    }
    EXPECT_EQ(Read(doc), original) << "Cancel: as before";
    EXPECT_EQ(Steps(), steps);

    std::string recorded;
    {
        orvella_test::RecordingChannel channel;
        ASSERT_TRUE(Open("MenuFocus|Depth_Of_Field", L"EffectsManager/FX Depth Of Field Dialog"));
        EXPECT_EQ(Source<float>("depth-of-field-minsize")->getValue(), 6.0f) << "the last size comes back";
        EXPECT_EQ(Read(doc), previewed);
        Press(host.last->ok);
        recorded = channel.text();
    }
    const Pixels applied = Read(doc);
    EXPECT_EQ(applied, previewed);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(recorded, "variable_blur_concentration maximum    6.000 minimum    1.000 using 2\n");
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Read(doc), original) << "undo restores exactly";
    ASSERT_EQ(Play("depth.txt", recorded), "");
    EXPECT_EQ(Read(doc), applied) << "the line plays back to the same pixels";
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

TEST_F(ProgramFocusDialogs, DepthOfFieldListsTheChannelsAfterASeparatorAndSteersByOne) {
    TKvoStringUTF8 name("Focus");
    user_mask* m = new_user_mask(doc, doc, name);
    ASSERT_NE(m, nullptr);
    ASSERT_NE(new_mask(doc, doc, mask_channel, name, m), nullptr);
    // Sharp (255) in the left half, the widest lens in the right.
    std::vector<uint32_t> values(size_t(doc->width));
    for (int x = 0; x < doc->width; ++x)
        values[size_t(x)] = x < doc->width / 2 ? 255u : 0u;
    for (short y = 0; y < doc->height; ++y)
        ASSERT_TRUE(put_mask_span(m, y, 0, short(doc->width), values.data(), 0));
    ASSERT_TRUE(Open("MenuFocus|Depth_Of_Field", L"EffectsManager/FX Depth Of Field Dialog"));
    DB::ListDataSource<short>* list = Using();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 6u) << "four sources, the separator and the channel";
    EXPECT_EQ(list->getValueAtIndex(5), L"Focus");
    Source<float>("depth-of-field-minsize")->setValue(4.0f, nullptr);
    ASSERT_TRUE(list->setSelectedIndex(5));
    const Pixels steered = Read(doc);
    for (int y = 0; y < doc->height; ++y)
        for (int x = 0; x < doc->width / 2; ++x)
            ASSERT_EQ(steered[size_t(y * doc->width + x)], original[size_t(y * doc->width + x)]) << x << "," << y;
    EXPECT_NE(steered, original);
    Press(host.last->cancel);
    EXPECT_EQ(Read(doc), original);
}

TEST_F(ProgramFocusDialogs, ZoomBlurCentresWhereTheClickFallsAndAppliesInOneStepThatPlaysBack) {
    const int steps = Steps();
    std::string recorded;
    Pixels clicked, middle;
    {
        orvella_test::RecordingChannel channel;
        ASSERT_TRUE(Open("MenuFocus|Zoom_Blur", L"EffectsManager/FX Zoom Blur Dialog"));
        auto* amount = Source<float>("Zoom-Blur-Amount");
        ASSERT_NE(amount, nullptr);
        EXPECT_EQ(amount->getValue(), 0.1f);
        middle = Read(doc);
        EXPECT_NE(middle, original) << "the first preview shows at once";
        amount->setValue(0.4f, nullptr);
        const Pixels stronger = Read(doc);
        EXPECT_NE(stronger, middle);
        // A click on the document places the centre there: the press goes
        // where the document's pointer path hands it while the dialog is open.
        Orvella::Document::DocEvent click(area);
        click.windowPoint = Orvella::Document::DocPoint{5, 4};
        auto& pointer = Orvella::Document::SemiModalPointer::get();
        EXPECT_TRUE(pointer.mouseDown(click)) << "the dialog takes the press, no tool";
        EXPECT_TRUE(pointer.mouseUp(click));
        clicked = Read(doc);
        EXPECT_NE(clicked, stronger) << "the centre moved";
        Press(host.last->ok);
        recorded = channel.text();
        // The centre is the picture point under the click, as the view maps it.
        Point window{4, 5}, picturePoint{0, 0};
        area->window_point_to_picture_point(&window, &picturePoint);
        char expected[96];
        std::snprintf(expected, sizeof expected, "cen_x %1.4f cen_y %1.4f\n", double(picturePoint.h),
                      double(picturePoint.v));
        EXPECT_NE(recorded.find(std::string("zoom_blur amount 0.4000000059604645 in 0 ") + expected), std::string::npos)
            << recorded;
    }
    EXPECT_EQ(Read(doc), clicked);
    EXPECT_EQ(Steps(), steps + 1);
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Read(doc), original);
    ASSERT_EQ(Play("zoom.txt", recorded), "");
    EXPECT_EQ(Read(doc), clicked) << "the line plays back to the same pixels";
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");

    // Opened again: the amount comes back, the centre is the middle again;
    // a click far outside the picture still places the centre; Reset takes
    // the amount, the direction and the centre back; Cancel leaves nothing.
    {
        orvella_test::RecordingChannel channel;
        ASSERT_TRUE(Open("MenuFocus|Zoom_Blur", L"EffectsManager/FX Zoom Blur Dialog"));
        EXPECT_EQ(Source<float>("Zoom-Blur-Amount")->getValue(), 0.4f);
        const Pixels again = Read(doc);
        EXPECT_NE(again, clicked);
        Orvella::Document::DocEvent outside(area);
        outside.windowPoint = Orvella::Document::DocPoint{-300, 190};
        EXPECT_TRUE(Orvella::Document::SemiModalPointer::get().mouseDown(outside));
        EXPECT_NE(Read(doc), again);
        Source<bool>("Zoom-Blur-ZoomIn")->setValue(true, nullptr);
        Reset();
        EXPECT_EQ(Source<float>("Zoom-Blur-Amount")->getValue(), 0.1f);
        EXPECT_FALSE(Source<bool>("Zoom-Blur-ZoomIn")->getValue());
        EXPECT_EQ(Read(doc), middle) << "the defaults about the middle";
        Press(host.last->cancel);
        EXPECT_EQ(channel.text(), "");
    }
    EXPECT_EQ(Read(doc), original);
    EXPECT_EQ(Steps(), steps);
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

} // namespace program_focus_dialogs_test
