// Every item of the Effects menu in the program on screen, on a small painted
// canvas: recorded with its dialog's defaults (or, where the defaults change
// nothing, one setting moved) and OK, the script holds the item's line, and
// played on a new document of the same picture it paints the same picture;
// Cancel leaves the document as it was, with no step, and not marked changed
// while the dialog is open nor after. Apply Marbling recorded with its Undo
// replays to the picture the window shows, and a list of marbling steps
// replays from the script's text.
#include "window_fixture.h"

#include "app/headless_documents.h"
#include "color/color_sets.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "script/recording.h"
#include "selection/rect_selection.h"

#include <QAbstractSlider>
#include <QDialogButtonBox>
#include <QRadioButton>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QMenuBar>
#include <QMessageBox>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace effects_recording_window_test {
namespace {

using window_test::WindowTest;
namespace Orvella = Zantiq::Orvella;
namespace tile_store = Orvella::Picture::tile_store;

constexpr int kSide = 64;

// Presses the dialog's OK or Cancel as the user does; a question is agreed to.
void Press(QDialog& dialog, bool ok) {
    if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
        (void)window_test::AnswerQuestion(*box, true);
        return;
    }
    for (QDialogButtonBox* buttons : dialog.findChildren<QDialogButtonBox*>())
        if (QPushButton* b = buttons->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
            b != nullptr && b->isEnabled()) {
            b->click();
            return;
        }
    if (ok)
        dialog.accept();
    else
        dialog.reject();
}

// Answers every modal dialog that shows while it lives, after `shown` has
// worked it; a dialog that asks again and again is turned down in the end.
class ModalAnswers {
public:
    ModalAnswers(bool ok, std::function<void(QDialog&)> shown) {
        const auto look = [this, ok, shown] {
            if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            // Working a dialog turns the loop, which looks again meanwhile.
            if (dialog == nullptr || !dialog->isVisible() || mWorking) return;
            ++answered;
            mWorking = true;
            shown(*dialog);
            mWorking = false;
            Press(*dialog, ok && answered < 8);
        };
        QObject::connect(&mTimer, &QTimer::timeout, look);
        new window_test::DialogShowWatch(&mTimer, look);
        mTimer.start(2);
    }
    int answered = 0;

private:
    QTimer mTimer;
    bool mWorking = false;
};

// The slider of the dialog whose tip is `tip`, moved to `value`.
void MoveSlider(QDialog& dialog, const char* tip, int value) {
    for (QAbstractSlider* s : dialog.findChildren<QAbstractSlider*>())
        if (s->toolTip() == QString::fromLatin1(tip)) {
            s->setValue(value);
            return;
        }
    ADD_FAILURE() << dialog.windowTitle().toStdString() << " has no slider " << tip;
}

// The dialog's first text field typed into and left.
void TypeInto(QDialog& dialog, const char* text) {
    const QList<QLineEdit*> lines = dialog.findChildren<QLineEdit*>();
    if (lines.isEmpty()) {
        ADD_FAILURE() << dialog.windowTitle().toStdString() << " has no text field";
        return;
    }
    lines.front()->setText(QString::fromLatin1(text));
    Q_EMIT lines.front()->editingFinished();
}

