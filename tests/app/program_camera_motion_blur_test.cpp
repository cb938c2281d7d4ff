// Camera Motion Blur in the started program: the "path_blur" line blurs the
// document in one undo step, the same every run; Effects > Focus > Camera
// Motion Blur opens its semi-modal dialog, where a drag on the document draws
// the camera path and the blur previews along it; Cancel leaves the picture
// and forgets the path, OK is one step that records its line (which plays
// back to the same pixels) and keeps the path for the next opening; a drag
// after Reset with the preview off is still the path OK applies.
#include "answering_dialogs.h"
#include "databinding/data_source_registry.h"
#include "databinding/events.h"
#include "databinding/resettable_data_source.h"
#include "databinding/typed_data_source.h"
#include "document/doc_event.h"
#include "document/edit_area.h"
#include "document/pointer_entry.h"
#include "effects/focus/camera_motion_blur_dialog.h"
#include "effects/dialog_memory.h"
#include "effects/effects_manager.h"
#include "effects/semi_modal_dialog.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "platform/binding/data_binding_events.h"
#include "platform/services/user_experience_facets.h"
#include "program_fixture.h"
#include "semi_modal_answers.h"
#include "support/session_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace program_camera_motion_blur_test {

namespace Orvella = Zantiq::Orvella;
namespace DB = Zantiq::Orvella::DataBinding;
namespace Fx = Zantiq::Orvella::Effects;
using Pixels = std::vector<uint32_t>;

// The dialog shown semi-modally; its Reset puts the bias back as the
// framework's controls do.
class CameraDialogAnswer final : public Orvella::Framework::IDialog {
public:
    int run() override { return 0; }
    void release() override { delete this; }
    bool openSemiModal(DB::IEventResponder* okResponder, DB::IEventResponder* cancelResponder) override {
        ok = okResponder;
        cancel = cancelResponder;
        return true;
    }
    bool isReady() override { return true; }
    void resetControls() override {
        if (auto* bias = dynamic_cast<DB::IDataSourceResettable*>(
                DB::DataSourceRegistry::instance()->find(std::string(Fx::kCameraMotionBlurBiasName), false)))
            bias->reset();
    }
    DB::IEventResponder* ok = nullptr;
    DB::IEventResponder* cancel = nullptr;
};

class CameraDialogHost final : public Fx::ISemiModalHost {
public:
    Orvella::Framework::IDialog* loadDialog(const std::wstring& name) override {
        asked.push_back(name);
        last = new CameraDialogAnswer;
        return last;
    }
    std::vector<std::wstring> asked;
    CameraDialogAnswer* last = nullptr;
};

// Each test starts the program anew: a running program would keep
// the dialog's kept path from the test before.
class ProgramCameraMotionBlur : public app_test::OwnStartProgramTest {
protected:
    void SetUp() override {
        DocumentProgramTest::SetUp();
        before = Fx::SemiModalHost::set(&host);
        (void)Fx::DialogMemoryOfProgram().cameraPath.lend(&path);
        area = new Orvella::Document::EditArea(Orvella::Platform::Rect{0, 0, 200, 200}, *doc, nullptr);
        Orvella::Document::EditArea::SetCurrent(area);
    }
    void TearDown() override {
        if (Orvella::Effects::SemiModalDialog* open = Orvella::Effects::SemiModalDialog::current()) open->onCancel();
        Orvella::Document::EditArea::SetCurrent(nullptr);
        delete area;
        (void)Fx::DialogMemoryOfProgram().cameraPath.lend(nullptr);
        Fx::SemiModalHost::set(before);
        DocumentProgramTest::TearDown();
    }
    Orvella::Document::DocEvent At(int h, int v) {
        Orvella::Document::DocEvent e(area);
        e.windowPoint = Orvella::Document::DocPoint{h, v};
        e.picturePoint = Orvella::Document::DocPoint{h, v};
        e.when = ticks;
        ticks += 10;
        return e;
    }
    // A drag to the right of `length` pixels in steps of 4, as the document's
    // entry hands it to the open dialog.
    void Drag(int h, int v, int length) {
        auto& pointer = Orvella::Document::SemiModalPointer::get();
        EXPECT_TRUE(pointer.mouseDown(At(h, v)));
        for (int d = 4; d < length; d += 4) EXPECT_TRUE(pointer.mouseMove(At(h + d, v)));
        EXPECT_TRUE(pointer.mouseUp(At(h + length, v)));
    }
    static DB::TypedDataSource<float>* Bias() { return app_test::RegisteredSource<float>(Fx::kCameraMotionBlurBiasName); }
    static void Reset() {
        DB::IEventResponder* reset = DB::EventResponderRegistry::instance()->find("onResetEffect");
        ASSERT_NE(reset, nullptr);
        reset->onEvent(nullptr, nullptr, nullptr);
    }
    // Vertical stripes of two colours, 3 pixels wide.
    void Stripes() {
        Pixels row(size_t(doc->width));
        for (int y = 0; y < doc->height; ++y) {
            for (int x = 0; x < doc->width; ++x) row[size_t(x)] = (x / 3) % 2 ? 0x00E0C0A0u : 0x00204060u;
            ASSERT_TRUE(tile_store::put_row(doc->pixel_db.get(), y, 0, doc->width, row.data()));
        }
    }
    int Steps() { return countqueue(&doc->undo_queue); }
    void Open() {
        ASSERT_EQ(shell->handle({"command", "MenuFocus|Camera_Motion_Blur"}), "");
        ASSERT_NE(Orvella::Effects::SemiModalDialog::current(), nullptr) << "it stays open beside the document";
        ASSERT_NE(Bias(), nullptr);
    }

