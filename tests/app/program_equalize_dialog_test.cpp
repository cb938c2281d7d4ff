// Effects > Tonal Control > Equalize's dialog in the started program: it
// opens at black 0, white 1 and gamma 0.5, Auto Set places the markers from
// the histogram of the affected area, OK applies them as one undo step and
// records a line that replays to the same pixels, Reset puts the values
// back; with a selection the choice to set the markers from the whole
// picture has a switch of its own, and the histogram and Auto Set follow it.
#include "answering_dialogs.h"
#include "databinding/events.h"
#include "picture/canvas.h"
#include "platform/image/image_buffer.h"
#include "picture/tile_store.h"
#include "program_fixture.h"
#include "support/session_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace program_equalize_dialog_test {

using Pixels = std::vector<uint32_t>;

// Runs the Equalize menu command in a started program and lets a scripted answer stand in for the
// user. The fixture paints a ramp of known grey levels, so the expected markers can be worked out
// beforehand. Each test puts its steps into dialogs.work, which reads and sets the registered data
// sources and fires the dialog's events while the command is under way; the results go into
// captured locals that are mostly checked once Menu returns. The document is shared by all steps
// of a test, so earlier edits are undone before pixels are compared.
class ProgramEqualizeDialog : public app_test::DocumentProgramTest {
protected:
    void SetUp() override {
        DocumentProgramTest::SetUp();
        // Installed after the base fixture is up and removed before it goes down, so the two nest.
        dialogs.install();
        dialogs.resettable = {"equalize-black", "equalize-white", "equalize-gamma"};
    }
    void TearDown() override {
        dialogs.uninstall();
        DocumentProgramTest::TearDown();
    }
    template <class T> static auto* Source(const char* name) { return app_test::RegisteredSource<T>(name); }
    // Grey levels 60 at the left edge to 160 at the right.
    void NarrowRamp() {
        // One row buffer serves the whole picture, since the level depends on x alone.
        Pixels row(size_t(doc->width));
        for (int y = 0; y < doc->height; ++y) {
            for (int x = 0; x < doc->width; ++x) {
                // Integer division rounds down, and dividing by width - 1 makes the last column
                // exactly 160. In a picture 101 wide, x = 50 gives 60 + 5000 / 100 = 110. The
                // width must be above 1.
                const uint32_t v = 60u + uint32_t((x * 100) / (doc->width - 1));
                row[size_t(x)] = v << 16 | v << 8 | v;
            }
            ASSERT_TRUE(tile_store::put_row(doc->pixel_db.get(), y, 0, doc->width, row.data()));
        }
    }
    // A selection held in the mask: the block selected, the rest not.
    void MaskSelection(const Rect& block) {
        std::vector<uint32_t> row(size_t(doc->width));
        for (int y = 0; y < doc->height; ++y) {
            // The row is read first because the mask shares each pixel with its colour, which has
            // to survive.
            ASSERT_TRUE(tile_store::get_row(doc->pixel_db.get(), y, 0, doc->width, row.data()));
            for (int x = 0; x < doc->width; ++x) {
                // The right and bottom edges lie outside the block, so a block from 0 to 50
                // selects columns 0 to 49.
                const bool in = y >= block.top && y < block.bottom && x >= block.left && x < block.right;
                // The top byte is the mask, 0 for selected and 255 for not: grey 0x006E6E6E
                // outside the block becomes 0xFF6E6E6E.
                row[size_t(x)] = (row[size_t(x)] & 0x00FFFFFFu) | (in ? 0u : 0xFF000000u);
            }
            ASSERT_TRUE(tile_store::put_row(doc->pixel_db.get(), y, 0, doc->width, row.data()));
        }
        // The mask bytes alone are not the whole selection; the document's own fields have to
        // agree with them, bounds included.
        doc->has_mask_selection = true;
        doc->frisket_shown = true;
        doc->selection_visible = false;
        doc->selection_bounds = block;
    }
    static void Fire(const char* event) {
        auto* responder = Zantiq::Orvella::DataBinding::EventResponderRegistry::instance()->find(event);
        EXPECT_NE(responder, nullptr) << event;
        if (responder) responder->onEvent(nullptr, nullptr, nullptr);
    }
    // A source that is not registered reads as -1, which equals none of the values expected at
    // opening or after Reset.
    static float Value(const char* name) { return Source<float>(name) ? Source<float>(name)->getValue() : -1.0f; }
    int Steps() { return countqueue(&doc->undo_queue); }
    std::string Menu(std::string* recorded = nullptr) {
        // The channel has to exist before the command runs and be read before it goes out of
        // scope, or the recorded line is lost.
        orvella_test::RecordingChannel channel;
        std::string answer = shell->handle({"command", "MenuTonalControl|Equalize"});
        if (recorded) *recorded = channel.text();
        return answer;
    }
    app_test::AnsweringDialogHost dialogs;
};