class EffectsRecordingWindow : public WindowTest {
protected:
    // The canvas painted with two ramps and bands of blue.
    static void Paint(Picture::canvas* c) {
        std::vector<unsigned int> row(kSide);
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                const unsigned r = unsigned(x * 4), g = unsigned(y * 4), b = ((x + y) / 8) % 2 ? 220u : 30u;
                row[size_t(x)] = (r << 16) | (g << 8) | b;
            }
            ASSERT_TRUE(tile_store::put_row(c->pixel_db.get(), y, 0, kSide, row.data()));
        }
    }
    static void FinishWindowScript() {
        for (int turn = 0; turn < 100000 && Orvella::App::WindowScriptBusy(); ++turn) QCoreApplication::processEvents();
        ASSERT_FALSE(Orvella::App::WindowScriptBusy());
    }
    // The items under the Effects menu of the menu bar, in its order.
    std::vector<std::string> EffectItems() {
        std::vector<std::string> keys;
        std::function<void(QMenu*)> collect = [&](QMenu* menu) {
            Q_EMIT menu->aboutToShow();
            for (QAction* action : menu->actions()) {
                if (action->isSeparator()) continue;
                if (QMenu* sub = action->menu()) {
                    collect(sub);
                    continue;
                }
                const std::string key = action->objectName().toStdString();
                keys.push_back(key.empty() ? action->text().toStdString() : key);
            }
        };
        for (QAction* title : window().menuBar()->actions())
            if (title->menu() && title->text().remove(QLatin1Char('&')) == QStringLiteral("Effects"))
                collect(title->menu());
        return keys;
    }
    QAction* ActionOf(const std::string& key) {
        window().refreshCommandStates();
        if (QAction* a = window().action(key)) return a;
        for (QAction* a : window().menuBar()->findChildren<QAction*>())
            if (a->text().toStdString() == key) return a;
        return nullptr;
    }
    // Runs the item as a click on it does and answers its dialogs, modal or
    // beside the document: `settings` works each first, then OK or Cancel.
    // How many dialogs showed; `changedWhileOpen` says whether the document
    // was marked changed while one was up.
    int Run(const std::string& key, bool ok, const std::function<void(QDialog&)>& settings) {
        changedWhileOpen = false;
        QAction* action = ActionOf(key);
        EXPECT_TRUE(action != nullptr && action->isEnabled()) << key;
        if (action == nullptr) return 0;
        std::set<QWidget*> shownBefore;
        for (QDialog* d : window().findChildren<QDialog*>())
            if (d->isVisible()) shownBefore.insert(d);
        const auto work = [this, &settings](QDialog& dialog) {
            if (!qobject_cast<QMessageBox*>(&dialog) && settings) settings(dialog);
            TurnLoop();
            changedWhileOpen |= bool(document->changes);
        };
        Orvella::UI::SetAttendance(Orvella::UI::Attendance::Attended);
        int shown = 0;
        {
            ModalAnswers answers(ok, work);
            action->trigger();
            screen_check::Settle();
            shown = answers.answered;
        }
        for (int round = 0; round < 4 && Orvella::Effects::SemiModalDialog::current() != nullptr; ++round) {
            QDialog* beside = nullptr;
            for (QDialog* d : window().findChildren<QDialog*>())
                if (d->isVisible() && !shownBefore.count(d)) beside = d;
            if (beside == nullptr) break;
            ++shown;
            ModalAnswers questions(true, [](QDialog&) {});
            work(*beside);
            Press(*beside, ok);
            for (int turn = 0; turn < 10000 && Orvella::Effects::SemiModalDialog::current() != nullptr; ++turn)
                QCoreApplication::processEvents();
            screen_check::Settle();
        }
        EXPECT_EQ(Orvella::Effects::SemiModalDialog::current(), nullptr) << key << ": the dialog beside stays open";
        Orvella::UI::SetAttendance(Orvella::UI::Attendance::Automatic);
        return shown;
    }
    // The lines of a recording after its opening state (the lines an empty
    // recording has), its times left out.
    std::string LinesOf(const std::string& text) {
        std::string out;
        for (size_t at = 0; at < text.size();) {
            const size_t end = text.find('\n', at);
            const std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
            if (!opening.count(line) && line.find("_time ") == std::string::npos && line.rfind("start_random", 0) != 0)
                out += line + "\n";
            at = end == std::string::npos ? text.size() : end + 1;
        }
        return out;
    }
    void LearnOpening() {
        Menu("MenuScriptsPal|Record_Script");
        Menu("MenuScriptsPal|Record_Script");
        const std::string text = ExportRecording("empty.txt");
        for (size_t at = 0; at < text.size();) {
            const size_t end = text.find('\n', at);
            opening.insert(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
            at = end == std::string::npos ? text.size() : end + 1;
        }
    }
    // Pixels of two composites more than one level apart in a channel.
    static int Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
        if (a.size() != b.size()) return int(std::max(a.size(), b.size()));
        int n = 0;
        for (size_t i = 0; i < a.size(); ++i)
            for (int s = 0; s < 32; s += 8)
                if (std::abs(int((a[i] >> s) & 0xFF) - int((b[i] >> s) & 0xFF)) > 1) {
                    ++n;
                    break;
                }
        return n;
    }
    // A new painted document of the walk's size in front, and `setup` done on it.
    void PaintedDocument(const std::function<void()>& setup) {
        ASSERT_TRUE(Orvella::App::CloseEveryDocumentUnasked());
        ASSERT_NO_FATAL_FAILURE(NewDocumentInView(kSide, kSide));
        ASSERT_NO_FATAL_FAILURE(Paint(document));
        if (setup) setup();
        // As a document just saved: nothing marked changed.
        document->changes.setSilently(false);
        screen_check::Settle();
    }

    bool changedWhileOpen = false;
    std::set<std::string> opening;
};