    CameraDialogHost host;
    Fx::ISemiModalHost* before = nullptr;
    Fx::CameraPathStore path;
    Orvella::Document::EditArea* area = nullptr;
    uint32_t ticks = 100;
};

TEST_F(ProgramCameraMotionBlur, TheLineBlursTheDocumentInOneStepTheSameEveryRun) {
    constexpr const char* kLine =
        "path_blur bias 0.5 size 24\n  hex_data  00000000000000000005000000000000000A000000000000\n";
    Stripes();
    const Pixels before = Read(doc);
    const int steps = Steps();
    ASSERT_EQ(Play("blur.txt", kLine), "");
    const Pixels first = Read(doc);
    EXPECT_NE(first, before);
    EXPECT_EQ(Steps(), steps + 1);
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Read(doc), before);
    ASSERT_EQ(Play("blur.txt", kLine), "");
    EXPECT_EQ(Read(doc), first) << "the same pixels every run";
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

TEST_F(ProgramCameraMotionBlur, ADragPreviewsCancelForgetsAndOkAppliesOneStepThatPlaysBack) {
    Stripes();
    const Pixels original = Read(doc);
    const int steps = Steps();
    {
        orvella_test::RecordingChannel channel;
        Open();
        ASSERT_EQ(host.asked.size(), 1u) << "the menu item opens the dialog";
        EXPECT_EQ(host.asked[0], L"EffectsManager/FX Camera Motion Blur Dialog");
        EXPECT_FLOAT_EQ(Bias()->getValue(), 0.1f) << "0.1 the first time";
        EXPECT_EQ(path.points().size(), 1u) << "the first preview made the path of one point";
        Drag(20, 30, 24);
        EXPECT_GT(path.points().size(), 2u);
        EXPECT_NE(Read(doc), original) << "the preview shows on the document";
        app_test::PressAnswer(host.last->cancel);
        EXPECT_EQ(channel.text(), "");
    }
    EXPECT_EQ(Orvella::Effects::SemiModalDialog::current(), nullptr);
    EXPECT_EQ(Read(doc), original) << "Cancel: as before";
    EXPECT_EQ(Steps(), steps);
    EXPECT_FALSE(path.exists()) << "Cancel forgets the path";

    std::string recorded;
    Pixels previewed;
    {
        orvella_test::RecordingChannel channel;
        Open();
        Drag(20, 30, 24);
        const Pixels sharpAtStart = Read(doc);
        Bias()->setValue(1.0f, nullptr);
        previewed = Read(doc);
        EXPECT_NE(previewed, sharpAtStart) << "the bias moves the sharp point: the preview follows";
        app_test::PressAnswer(host.last->ok);
        recorded = channel.text();
    }
    const Pixels applied = Read(doc);
    EXPECT_EQ(applied, previewed) << "OK applies what the preview showed";
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_FALSE(Fx::EffectsManager::getInstance()->runOpen());
    // The path begins at the press, in picture pixels.
    int window[2] = {20 << 16, 30 << 16}, start[2] = {0, 0};
    area->window_fixed_to_picture_fixed(window, start);
    char first[17];
    std::snprintf(first, sizeof first, "%08X%08X", unsigned(start[0]), unsigned(start[1]));
    const std::string head = "path_blur bias  1.00000 size " + std::to_string(8 * path.points().size()) + "\n";
    EXPECT_NE(recorded.find(head + "  hex_data  " + first), std::string::npos) << recorded;
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Read(doc), original) << "undo restores exactly";
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Redo"}), "");
    EXPECT_EQ(Read(doc), applied);
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    ASSERT_EQ(Play("camera.txt", recorded), "");
    EXPECT_EQ(Read(doc), applied) << "the recorded line plays back to the same pixels";
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");

    // OK kept the path (and the bias): the next opening previews along it.
    ASSERT_TRUE(path.exists());
    Open();
    EXPECT_FLOAT_EQ(Bias()->getValue(), 1.0f);
    EXPECT_EQ(Read(doc), applied);
    app_test::PressAnswer(host.last->cancel);
    EXPECT_EQ(Read(doc), original);
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

TEST_F(ProgramCameraMotionBlur, ADragAfterResetWithThePreviewOffIsThePathOkApplies) {
    Stripes();
    const Pixels original = Read(doc);
    // The pixels of a drag with the preview on.
    Open();
    Drag(40, 50, 20);
    app_test::PressAnswer(host.last->ok);
    const Pixels dragged = Read(doc);
    ASSERT_NE(dragged, original);
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");

    Open();
    auto* preview = app_test::RegisteredSource<bool>("preview");
    ASSERT_NE(preview, nullptr);
    preview->setValue(false, nullptr);
    EXPECT_EQ(Read(doc), original) << "the preview switched off";
    Bias()->setValue(0.7f, nullptr);
    Reset();
    EXPECT_FLOAT_EQ(Bias()->getValue(), 0.1f) << "Reset puts back 0.1";
    EXPECT_FALSE(path.exists()) << "Reset forgets the path, and no preview makes it again";
    Drag(40, 50, 20);
    EXPECT_EQ(Read(doc), original) << "nothing previews";
    app_test::PressAnswer(host.last->ok);
    EXPECT_EQ(Read(doc), dragged) << "OK applies the path dragged after the Reset";
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

} // namespace program_camera_motion_blur_test
