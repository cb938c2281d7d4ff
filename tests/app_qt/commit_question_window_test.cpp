// Effects > Fill on a shape layer in the program on screen: once the Fill
// dialog is confirmed the program asks whether to turn the shape into an
// image layer; declined, the shape stays, agreed, the layer is committed.
#include "window_fixture.h"

#include "selection/paint_bucket.h"

#include <QAbstractButton>
#include <QMessageBox>

namespace commit_question_window_test {
namespace {

namespace Orvella = Zantiq::Orvella;
using window_test::WindowTest;

class CommitQuestionWindow : public WindowTest, public ::testing::WithParamInterface<bool> {
protected:
    void TearDown() override {
        selection::external_set_fill_with(0);
        WindowTest::TearDown();
    }
};

TEST_P(CommitQuestionWindow, FillOnAShapeLayerAsksFirst) {
    const bool agreed = GetParam();
    NewDocumentInView(200, 150);
    ASSERT_EQ(PlayLines("shape.txt", "make_shape type 101 top 4 left 6 bottom 40 right 50 flags 0\n"), "");
    ASSERT_NE(document->selected_cruiser, nullptr);
    ASSERT_EQ(document->selected_cruiser->kind, kCruiserShape);
    selection::external_set_fill_with(0);
    QString asked;
    const auto fill = [](QDialog& dialog) {
        EXPECT_EQ(dialog.objectName(), QStringLiteral("Fill"));
        dialog.accept();
    };
    WhenDialogsShow({fill, [&asked, agreed](QDialog& question) {
        auto* box = qobject_cast<QMessageBox*>(&question);
        if (box == nullptr) {
            ADD_FAILURE() << "not a question: " << question.objectName().toStdString();
            question.reject();
            return;
        }
        asked = box->text();
        window_test::AnswerQuestion(*box, agreed);
    }});
    Menu("MenuEffects|Fill");
    ASSERT_EQ(dialogsShown, 2) << "the fill did not ask";
    EXPECT_TRUE(asked.contains(QStringLiteral("shape layer"))) << asked.toStdString();
    ASSERT_NE(document->selected_cruiser, nullptr);
    EXPECT_EQ(document->selected_cruiser->kind, agreed ? kCruiserImage : kCruiserShape);
}

INSTANTIATE_TEST_SUITE_P(Answers, CommitQuestionWindow, ::testing::Bool());

} // namespace
} // namespace commit_question_window_test