// Items of the Effects menu the walk leaves out, each with why.
const std::map<std::string, const char*> kNotWalked = {
    {"MenuGradientsPal|Edit_Gradient", "opens the gradient editor: no pixels change"},
    {"MenuGradientsPal|Capture_Gradient", "stores a gradient under a name the user types: no pixels change"},
    {"MenuGradientsPal|Save_Gradient", "stores a gradient under a name the user types: no pixels change"},
    {"MenuOrientation|Free_Transform", "chooses the transform tool: pixels change only as its handles are dragged"},
    {"MenuOrientation|Move", "chooses the transform tool: pixels change only as its handles are dragged"},
    {"MenuOrientation|Scale", "chooses the transform tool: pixels change only as its handles are dragged"},
    {"MenuOrientation|Rotate", "chooses the transform tool: pixels change only as its handles are dragged"},
    {"MenuOrientation|Skew", "chooses the transform tool: pixels change only as its handles are dragged"},
    {"MenuOrientation|Distort", "chooses the transform tool: pixels change only as its handles are dragged"},
    {"MenuOrientation|PersDistort", "chooses the transform tool: pixels change only as its handles are dragged"},
    {"MenuOther|TransformDuplicate", "chooses the transform tool: pixels change only as its handles are dragged"},
    {"MenuOrientation|ResetRef", "no transform is open"},
    {"MenuOrientation|Commit", "no transform is open"},
    {"MenuOther|CancelTransformation", "no transform is open"},
    {"MenuOther|CreateReference", "turns a layer into a reference layer: no pixels change"},
    {"MenuOrientation|Set_Transform", "needs a reference layer"},
    {"MenuEsoterica|Auto_Clone", "paints with a cloning brush from a clone source until stopped"},
    {"MenuEsoterica|Auto_Quorrin", "paints with a cloning brush from a clone source until stopped"},
};

// Dialogs whose work while open is a step of its own, so that the document
// is changed while they are up: opening Make Mosaic on a canvas without
// tiles starts the mosaic, Serigraphy's Create Layer adds a layer.
const std::set<std::string> kChangesWhileOpen = {"MenuEsoterica|Make_Mosaic_Tessell", "MenuSurfaceControl|Serigraphy"};