TEST_F(ProgramEqualizeDialog, AutoSetAndOKApplyTheHistogramsPointsAndRecordALineThatReplays) {
    NarrowRamp();
    const Pixels before = Read(doc);
    // The first values' line, for the first preview.
    ASSERT_EQ(Play("first.txt", "equalize black_point 0 white_point 255 gamma 128 gamma_width 256\n"), "");
    // The script's 0, 255 and 128 of 256 are the dialog's 0, 1 and 0.5, so these pixels are what
    // the opening preview must show.
    const Pixels firstValues = Read(doc);
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    // Counted after the undo, so that OK's single step is measured from the plain ramp.
    const int steps = Steps();
    // These starting values fail the checks below if the dialog's work never runs.
    float black = -1, white = -1;
    bool limited = true;
    Pixels opening, previewed;
    dialogs.work = [&] {
        EXPECT_EQ(Value("equalize-black"), 0.0f);
        EXPECT_EQ(Value("equalize-white"), 1.0f);
        EXPECT_EQ(Value("equalize-gamma"), 0.5f);
        limited = Source<bool>("equalize-ignore-selection-enabled") &&
                  Source<bool>("equalize-ignore-selection-enabled")->getValue();
        opening = Read(doc);
        Fire("onEqualizeAutoSetClick");
        black = Value("equalize-black");
        white = Value("equalize-white");
        previewed = Read(doc);
        return 1;
    };
    std::string recorded;
    ASSERT_EQ(Menu(&recorded), "");
    ASSERT_EQ(dialogs.asked.size(), 1u) << "the menu item answers";
    EXPECT_EQ(dialogs.asked[0], L"EffectsManager/FX Equalize");
    EXPECT_FALSE(limited) << "no selection: the area is the whole picture";
    EXPECT_EQ(opening, firstValues) << "the first values preview at once";
    // The ramp starts at 60 and ends at 160, about 0.24 and 0.63 of full scale; the limits leave
    // Auto Set some room around both ends.
    EXPECT_GT(black, 50.0f / 255.0f);
    EXPECT_LT(black, 80.0f / 255.0f);
    EXPECT_GT(white, 140.0f / 255.0f);
    EXPECT_LT(white, 170.0f / 255.0f);
    // Without this, a preview that changed nothing would also satisfy the comparison after OK.
    EXPECT_NE(previewed, before);
    EXPECT_EQ(Read(doc), previewed) << "OK keeps the preview";
    EXPECT_EQ(Steps(), steps + 1);
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Read(doc), before);
    ASSERT_NE(recorded.find("equalize black_point"), std::string::npos) << recorded;
    // Whatever was recorded ahead of the equalize line is cut off, and the replay starts from the
    // ramp that the undo brought back.
    ASSERT_EQ(Play("again.txt", recorded.substr(recorded.find("equalize"))), "");
    EXPECT_EQ(Read(doc), previewed) << "the recorded line replays to the dialog's pixels";
    // The next opening must start from the ramp again, or its pixels could not match firstValues.
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");

    // Every opening starts at the defaults; Reset brings them back.
    dialogs.work = [&] {
        EXPECT_EQ(Value("equalize-black"), 0.0f);
        // Gamma is moved by hand and the markers by Auto Set, so Reset has all three to put back.
        Source<float>("equalize-gamma")->setValue(0.3f, nullptr);
        Fire("onEqualizeAutoSetClick");
        Fire("onResetEffect");
        EXPECT_EQ(Value("equalize-black"), 0.0f);
        EXPECT_EQ(Value("equalize-white"), 1.0f);
        EXPECT_EQ(Value("equalize-gamma"), 0.5f);
        EXPECT_EQ(Read(doc), firstValues);
        return 0;
    };
    ASSERT_EQ(Menu(), "");
    // The message is evaluated only when the check fails, so front() is never called on an empty
    // list.
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

