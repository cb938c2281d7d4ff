// Effects > Fill on a shape layer in the program on screen: before the Fill
// dialog opens the program asks whether to turn the shape into an image
// layer; declined, the shape stays and no dialog opens, agreed, the layer is
// committed and the dialog opens beside the document. A plug-in layer kind
// picked over a plug-in layer asks the same in its own name.
#include "window_fixture.h"

#include "effects/semi_modal_dialog.h"
#include "selection/paint_bucket.h"

#include <QAbstractButton>
#include <QMessageBox>

#include <functional>

namespace Picture = Zantiq::Orvella::Picture;

namespace commit_question_window_test {
namespace {

namespace Orvella = Zantiq::Orvella;
using window_test::WindowTest;

class CommitQuestionWindow : public WindowTest, public ::testing::WithParamInterface<bool> {
protected:
    // Works the commit question: keeps its text in `asked` and answers it.
    static std::function<void(QDialog&)> Answering(QString& asked, bool agreed) {
        return [&asked, agreed](QDialog& question) {
            auto* box = qobject_cast<QMessageBox*>(&question);
            if (box == nullptr) {
                ADD_FAILURE() << "not a question: " << question.objectName().toStdString();
                question.reject();
                return;
            }
            asked = box->text();
            window_test::AnswerQuestion(*box, agreed);
        };
    }
    static void PressOk(QDialog& dialog) {
        if (QPushButton* ok = DialogButton(dialog, QStringLiteral("OK")))
            ok->click();
        else
            dialog.reject();
    }
    void TearDown() override {
        Zantiq::Orvella::Selection::external_set_fill_with(0);
        WindowTest::TearDown();
    }
};

TEST_P(CommitQuestionWindow, FillOnAShapeLayerAsksFirst) {
    const bool agreed = GetParam();
    NewDocumentInView(200, 150);
    ASSERT_EQ(PlayLines("shape.txt", "make_shape type 101 top 4 left 6 bottom 40 right 50 flags 0\n"), "");
    ASSERT_NE(document->selected_cruiser, nullptr);
    ASSERT_EQ(document->selected_cruiser->kind, Picture::kCruiserShape);
    Zantiq::Orvella::Selection::external_set_fill_with(0);
    QString asked;
    WhenDialogsShow({Answering(asked, agreed)});
    Menu("MenuEffects|Fill");
    ASSERT_EQ(dialogsShown, 1) << "the fill did not ask";
    EXPECT_TRUE(asked.contains(QStringLiteral("shape layer"))) << asked.toStdString();
    EXPECT_FALSE(asked.contains(QLatin1Char('?') + QStringLiteral("CommitQuestion"))) << "the question in words";
    ASSERT_NE(document->selected_cruiser, nullptr);
    EXPECT_EQ(document->selected_cruiser->kind, agreed ? Picture::kCruiserImage : Picture::kCruiserShape);
    Orvella::Effects::SemiModalDialog* open = Orvella::Effects::SemiModalDialog::current();
    EXPECT_EQ(open != nullptr, agreed) << "the dialog opens only on a committed layer";
    if (open != nullptr) open->onCancel();
}

// Layers > Bevel on a plug-in layer (a kaleidoscope): the question names
// the command that asks it; declined, the layer stays and no bevel is made,
// agreed, the layer is committed, the bevel is made over it and the
// document still closes.
TEST_P(CommitQuestionWindow, APlugInLayerKindOnAPlugInLayerAsksInItsOwnName) {
    const bool agreed = GetParam();
    NewDocumentInView(200, 150);
    // The menu's list is made again as it opens: each item is taken just
    // before it is picked.
    QAction* kaleidoscope = LayerKindItem(QStringLiteral("Kaleidoscope"));
    ASSERT_NE(kaleidoscope, nullptr);
    WhenDialogShows([](QDialog& side) {
        EXPECT_EQ(qobject_cast<QMessageBox*>(&side), nullptr) << "the side dialog, not an alert";
        PressOk(side);
    });
    kaleidoscope->trigger();
    screen_check::Settle();
    ASSERT_EQ(dialogsShown, 1) << "the kaleidoscope's side";
    Picture::cruiser* lens = document->selected_cruiser;
    ASSERT_NE(lens, nullptr);
    ASSERT_EQ(lens->kind, Picture::kCruiserPlugin);

    QString asked;
    // Agreed, the bevel's own dialog follows: OK.
    WhenDialogsShow({Answering(asked, agreed), PressOk});
    QAction* bevel = LayerKindItem(QStringLiteral("Bevel"));
    ASSERT_NE(bevel, nullptr);
    bevel->trigger();
    screen_check::Settle();
    EXPECT_TRUE(asked.contains(QStringLiteral("Bevel"))) << asked.toStdString();
    EXPECT_FALSE(asked.contains(QStringLiteral("flipped"))) << asked.toStdString();
    EXPECT_TRUE(asked.contains(QStringLiteral("dynamic layer"))) << "the layer's kind: " << asked.toStdString();
    ASSERT_NE(document->selected_cruiser, nullptr);
    EXPECT_EQ(document->selected_cruiser->kind, Picture::kCruiserPlugin);
    EXPECT_EQ(document->selected_cruiser == lens, !agreed) << "declined, the kaleidoscope stays current";
    if (Orvella::Effects::SemiModalDialog* open = Orvella::Effects::SemiModalDialog::current()) open->onCancel();
    // The document closes with the bevel's steps and layers (the committed
    // layer is the bevel's base picture and one of its steps').
    EXPECT_TRUE(Orvella::App::CloseEveryDocumentUnasked());
}

INSTANTIATE_TEST_SUITE_P(Answers, CommitQuestionWindow, ::testing::Bool());

} // namespace
} // namespace commit_question_window_test