TEST_F(EffectsRecordingWindow, EveryEffectRecordedWithItsDefaultsReplaysToTheSamePictureAndCancelChangesNothing) {
    ASSERT_NO_FATAL_FAILURE(NewDocumentInView(kSide, kSide));
    LearnOpening();
    // What an item needs on the document before it runs: Create Drop Shadow
    // a layer (a square of the picture pasted in place), Posterize Using
    // Colour Set colours in the current set.
    const std::vector<Orvella::Color::ColorSetEntry> setBefore =
        Orvella::Color::ColorSets::instance().currentSet().entries;
    const std::map<std::string, std::function<void()>> setups = {
        {"MenuObjects|Create_Drop_Shadow",
         [this] {
             ASSERT_TRUE(Orvella::Selection::make_rect_selection(document, Rect{16, 16, 44, 44},
                                                                 Orvella::Selection::kNew, true));
             for (const char* key : {"MenuEdit|Copy", "MenuEdit|Paste_In_Place"}) Menu(key);
         }},
        {"MenuTonalControl|Posterize_Color_Set",
         [] {
             auto& entries = Orvella::Color::ColorSets::instance().currentSet().entries;
             entries.clear();
             for (uint32_t colour : {0x000000u, 0xFFFFFFu, 0xC02020u, 0x2040C0u})
                 entries.push_back(Orvella::Color::ColorSetEntry{L"walk", colour});
         }},
    };
    // Where an item's defaults change nothing, the setting it is walked with
    // (a drag or click on the document for the dialogs that work from one).
    const std::map<std::string, std::function<void(QDialog&)>> settings = {
        {"MenuTonalControl|BrightnessContrast", [](QDialog& d) { MoveSlider(d, "Brightness (-100 to 100):", 300); }},
        {"MenuTonalControl|Correct_Colors", [](QDialog& d) { MoveSlider(d, "Brightness (-1 to 1):", 30); }},
        {"MenuSurfaceControl|Dye_Concentration",
         [](QDialog& d) {
             MoveSlider(d, "Maximum (0 to 8):", 300);
             MoveSlider(d, "Minimum (0 to 8):", 200);
         }},
        {"MenuSurfaceControl|Serigraphy",
         [this](QDialog& d) {
             QTest::mouseClick(view, Qt::LeftButton, {}, At(8, 8));
             TurnLoop();
             if (QPushButton* create = DialogButton(d, QStringLiteral("Create Layer"))) create->click();
             else ADD_FAILURE() << "no Create Layer button";
         }},
        {"MenuFocus|Smart_Blur", [](QDialog& d) { MoveSlider(d, "Amount (0 to 1):", 60); }},
        {"MenuFocus|Sharpen", [](QDialog& d) { MoveSlider(d, "Amount (0 to 100 pixels):", 40); }},
        {"MenuOrientation|RotateDlg", [](QDialog& d) { TypeInto(d, "28.65"); }}, // degrees: about half a radian
        {"MenuOrientation|ScaleDlg", [](QDialog& d) { TypeInto(d, "0.5"); }},
        {"MenuSurfaceControl|Image_Warp", [this](QDialog&) { Stroke({-10, -10}, {10, 8}); }},
        {"MenuEsoterica|Growth", [this](QDialog&) { DragOn(view, At(32, 32), At(52, 40)); }},
    };

    const std::vector<std::string> items = EffectItems();
    ASSERT_GT(items.size(), 40u);
    std::string report;
    for (const std::string& key : items) {
        SCOPED_TRACE(key);
        if (kNotWalked.count(key)) continue;
        const auto setup = setups.find(key);
        const std::function<void()> prepare = setup != setups.end() ? setup->second : std::function<void()>();
        const auto setting = settings.find(key);
        const std::function<void(QDialog&)> set = setting != settings.end() ? setting->second : nullptr;
        ASSERT_NO_FATAL_FAILURE(PaintedDocument(prepare));
        const std::vector<uint32_t> start = screen_check::Composite(document);

        // OK under a recording, then the recording played on a new document.
        Menu("MenuScriptsPal|Record_Script");
        ASSERT_TRUE(script_recording().full_recording);
        const int dialogs = Run(key, true, set);
        const std::vector<uint32_t> made = screen_check::Composite(document);
        Menu("MenuScriptsPal|Record_Script");
        ASSERT_FALSE(script_recording().full_recording);
        const std::string text = ExportRecording("effect.txt");
        const std::string lines = LinesOf(text);
        EXPECT_NE(made, start) << "the walk's settings change the picture";
        EXPECT_EQ(lines.find("\nundo\n"), std::string::npos) << lines;
        ASSERT_NO_FATAL_FAILURE(PaintedDocument(prepare));
        Menu("MenuScriptsPal|Playback_Script");
        FinishWindowScript();
        EXPECT_EQ(Differing(screen_check::Composite(document), made), 0)
            << "pixels the replay paints otherwise; the recording's lines:\n" << lines;
        // Its text reads back and plays (its numbers as the text form rounds them).
        ASSERT_NO_FATAL_FAILURE(PaintedDocument(prepare));
        EXPECT_EQ(shell->handle({"play", scratch.path() + "/effect.txt"}), "") << lines;
        FinishWindowScript();

        // Cancel: nothing changes, nothing is marked changed.
        if (dialogs > 0) {
            ASSERT_NO_FATAL_FAILURE(PaintedDocument(prepare));
            const int steps = Steps();
            EXPECT_FALSE(document->changes);
            (void)Run(key, false, set);
            EXPECT_EQ(screen_check::Composite(document), start) << "Cancel leaves the picture as it was";
            EXPECT_EQ(Steps(), steps) << "Cancel leaves no step";
            EXPECT_FALSE(document->changes) << "Cancel leaves the document unchanged";
            if (!kChangesWhileOpen.count(key))
                EXPECT_FALSE(changedWhileOpen) << "the open dialog marks the document changed";
            EXPECT_EQ(Mismatch(), "");
        }
        // The keywords of the lines the item recorded.
        std::string keywords;
        for (size_t at = 0; at < lines.size();) {
            const size_t end = lines.find('\n', at);
            const std::string word = lines.substr(at, lines.find_first_of(" \n", at) - at);
            if (!word.empty() && keywords.find(word) == std::string::npos) keywords += " " + word;
            at = end == std::string::npos ? lines.size() : end + 1;
        }
        report += "  " + key + ": " + std::to_string(dialogs) + " dialogs," + keywords + "\n";
    }
    Orvella::Color::ColorSets::instance().currentSet().entries = setBefore;
    for (const auto& [key, why] : kNotWalked) report += "  " + key + " not walked: " + why + "\n";
    std::fprintf(stderr, "The Effects menu walked:\n%s", report.c_str());
}

