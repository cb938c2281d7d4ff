// Rotate Selection, Scale Selection and the transform's flips in the started
// program: chosen from the Orientation menu, each change in the dialog
// reshapes the frame as it was when the dialog opened, and OK commits the
// transform as one undo step and one recorded "transform" line.
#include "answering_dialogs.h"
#include "held_transform.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "picture/undo.h"
#include "platform/core/registered.h"
#include "program_fixture.h"
#include "selection/rect_selection.h"
#include "selection/selection_state.h"
#include "support/session_text.h"
#include "transform/selection_dialogs.h"
#include "transform/transform_drags.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace program_selection_dialogs_test {

namespace T = Zantiq::Orvella::Transform;
using app_test::RegisteredSource;

// Fixture for the menu commands that turn, scale and flip a selection. Dialogs are answered by a
// callback, `dialogs.work`, which runs while the dialog is open. It drives the dialog through its
// registered sources and returns 1 for OK or 0 for Cancel. Tests therefore read the frame inside
// that callback and judge pixels, undo steps and recorded text after the command returns.
class ProgramSelectionDialogs : public app_test::DocumentProgramTest {
protected:
    void SetUp() override {
        app_test::DocumentProgramTest::SetUp();
        dialogs.install();
        // Registers a pointer to a member of this fixture, so TearDown has to clear the slot
        // before the fixture is destroyed.
        Registered<T::ITransformPlayback>::set(&held);
    }
    // Undoes SetUp in reverse order, with the base fixture last, because the program it holds was
    // running before the two test doubles were put in.
    void TearDown() override {
        Registered<T::ITransformPlayback>::set(nullptr);
        dialogs.uninstall();
        app_test::DocumentProgramTest::TearDown();
    }
    // Yields the handler's reply, where an empty string means success. A cancelled dialog also
    // replies with an empty string, so the reply alone does not show that anything was committed.
    std::string Command(const char* key) { return shell->handle({"command", key}); }
    int Steps() { return countqueue(&doc->undo_queue); }
    Picture::layer* Current() { return dynamic_cast<Picture::layer*>(doc->selected_cruiser); }
    // Reads one pixel given in canvas coordinates; subtracting the layer's `h` and `v` gives its
    // own. The result of `get_row` is ignored on purpose: if it writes nothing, the preset
    // 0xFF000000 is the answer.
    static uint32_t At(Picture::picture* p, int x, int y) {
        uint32_t v = 0xFF000000u;
        (void)tile_store::get_row(p->pixel_db.get(), y - p->v, x - p->h, 1, &v);
        return v;
    }
    // A new layer whose patch over [20, 60) x [10, 30) has a colour of its own
    // in every column.
    void Patch() {
        ASSERT_EQ(Command("MenuLayers|New_Layer"), "");
        Picture::layer* l = Current();
        ASSERT_NE(l, nullptr);
        for (int y = 10; y < 30; ++y)
            for (int x = 20; x < 60; ++x) {
                // Both factors keep their channel within a byte: x up to 59 gives 236 and y up to
                // 29 gives 232. Pixel (20, 10) becomes 0x500050. No two pixels of the patch share
                // a colour, so a moved pixel can be recognised.
                const uint32_t c = uint32_t(x * 4) << 16 | uint32_t(y * 8);
                ASSERT_TRUE(tile_store::put_row(l->pixel_db.get(), y - l->v, x - l->h, 1, &c));
            }
    }
    // Samples the canvas square from (0, 0) to (99, 99) row by row, whatever the layer's own
    // offset and size are, so snapshots taken before and after a transform can be compared.
    // Without a selected layer all entries are 0.
    std::vector<uint32_t> Shown() {
        Picture::layer* l = Current();
        std::vector<uint32_t> out;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x) out.push_back(l ? At(l, x, y) : 0u);
        return out;
    }
    // The open frame's corners.
    std::vector<double> Corners() {
        std::vector<double> out;
        // With no open transform the list stays empty, and ExpectCorners then fails on the size
        // instead of reading a missing frame.
        if (held.open() == nullptr) return out;
        for (const auto& c : held.open()->Handles().corners) {
            out.push_back(c.x);
            out.push_back(c.y);
        }
        return out;
    }
    static void ExpectCorners(const std::vector<double>& got, const std::vector<double>& want) {
        // Ends the helper on a size mismatch, since the loop indexes both lists by the length of
        // `got`.
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-9) << "coordinate " << i;
    }
    // The frame [20, 60) x [10, 30) turned by `a` about its centre (40, 20) as
    // the transform's rotation turns it (its corners snapped to pixels).
    static std::vector<double> Turned(double a) {
        T::CHandles h;
        // The rectangle is given as top, left, bottom, right: rows 10 to 30 and columns 20 to 60.
        h.Init(Rect{10, 20, 30, 60});
        T::CTransformDrags(h).DoRotate(a);
        std::vector<double> out;
        for (const auto& c : h.corners) {
            out.push_back(c.x);
            out.push_back(c.y);
        }
        return out;
    }
    // Counts recorded transforms by the words each such line contains, so other recorded text does
    // not disturb the count.
    static int Lines(const std::string& text) {
        int n = 0;
        for (size_t at = text.find("transform center"); at != std::string::npos;
             at = text.find("transform center", at + 1))
            ++n;
        return n;
    }

    app_test::AnsweringDialogHost dialogs;
    app_test::HeldTransform held;
};

