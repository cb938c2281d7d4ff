// Guides in the program on screen: Canvas > Rulers > Show Rulers shows the rulers, and a
// double click on a guide's mark in the ruler opens Guide Options, whose
// answers change the guide; asking to delete all guides asks again first.
#include "window_fixture.h"

#include "document/guides.h"
#include "document/rulers.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QMessageBox>
#include <QMouseEvent>

namespace guide_options_window_test {
namespace {

using window_test::WindowTest;

class GuideOptionsWindow : public WindowTest {
protected:
    // A document with the rulers shown and one vertical guide at x = 60.
    void SetUp() override {
        WindowTest::SetUp();
        NewDocumentInView(240, 160);
        Menu("MenuRulers|Show_Rulers");
        ASSERT_TRUE(area->rulersVisible());
        if (document->guides == nullptr || !document->guides->flag1) Menu("MenuGuides|Show_Guides");
        ASSERT_TRUE(document->guides != nullptr && document->guides->flag1);
        guide = add_guide_direct(document, 60 << 16, true);
        ASSERT_NE(guide, nullptr);
        screen_check::Settle();
    }
    // Clicks twice on the guide's mark in the horizontal ruler.
    void DoubleClickTheGuideMark() {
        const ruler_rects rulers = get_ruler_rects(*area);
        int p[2] = {guide->position, 0};
        Point w{};
        area->picture_fixed_to_window_point(p, &w);
        const QPoint mark(w.h, rulers.horizontal.bottom - 8);
        // 100 ms apart, a second after any earlier click.
        static quint64 ms = 100000;
        ms += 1000;
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                        QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
            QMouseEvent event(type, mark, view->mapToGlobal(mark), Qt::LeftButton, held, Qt::NoModifier);
            event.setTimestamp(ms += 100);
            QApplication::sendEvent(view, &event);
        }
    }
    static QCheckBox* Box(QDialog& dialog, const QString& text) {
        for (QCheckBox* box : dialog.findChildren<QCheckBox*>())
            if (box->text() == text) return box;
        ADD_FAILURE() << "no check box " << text.toStdString();
        return nullptr;
    }

    one_guide_rec* guide = nullptr;
};

TEST_F(GuideOptionsWindow, ADoubleClickOnTheMarkOpensTheOptionsAndOkLocksTheGuide) {
    ASSERT_EQ(guide->locked, 0);
    WhenDialogsShow({[](QDialog& dialog) {
        EXPECT_EQ(dialog.objectName(), QStringLiteral("Guide Options"));
        if (QCheckBox* locked = Box(dialog, QStringLiteral("Locked"))) locked->setChecked(true);
        dialog.accept();
    }});
    DoubleClickTheGuideMark();
    ASSERT_EQ(dialogsShown, 1) << "Guide Options did not open";
    ASSERT_EQ(guides_of(document, true).size(), 1u);
    EXPECT_EQ(guide->locked, 1);
    // Pressed, the guide is picked up under the pointer: it stays within the pixel.
    EXPECT_NEAR(guide->position / 65536.0, 60.0, 1.0);
}

// Delete all, confirmed in the dialog, asks again; only an agreed question
// takes the guides (both kinds) away.
class DeleteAllGuides : public GuideOptionsWindow, public ::testing::WithParamInterface<bool> {};

TEST_P(DeleteAllGuides, AsksFirstAndGoesAheadOnlyWhenAgreed) {
    const bool agreed = GetParam();
    (void)add_guide_direct(document, 40 << 16, false);
    // Adding a guide may move the others.
    guide = guides_of(document, true).front();
    const auto deleteAll = [](QDialog& dialog) {
        if (QCheckBox* all = Box(dialog, QStringLiteral("Delete all guides"))) all->setChecked(true);
        dialog.accept();
    };
    const auto answer = [agreed](QDialog& question) {
        auto* box = qobject_cast<QMessageBox*>(&question);
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->text().contains(QStringLiteral("Delete all guides"))) << box->text().toStdString();
        window_test::AnswerQuestion(*box, agreed);
    };
    WhenDialogsShow({deleteAll, answer});
    DoubleClickTheGuideMark();
    ASSERT_EQ(dialogsShown, 2);
    EXPECT_EQ(guides_of(document, true).size() + guides_of(document, false).size(), agreed ? 0u : 2u);
}

INSTANTIATE_TEST_SUITE_P(Answers, DeleteAllGuides, ::testing::Bool());

} // namespace
} // namespace guide_options_window_test