// The marbling of a session and its Undo: the recording holds the run's
// line, so the replay's undo takes back the marbling, not the stroke before.
// Motion Blur and Glass Distortion ask their angles in whole degrees, as
// Rotate and Bevel do; the lines they record keep their radians: 90 degrees
// is angle 1.57080 and direc 102946 / 65536 (the dialog's turn of 2 x 205888
// over 3.1415, rounded, printed as 16.16).
TEST_F(EffectsRecordingWindow, AnglesAreAskedInDegreesAndRecordedAsBefore) {
    struct Case {
        const char* item;
        const char* label;
        int least, most;
        const char* field;
        double recorded;
    };
    const double quarter = double(float(90.0 * 3.14159265358979323846 / 180.0));
    const Case cases[] = {
        {"MenuFocus|Motion_Blur", "Angle (0 to 180 degrees):", 0, 180, " angle ", 1.57080},
        {"MenuFocus|Glass_Distortion", "Direction (0 to 359 degrees):", 0, 359, " direc ",
         double(int64_t(double(float(quarter) * 205888.0f) * (1.0 / 65536.0) / 3.1415 * 65536.0 + 0.5)) / 65536.0},
    };
    ASSERT_NO_FATAL_FAILURE(LearnOpening());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        ASSERT_NO_FATAL_FAILURE(PaintedDocument(nullptr));
        Menu("MenuScriptsPal|Record_Script");
        bool found = false;
        const int dialogs = Run(c.item, true, [&](QDialog& dialog) {
            for (QLabel* label : dialog.findChildren<QLabel*>())
                EXPECT_FALSE(label->text().contains(QStringLiteral("radian"))) << label->text().toStdString();
            for (QSlider* slider : dialog.findChildren<QSlider*>()) {
                if (slider->toolTip() != QString::fromLatin1(c.label)) continue;
                found = true;
                EXPECT_EQ(slider->minimum(), c.least);
                EXPECT_EQ(slider->maximum(), c.most);
                EXPECT_EQ(slider->value(), 0);
                slider->setValue(90);
            }
        });
        Menu("MenuScriptsPal|Record_Script");
        EXPECT_GE(dialogs, 1);
        EXPECT_TRUE(found) << "no slider " << c.label;
        const std::string lines = LinesOf(ExportRecording("angle.txt"));
        const size_t at = lines.find(c.field);
        ASSERT_NE(at, std::string::npos) << lines;
        EXPECT_NEAR(std::atof(lines.c_str() + at + std::strlen(c.field)), c.recorded, 5e-5) << lines;
    }
}