TEST_F(ProgramEqualizeDialog, TheWholePictureChoiceHasItsOwnSwitchThatTheHistogramAndAutoSetFollow) {
    // The ramp comes first: its rows have a zero top byte, so painting it later would wipe out the
    // mask.
    NarrowRamp();
    // The left half, levels 60 to about 110, selected.
    MaskSelection(Rect{0, 0, doc->height, int16_t(doc->width / 2)});
    float areaWhite = -1, wholeWhite = -1, areaBlack = -1;
    bool limited = false, switchFound = false, drawnAgain = false;
    dialogs.work = [&] {
        limited = Source<bool>("equalize-ignore-selection-enabled") &&
                  Source<bool>("equalize-ignore-selection-enabled")->getValue();
        Fire("onEqualizeAutoSetClick");
        areaBlack = Value("equalize-black");
        areaWhite = Value("equalize-white");
        // Puts the markers back, so the second Auto Set does not start from the area's result.
        Fire("onResetEffect");
        auto* ignore = Source<bool>("equalize-ignore-selection");
        switchFound = ignore != nullptr;
        // An ASSERT cannot be used in a lambda that returns a value, so the missing source is
        // noted here and asserted after the dialog.
        if (!ignore) return 0;
        auto* image = Source<Zantiq::Orvella::Platform::ImageBuffer*>("equalize-diagram");
        // Copies the pixels out, so the first drawing can still be compared after the image
        // changes; with no image the copy is empty.
        const auto drawn = [&] {
            std::vector<uint32_t> out;
            const Zantiq::Orvella::Platform::ImageBuffer* shown = image ? image->getValue() : nullptr;
            if (shown == nullptr) return out;
            for (unsigned long y = 0; y < 92; ++y)
                for (unsigned long x = 0; x < 280; ++x) out.push_back(shown->getSinglePixel(x, y));
            return out;
        };
        const std::vector<uint32_t> areaDrawn = drawn();
        ignore->setValue(true, nullptr);
        // An empty first copy does not count, as a histogram appearing for the first time is not
        // one drawn again.
        drawnAgain = !areaDrawn.empty() && drawn() != areaDrawn;
        Fire("onEqualizeAutoSetClick");
        wholeWhite = Value("equalize-white");
        return 0;
    };
    ASSERT_EQ(Menu(), "");
    EXPECT_TRUE(limited) << "a selection limits the area";
    ASSERT_TRUE(switchFound) << "the choice has a data source of its own";
    EXPECT_TRUE(drawnAgain) << "the control shows the whole picture's histogram";
    EXPECT_GT(areaBlack, 50.0f / 255.0f);
    // In a picture 101 wide the selected columns end at x = 49, level 109, or 0.43 of full scale.
    // The limit of 0.47 lies well below the whole ramp's 0.63, so an Auto Set that ignored the
    // selection would fail here.
    EXPECT_LT(areaWhite, 120.0f / 255.0f) << "the area's histogram ends near 110";
    EXPECT_GT(wholeWhite, 140.0f / 255.0f) << "the whole picture's ends near 160";
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

} // namespace program_equalize_dialog_test