TEST_F(ProgramSelectionDialogs, EachAngleTurnsTheFrameAsItOpenedAndOkCommitsOneRecordedStep) {
    Patch();
    const std::vector<uint32_t> before = Shown();
    const int steps = Steps();
    std::vector<double> atHalf, atOne, atZero;
    dialogs.work = [&] {
        auto* angle = RegisteredSource<float>(T::kRotateAngleSource);
        // A missing source answers Cancel, so the checks after the command fail instead of the
        // callback using a null pointer.
        if (angle == nullptr) return 0;
        angle->setValue(0.5f, nullptr);
        atHalf = Corners();
        angle->setValue(0.0f, nullptr);
        atZero = Corners();
        // Two changes without a return to 0 between them: an angle added to the previous one would
        // end at 1.5 instead of 1.
        angle->setValue(0.5f, nullptr);
        angle->setValue(1.0f, nullptr);
        atOne = Corners();
        return 1;
    };
    std::string recorded;
    {
        // The channel lives only in this block, so the undo and the replay below are not recorded
        // into the same text.
        orvella_test::RecordingChannel recording;
        ASSERT_EQ(Command("MenuOrientation|RotateDlg"), "");
        recorded = recording.text();
    }
    ASSERT_EQ(dialogs.asked, std::vector<std::wstring>{T::kRotateSelectionLayout});
    ExpectCorners(atHalf, Turned(double(0.5f)));
    ExpectCorners(atZero, Turned(0));
    // Corners are snapped to pixels, so two angles could give equal frames. This makes sure the
    // next check can tell 1 from 1.5.
    EXPECT_FALSE(Turned(1.0) == Turned(1.5));
    // Turned by 1 from where it opened, not by 1.5.
    ExpectCorners(atOne, Turned(1.0));
    EXPECT_TRUE(held.applied);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(Lines(recorded), 1) << recorded;
    const std::vector<uint32_t> turned = Shown();
    EXPECT_FALSE(turned == before);
    EXPECT_EQ(RegisteredSource<float>(T::kRotateAngleSource), nullptr) << "the dialog's source leaves with it";

    // The recorded line plays the same step again.
    ASSERT_EQ(Command("MenuEdit|Undo"), "");
    EXPECT_TRUE(Shown() == before);
    ASSERT_EQ(Play(recorded), "");
    EXPECT_TRUE(Shown() == turned);
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

TEST_F(ProgramSelectionDialogs, ACancelledDialogLeavesTheLayerAndRecordsNothingAndTheNextOneOpens) {
    Patch();
    // Part of the patch selected.
    ASSERT_TRUE(Zantiq::Orvella::Selection::make_rect_selection(doc, Rect{15, 30, 25, 50}, Zantiq::Orvella::Selection::kNew, true));
    const std::vector<uint32_t> before = Shown();
    const int steps = Steps();
    // Rotate comes round again at the end to show that a cancelled transform does not block a
    // later dialog, of the other kind or the same.
    for (const char* key : {"MenuOrientation|RotateDlg", "MenuOrientation|ScaleDlg", "MenuOrientation|RotateDlg"}) {
        SCOPED_TRACE(key);
        dialogs.work = [&] {
            // Only the open dialog's source is expected to be found; the other lookup gives null
            // and is skipped. The value is changed before cancelling, so there is a reshaped frame
            // to throw away.
            for (const char* name : {T::kRotateAngleSource, T::kScaleHorizontalSource})
                if (auto* s = RegisteredSource<float>(name)) s->setValue(0.75f, nullptr);
            return 0;
        };
        orvella_test::RecordingChannel recording;
        ASSERT_EQ(Command(key), "");
        EXPECT_EQ(Lines(recording.text()), 0);
        EXPECT_EQ(Steps(), steps);
        EXPECT_TRUE(Shown() == before);
    }
    EXPECT_EQ(dialogs.asked, (std::vector<std::wstring>{T::kRotateSelectionLayout, T::kScaleSelectionLayout,
                                                        T::kRotateSelectionLayout}));
}

TEST_F(ProgramSelectionDialogs, TheScaleFactorsAreAbsoluteAndTiedWhileTheRatioIsOn) {
    Patch();
    struct Step {
        bool ratio;
        float horizontal;
        std::vector<double> corners; // the frame [20, 60) x [10, 30) about (40, 20)
    };
    // Half the frame is 20 wide and 10 high. Factor 2 with the ratio on gives 40 and 20, so x runs
    // 0 to 80 and y 0 to 40. Then 0.25 after 0.5 gives 40 ± 5, where multiplying the two would
    // give 40 ± 2.5. Factor 0 collapses the width onto x = 40.
    const Step steps[] = {
        {true, 2.0f, {0, 0, 80, 0, 80, 40, 0, 40}},
        {false, 0.5f, {30, 10, 50, 10, 50, 30, 30, 30}},
        {false, 0.25f, {35, 10, 45, 10, 45, 30, 35, 30}},
        {false, 0.0f, {40, 10, 40, 10, 40, 30, 40, 30}},
    };
    std::vector<std::vector<double>> seen;
    std::vector<float> verticals;
    dialogs.work = [&] {
        auto* h = RegisteredSource<float>(T::kScaleHorizontalSource);
        auto* v = RegisteredSource<float>(T::kScaleVerticalSource);
        auto* ratio = RegisteredSource<bool>(T::kScaleRatioSource);
        if (!h || !v || !ratio) return 0;
        for (const Step& s : steps) {
            ratio->setValue(s.ratio, nullptr);
            // The tied step left the vertical factor at 2. It is put back to 1 after the ratio is
            // switched off and before the horizontal factor changes, so the height stays 10 to 30.
            if (!s.ratio) v->setValue(1.0f, nullptr);
            h->setValue(s.horizontal, nullptr);
            seen.push_back(Corners());
            verticals.push_back(v->getValue());
        }
        v->setValue(1.0f, nullptr);
        // Replaces the collapsed width before OK. The ratio is still off, so only the width
        // changes: 20 * 1.5 = 30 either side of 40, giving 10 to 70.
        h->setValue(1.5f, nullptr);
        return 1;
    };
    const int before = Steps();
    ASSERT_EQ(Command("MenuOrientation|ScaleDlg"), "");
    // Also catches the callback's early return, and guards the indexing of `steps` and `verticals`
    // below.
    ASSERT_EQ(seen.size(), std::size(steps));
    for (size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(i);
        ExpectCorners(seen[i], steps[i].corners);
        EXPECT_EQ(verticals[i], steps[i].ratio ? steps[i].horizontal : 1.0f);
    }
    EXPECT_EQ(Steps(), before + 1);
    // Committed at 1.5 times the width.
    ExpectCorners({held.frame.corners[0].x, held.frame.corners[1].x}, {10, 70});
}

TEST_F(ProgramSelectionDialogs, TheFlipsMirrorTheLayerAboutTheFramesCentreInOneRecordedStep) {
    struct Case {
        const char* key;
        int fromX, fromY, toX, toY; // a pixel and where the flip puts it
        std::vector<double> corners;  // the frame [20, 60) x [10, 30) mirrored
    };
    // A mirrored column is 79 - x, so 20 goes to 59; a mirrored row is 39 - y, so 10 goes to 29.
    // Corners keep their place in the list: the first moves from (20, 10) to (60, 10) in the
    // horizontal flip.
    const Case cases[] = {
        {"MenuOrientation|FlipHorizontalTransform", 20, 12, 59, 12, {60, 10, 20, 10, 20, 30, 60, 30}},
        {"MenuOrientation|FlipVerticalTransform", 21, 10, 21, 29, {20, 30, 60, 30, 60, 10, 20, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // A fresh layer for each case, so the second flip does not start from the result of the
        // first.
        Patch();
        const uint32_t colour = At(Current(), c.fromX, c.fromY);
        const int steps = Steps();
        std::string recorded;
        {
            orvella_test::RecordingChannel recording;
            ASSERT_EQ(Command(c.key), "");
            recorded = recording.text();
        }
        EXPECT_TRUE(dialogs.asked.empty()) << "no dialog";
        EXPECT_EQ(Steps(), steps + 1);
        EXPECT_EQ(Lines(recorded), 1);
        std::vector<double> corners;
        for (const auto& n : held.frame.corners) {
            corners.push_back(n.x);
            corners.push_back(n.y);
        }
        ExpectCorners(corners, c.corners);
        // The far side now holds the near side's colour. (The renderer samples
        // at pixel corners, which puts a mirrored pixel one further on.)
        const int dx = c.toX != c.fromX ? 1 : 0, dy = c.toY != c.fromY ? 1 : 0;
        const uint32_t there = At(Current(), c.toX, c.toY), past = At(Current(), c.toX + dx, c.toY + dy);
        EXPECT_TRUE(there == colour || past == colour) << std::hex << there << " " << past << " " << colour;
        // Rules out a copy that leaves the near side as it was; the patch has this colour in one
        // pixel only.
        EXPECT_NE(At(Current(), c.fromX, c.fromY), colour);
    }
}

// Uses no fixture, so no program is started and the dialogs get a null transform.
TEST(SelectionDialogsAlone, WithoutAnOpenTransformTheFactorsChangeOnlyTheirSources) {
    T::ScaleSelectDialog dialog(nullptr);
    dialog.executeHorizontalFlip();
    EXPECT_FALSE(dialog.ratio.getValue());
    EXPECT_EQ(dialog.horizontal.getValue(), -1.0f);
    EXPECT_EQ(dialog.vertical.getValue(), 1.0f);
    // The second flip puts the horizontal factor back to 1: each flip sets both factors outright
    // and does not build on the one before.
    dialog.executeVerticalFlip();
    EXPECT_EQ(dialog.horizontal.getValue(), 1.0f);
    EXPECT_EQ(dialog.vertical.getValue(), -1.0f);
    T::RotateSelectDialog rotate(nullptr);
    EXPECT_EQ(rotate.execute(), 0) << "no dialog without the framework";
    // Nothing is checked afterwards; the test only needs the change to be harmless when there is
    // no transform to turn.
    rotate.angle.setValue(1.0f, nullptr);
}

} // namespace program_selection_dialogs_test