TEST_F(EffectsRecordingWindow, AMarblingAndItsUndoReplayToThePictureOnScreen) {
    ASSERT_NO_FATAL_FAILURE(PaintedDocument({}));
    LearnOpening();
    Menu("MenuScriptsPal|Record_Script");
    Stroke({-20, -10}, {20, 10});
    const std::vector<uint32_t> stroked = screen_check::Composite(document);
    const auto reset = [](QDialog& d) {
        if (QPushButton* b = DialogButton(d, QStringLiteral("Reset"))) b->click();
    };
    ASSERT_EQ(Run("MenuEsoterica|Apply_Marbling", true, reset), 1);
    EXPECT_NE(screen_check::Composite(document), stroked) << "marbled";
    Menu("MenuEdit|Undo");
    ASSERT_EQ(screen_check::Composite(document), stroked);
    Menu("MenuScriptsPal|Record_Script");
    const std::string lines = LinesOf(ExportRecording("marbling.txt"));
    EXPECT_NE(lines.find("marbling quality "), std::string::npos) << lines;

    ASSERT_NO_FATAL_FAILURE(PaintedDocument({}));
    Menu("MenuScriptsPal|Playback_Script");
    FinishWindowScript();
    EXPECT_EQ(Differing(screen_check::Composite(document), stroked), 0) << lines;
}

// A list of marbling steps built with Add Step is recorded whole, each
// value as the dialog held it: its text plays back to the same picture.
TEST_F(EffectsRecordingWindow, AListOfMarblingStepsReplaysFromItsText) {
    ASSERT_NO_FATAL_FAILURE(PaintedDocument({}));
    LearnOpening();
    Menu("MenuScriptsPal|Record_Script");
    const auto steps = [](QDialog& d) {
        const auto button = [&d](const char* text) {
            QPushButton* b = DialogButton(d, QString::fromLatin1(text));
            ASSERT_NE(b, nullptr) << text;
            b->click();
        };
        button("Reset");
        button("Add Step");
        MoveSlider(d, "Pull (0 to 10):", 230);
        MoveSlider(d, "Spacing (0.01 to 1):", 333);
        button("Add Step");
        MoveSlider(d, "Waviness (0 to 10):", 175);
        for (QRadioButton* r : d.findChildren<QRadioButton*>())
            if (r->text() == QStringLiteral("Down")) r->click();
        MoveSlider(d, "Quality (1 to 4):", 2);
    };
    ASSERT_EQ(Run("MenuEsoterica|Apply_Marbling", true, steps), 1);
    const std::vector<uint32_t> marbled = screen_check::Composite(document);
    Menu("MenuScriptsPal|Record_Script");
    const std::string lines = LinesOf(ExportRecording("steps.txt"));
    EXPECT_NE(lines.find("marbling quality 2 steps 2\n"), std::string::npos) << lines;
    EXPECT_NE(lines.find("horizontal 0 spacing 0.333000004"), std::string::npos) << lines;

    ASSERT_NO_FATAL_FAILURE(PaintedDocument({}));
    ASSERT_EQ(shell->handle({"play", scratch.path() + "/steps.txt"}), "");
    FinishWindowScript();
    EXPECT_EQ(screen_check::Composite(document), marbled) << lines;
}

