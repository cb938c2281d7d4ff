// A painter's session recorded in the program on screen and replayed by a new
// program without a display: choosing variants in the brush selector, tools,
// pauses and effects as the painter does, and the two saved pictures compared
// pixel for pixel. Shared by the test files of recorded sessions.
#pragma once

#include "window_fixture.h"

#include "effects/semi_modal_dialog.h"
#include "script/recording.h"
#include "tools/tool_numbers.h"

#include <QImage>
#include <QListWidget>
#include <QMessageBox>
#include <QToolButton>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace session_replay {

namespace Orvella = Zantiq::Orvella;

// How two saved pictures differ: the pixels whose colour differs and the
// largest difference in a channel.
struct PictureDifference {
    int pixels = 0;
    int most = 0;
};

inline PictureDifference Compare(const QImage& a, const QImage& b) {
    PictureDifference d;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            const int most = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                       std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
            if (most == 0) continue;
            ++d.pixels;
            d.most = std::max(d.most, most);
        }
    return d;
}

class SessionReplayWindow : public window_test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        if (HasFatalFailure()) return;
        QDockWidget* brushes = window().palette("Brushes");
        ASSERT_NE(brushes, nullptr);
        categories = brushes->findChild<QListWidget*>(QStringLiteral("brush-category-list"));
        variants = brushes->findChild<QListWidget*>(QStringLiteral("brush-variant-list"));
        ASSERT_TRUE(categories && variants);
    }
    // Chooses a variant in the brush selector, as clicks on its category and
    // on its name do.
    void ChooseVariant(const QString& category, const QString& variant) {
        const QList<QListWidgetItem*> inCategories = categories->findItems(category, Qt::MatchExactly);
        ASSERT_EQ(inCategories.size(), 1) << category.toStdString();
        categories->setCurrentItem(inCategories.front());
        const QList<QListWidgetItem*> inVariants = variants->findItems(variant, Qt::MatchExactly);
        ASSERT_EQ(inVariants.size(), 1) << variant.toStdString();
        variants->setCurrentItem(inVariants.front());
    }
    void ChooseTool(short number) {
        QToolButton* button = window().toolButton(number);
        ASSERT_NE(button, nullptr) << number;
        button->click();
        ASSERT_EQ(Orvella::Tools::g_Tool().number(), number);
    }
    // The painter pauses: the clock moves on and the program's idle work
    // (the wet layer running on among it) takes its turns. The wet layer
    // waits for half a second of the real clock after a stroke before it
    // runs on.
    static void Pause() {
        using namespace std::chrono_literals;
        std::this_thread::sleep_for(600ms);
        for (int turn = 0; turn < 12; ++turn) {
            Orvella::Platform::RunLoop::current().advanceBy(100ms);
            screen_check::Settle();
        }
    }
    // Ends the recording, keeps it, exports it, saves the window's picture,
    // plays the export headless and compares the two pictures; the text.
    // The script is kept under `kept` (else the test's own name): an earlier
    // recording keeps its own.
    std::string ReplayedDiffers(PictureDifference& d, const std::string& kept = {}) {
        const std::string name =
            kept.empty() ? ::testing::UnitTest::GetInstance()->current_test_info()->name() : kept;
        WhenDialogShows(TypeInItsOneLine(QString::fromStdString(name.substr(0, 31))));
        Menu("MenuScriptsPal|Record_Script");
        EXPECT_FALSE(script_recording().full_recording);
        Orvella::UI::SetAttendance(Orvella::UI::Attendance::Automatic);
        const std::string text = ExportRecording("session.txt");
        d = WindowAgainstReplay();
        return text;
    }
    // Saves the window's picture, plays the exported session.txt headless
    // after new.txt and compares the two pictures (-1 pixels: one is missing
    // or they differ in size).
    PictureDifference WindowAgainstReplay() {
        const std::string inWindow = scratch.path() + "/window.png";
        EXPECT_EQ(shell->handle({"save", inWindow}), "");
        const std::string replayed = scratch.path() + "/replayed.png";
        EXPECT_EQ(PlayHeadless({scratch.path() + "/new.txt", scratch.path() + "/session.txt"}, replayed), "");
        const QImage saved = QImage(QString::fromStdString(inWindow)).convertToFormat(QImage::Format_ARGB32);
        const QImage played = QImage(QString::fromStdString(replayed)).convertToFormat(QImage::Format_ARGB32);
        EXPECT_FALSE(saved.isNull());
        EXPECT_EQ(saved.size(), played.size());
        if (saved.isNull() || saved.size() != played.size()) return {-1, 0};
        return Compare(saved, played);
    }
    // An effect of the menu run with its settings as they open: a question
    // to commit the layer first is agreed to, and the dialog, modal or beside
    // the document, is confirmed.
    void RunEffect(const char* key) {
        WhenDialogShows([](QDialog& dialog) {
            if (auto* box = qobject_cast<QMessageBox*>(&dialog)) (void)window_test::AnswerQuestion(*box, true);
            else dialog.accept();
        });
        Menu(key);
        screen_check::Settle();
        if (Orvella::Effects::SemiModalDialog::current() == nullptr) return;
        for (QDialog* dialog : window().findChildren<QDialog*>())
            if (dialog->isVisible()) {
                CloseBeside(*dialog, QStringLiteral("OK"));
                return;
            }
    }
    QListWidget* categories = nullptr;
    QListWidget* variants = nullptr;
};

} // namespace session_replay
