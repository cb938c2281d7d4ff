// The weave editor palette in the started program: the Window menu shows
// it with the current weave's draft; its texts and tie-up, applied, become
// the weave's draft; its fibre sliders and fibre type change the threads and
// follow a weave chosen elsewhere; its buttons take the weave's colours into
// a new colour set and back and save the weave into its library.
#include "window_fixture.h"

#include "app/headless_documents.h"
#include "commands/update_dispatch.h"
#include "content/types/color_set_library.h"
#include "content/types/typed_libraries.h"
#include "content/types/weave_editor.h"
#include "content/types/weave_item.h"
#include "content/types/weaving.h"
#include "script/recording.h"

#include <QCheckBox>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

namespace {

using WeaveEditorWindow = window_test::WindowTest;
namespace Content = Zantiq::Orvella::Content;

// Finds the first child of type W by the text a user sees on it: the tool tip of a slider, the
// placeholder of a line edit, the caption of anything else. A miss is recorded as a failure and
// gives null, so callers still check the pointer before using it.
template <class W> W* ControlOf(QWidget* in, const QString& text) {
    for (W* w : in->findChildren<W*>()) {
        // The choice has to be made at compile time, since QSlider has no text() and the last
        // branch would not compile for it.
        if constexpr (std::is_same_v<W, QSlider>) {
            if (w->toolTip() == text) return w;
        } else if constexpr (std::is_same_v<W, QLineEdit>) {
            if (w->placeholderText() == text) return w;
        } else {
            if (w->text() == text) return w;
        }
    }
    // This marks the test as failed but does not stop it; the caller's own ASSERT does that.
    ADD_FAILURE() << "no control " << text.toStdString();
    return nullptr;
}

// Each test starts from the weave as launched: a launch of its own.
class WeaveEditorPalette : public window_test::OwnStartWindowTest {
protected:
    // The base start comes first because window() is used right after it. A fatal failure here
    // keeps the test body from running, so the tests use palette without checking it again.
    void SetUp() override {
        OwnStartWindowTest::SetUp();
        palette = window().palette("WeaveEditor");
        ASSERT_NE(palette, nullptr);
        ASSERT_TRUE(palette->isHidden()) << "the workspace keeps it closed";
        Menu("Panel|WeaveEditor");
        ASSERT_FALSE(palette->isHidden());
    }
    // The ASSERT leaves only this helper: after a missing button the calling test runs on, already
    // marked as failed.
    void Click(const QString& text) {
        QPushButton* button = ControlOf<QPushButton>(palette, text);
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Selects by key through the library's own list and not through the editor, so a test can see
    // whether the editor follows a choice made outside it.
    void ChooseWeave(const std::wstring& key) {
        Content::WeaveLibrary* weaves = Content::WeaveLibrary::Current();
        ASSERT_NE(weaves, nullptr);
        weaves->List().setSelectedIndex(weaves->List().getIndexOfKey(weaves->GetItem(key)));
    }
    QDockWidget* palette = nullptr;
};

// The two line edits are looked up once and read again after another weave is chosen, so the
// palette has to refresh its controls in place and not rebuild them.
TEST_F(WeaveEditorPalette, TheDraftTextsShowAndApply) {
    QLineEdit* threading = ControlOf<QLineEdit>(palette, QStringLiteral("Threading"));
    QLineEdit* tieup = ControlOf<QLineEdit>(palette, QStringLiteral("Tie-up (one group of shafts per treadle)"));
    ASSERT_NE(threading, nullptr);
    ASSERT_NE(tieup, nullptr);
    Content::weaving* w = Content::weaving::instance();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(threading->text().toStdString(), w->threading_text) << "the current weave's draft shows";

    // A weave chosen in the weaves panel shows in the editor.
    ChooseWeave(L"Tartan");
    EXPECT_EQ(threading->text().toStdString(), Content::weaving::instance()->threading_text);

    // The range 1-4 expands to the four threads 1, 2, 3, 4, hence the length of 4 below. The four
    // tie-up groups set one shaft each along the diagonal, so [3][3] is 1 and [0][1] is 0, while
    // index 4 is a fifth treadle that the text leaves out.
    threading->setText(QStringLiteral("1-4"));
    tieup->setText(QStringLiteral("1000 0100 0010 0001"));
    Click(QStringLiteral("Apply Draft"));
    w = Content::weaving::instance();
    EXPECT_EQ(w->threading_text, "1-4");
    EXPECT_EQ(w->threading_length, 4);
    EXPECT_EQ(w->tieup[3][3], 1);
    EXPECT_EQ(w->tieup[0][1], 0);
    EXPECT_EQ(w->tieup[4][0], 0) << "treadles not named are cleared";

    // A tie-up that is not one, and a text that does not expand, are
    // refused with a message, the draft kept.
    const std::size_t told = reporter.lines.size();
    // The threading field still holds the valid 1-4, so the refusal can only come from the x in
    // the tie-up.
    tieup->setText(QStringLiteral("10x1"));
    Click(QStringLiteral("Apply Draft"));
    EXPECT_EQ(Content::weaving::instance()->tieup[3][3], 1);
    // The good tie-up goes back first, which leaves the unclosed brackets in the threading as the
    // only fault.
    tieup->setText(QStringLiteral("1000 0100 0010 0001"));
    threading->setText(QStringLiteral("1-4 ((2"));
    Click(QStringLiteral("Apply Draft"));
    EXPECT_EQ(Content::weaving::instance()->threading_text, "1-4");
    // Two refused applies give exactly one message each. This has to hold before back() is read,
    // as the last message is then the one about the threading.
    ASSERT_EQ(reporter.lines.size(), told + 2);
    EXPECT_NE(reporter.lines.back().find("threading text does not expand"), std::string::npos)
        << reporter.lines.back();
}

TEST_F(WeaveEditorPalette, FibreSlidersAndTypeChangeTheThreads) {
    QSlider* hScale = ControlOf<QSlider>(palette, QStringLiteral("Horizontal scale"));
    QSlider* hThickness = ControlOf<QSlider>(palette, QStringLiteral("Horizontal thickness"));
    QCheckBox* shaded = ControlOf<QCheckBox>(palette, QStringLiteral("Shaded fibres"));
    ASSERT_NE(hScale, nullptr);
    ASSERT_NE(hThickness, nullptr);
    ASSERT_NE(shaded, nullptr);
    // The sliders show the current weave's settings.
    EXPECT_EQ(hScale->value(), Content::WeaveGlobals::instance().h_scale >> 16);

    // Scale and thickness together give the thread: 25 percent of 8 is a thickness of 2, and the
    // remaining 6 is the spacing. The global scale becomes 8 << 16, which is 524288.
    hScale->setValue(8);
    hThickness->setValue(25);
    Content::weaving* w = Content::weaving::instance();
    EXPECT_EQ(Content::WeaveGlobals::instance().h_scale, 8 << 16);
    EXPECT_EQ(w->warp_thickness, 2);
    EXPECT_EQ(w->warp_spacing, 6);

    // Read before the click, so the test holds whichever type the current weave starts with.
    const bool wasShaded = w->render_type == Content::kWeaveShaded;
    EXPECT_EQ(shaded->isChecked(), wasShaded);
    shaded->click();
    EXPECT_EQ(Content::weaving::instance()->render_type, wasShaded ? Content::kWeaveFlat : Content::kWeaveShaded);

    // A weave chosen elsewhere moves the sliders and the check box.
    ChooseWeave(L"Point Twill");
    EXPECT_EQ(hScale->value(), Content::WeaveGlobals::instance().h_scale >> 16);
    EXPECT_EQ(shaded->isChecked(), Content::weaving::instance()->render_type == Content::kWeaveShaded);
}

TEST_F(WeaveEditorPalette, ColoursGoToAColourSetAndComeBack) {
    ChooseWeave(L"Plain Weave");
    Content::weaving* w = Content::weaving::instance();
    const std::string letters = Content::weaving_color_set_letters(*w);
    ASSERT_FALSE(letters.empty());
    Click(QStringLiteral("Get Colour Set"));
    Content::ColorSetLibrary* set = Content::ColorSetLibrary::Current();
    ASSERT_NE(set, nullptr) << "the new colour set is current";
    // Must stop the test on a mismatch, because the loop below indexes the set by the number of
    // letters.
    ASSERT_EQ(set->ItemCount(), letters.size());
    for (std::size_t i = 0; i < letters.size(); ++i)
        EXPECT_EQ(set->Colour(i)->GetKey(), std::wstring(1, wchar_t(letters[i])));
    // The warp's letter comes first, with the warp's colour.
    EXPECT_EQ(set->Colour(0)->colour, w->warp_colors.at(0));
    // The warp's colour changed in the set comes back into the weave.
    set->Colour(0)->colour = 0x123456;
    Click(QStringLiteral("Put Colour Set"));
    EXPECT_EQ(Content::weaving::instance()->warp_colors.at(0), 0x123456u);
}

TEST_F(WeaveEditorPalette, SaveWeaveAddsItUnderTheNameGiven) {
    Content::WeaveLibrary* weaves = Content::WeaveLibrary::Current();
    ASSERT_NE(weaves, nullptr);
    const std::size_t before = weaves->CountVisible();
    // Written straight into the current weave, with no field filled and no Apply, so finding G in
    // the saved item shows that saving reads the live weave.
    Content::weaving::instance()->warp_color_text = "G";
    // Set up before the click, because the dialog opens and is answered while the click is being
    // handled.
    WhenDialogShows([](QDialog& dialog) {
        for (QLineEdit* field : dialog.findChildren<QLineEdit*>()) field->setText(QStringLiteral("My Weave"));
        dialog.accept();
    });
    Click(QStringLiteral("Save Weave"));
    EXPECT_EQ(dialogsShown, 1);
    EXPECT_EQ(weaves->CountVisible(), before + 1);
    // The saved weave is expected to be the selected item; the cast gives null if the selection is
    // of another type.
    auto* mine = dynamic_cast<Content::Weave*>(weaves->GetSelected(true));
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->GetKey(), L"My Weave");
    Content::weaving stored;
    // Unpacks the item into a separate weaving, so the check reads what was stored and not the
    // live weave, which holds G anyway.
    ASSERT_TRUE(mine->ToWeaving(&stored));
    EXPECT_EQ(stored.warp_color_text, "G");
}

TEST_F(WeaveEditorPalette, ARecordingStartsWithTheWeaveAndReplaysTheEdits) {
    ChooseWeave(L"Tartan");
    Zantiq::Orvella::UI::SetAttendance(Zantiq::Orvella::UI::Attendance::Automatic);
    // The same menu entry starts the recording here and ends it further down; full_recording tells
    // which state it is in.
    Menu("MenuScriptsPal|Record_Script");
    ASSERT_TRUE(script_recording().full_recording);
    QLineEdit* weft = ControlOf<QLineEdit>(palette, QStringLiteral("Weft colours"));
    QSlider* vScale = ControlOf<QSlider>(palette, QStringLiteral("Vertical scale"));
    ASSERT_NE(weft, nullptr);
    ASSERT_NE(vScale, nullptr);
    weft->setText(QStringLiteral("BY"));
    Click(QStringLiteral("Apply Draft"));
    vScale->setValue(6);
    Menu("MenuScriptsPal|Record_Script");
    ASSERT_FALSE(script_recording().full_recording);
    const std::string text = ExportRecording("weave.txt");
    // The line end belongs to each pattern, so v_scale_slider 6 cannot match a longer number such
    // as 60.
    for (const char* line : {"weaving \"Orvella Weaves\" \"Tartan\"\n", "weft_color_pattern \"BY\"\n",
                             "v_scale_slider 6\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
    // The quote after the word keeps the first search from matching weaving_draft.
    EXPECT_LT(text.find("weaving \""), text.find("weaving_draft")) << "the weave opens the recording";

    // Another weave; the recording played in the window brings the edits back.
    ChooseWeave(L"Plain Weave");
    ASSERT_EQ(shell->handle({"play", scratch.path() + "/weave.txt"}), "");
    // The script plays on through the event loop after handle returns, so events are pumped until
    // it is done. The turn limit keeps a script that never ends from hanging the test.
    for (int turn = 0; turn < 100000 && Zantiq::Orvella::App::WindowScriptBusy(); ++turn)
        QCoreApplication::processEvents();
    Content::weaving* w = Content::weaving::instance();
    EXPECT_EQ(w->weft_color_text, "BY");
    EXPECT_EQ(Content::WeaveGlobals::instance().v_scale, 6 << 16);
    EXPECT_EQ(vScale->value(), 6) << "the slider follows the played line";
    EXPECT_EQ(weft->text(), QStringLiteral("BY"));
}

} // namespace