// Make Mosaic: opening starts the mosaic and a stroke lays tiles; Cancel
// takes both back at once. The picture, the steps, the change mark and the
// tiles are as they were, and a recording of it all replays to the picture
// it started from.
TEST_F(EffectsRecordingWindow, CancellingMakeMosaicLeavesTheDocumentAsItWas) {
    ASSERT_NO_FATAL_FAILURE(PaintedDocument({}));
    const std::vector<uint32_t> start = screen_check::Composite(document);
    const int steps = Steps();
    Menu("MenuScriptsPal|Record_Script");
    std::vector<uint32_t> laid;
    const auto lay = [&](QDialog&) {
        EXPECT_NE(screen_check::Composite(document), start) << "the mosaic started";
        Stroke({-20, 0}, {20, 0});
        laid = screen_check::Composite(document);
        EXPECT_GE(Steps(), steps + 2) << "the start and the stroke";
    };
    ASSERT_EQ(Run("MenuEsoterica|Make_Mosaic_Tessell", false, lay), 1);
    EXPECT_FALSE(laid.empty());
    EXPECT_EQ(screen_check::Composite(document), start);
    EXPECT_EQ(Steps(), steps);
    EXPECT_EQ(countqueue(document->get_redo_stack()), 0) << "nothing to redo";
    EXPECT_FALSE(document->changes);
    EXPECT_TRUE(document->mosaic_tiles.next == nullptr || emptyqueue(&document->mosaic_tiles)) << "no tiles";
    EXPECT_EQ(Mismatch(), "");
    Menu("MenuScriptsPal|Record_Script");
    const std::string lines = LinesOf(ExportRecording("mosaic.txt"));

    ASSERT_NO_FATAL_FAILURE(PaintedDocument({}));
    Menu("MenuScriptsPal|Playback_Script");
    FinishWindowScript();
    EXPECT_EQ(screen_check::Composite(document), start) << lines;
}

// Brightness/Contrast previews on the document without marking it changed:
// no star in the title while the dialog is open nor after Cancel; OK marks it.
TEST_F(EffectsRecordingWindow, BrightnessContrastMarksTheDocumentChangedOnlyOnOk) {
    ASSERT_NO_FATAL_FAILURE(PaintedDocument({}));
    const std::vector<uint32_t> start = screen_check::Composite(document);
    const auto starred = [this] { return window().windowTitle().contains(QLatin1Char('*')); };
    ASSERT_FALSE(starred()) << window().windowTitle().toStdString();
    bool previewed = false, starredWhileOpen = false;
    const auto brighter = [&](QDialog& d) {
        MoveSlider(d, "Brightness (-100 to 100):", 400);
        TurnLoop();
        previewed = screen_check::Composite(document) != start;
        starredWhileOpen = starred();
    };
    ASSERT_EQ(Run("MenuTonalControl|BrightnessContrast", false, brighter), 1);
    EXPECT_TRUE(previewed) << "the preview shows on the document";
    EXPECT_FALSE(starredWhileOpen) << window().windowTitle().toStdString();
    EXPECT_FALSE(changedWhileOpen);
    EXPECT_EQ(screen_check::Composite(document), start);
    EXPECT_FALSE(document->changes);
    EXPECT_FALSE(starred()) << window().windowTitle().toStdString();

    ASSERT_EQ(Run("MenuTonalControl|BrightnessContrast", true, brighter), 1);
    EXPECT_FALSE(starredWhileOpen);
    EXPECT_NE(screen_check::Composite(document), start);
    EXPECT_TRUE(document->changes);
    EXPECT_TRUE(starred()) << window().windowTitle().toStdString();
}

} // namespace
} // namespace effects_recording_window_test
