// A brush of another medium on a liquid-ink layer in the program on screen:
// the press asks whether to commit the layer to an image layer; Yes commits it
// and the next stroke paints on the new image layer, No paints nothing, keeps
// the ink layer and says why. The press that asked paints nothing either way.
#include "window_fixture.h"

#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "wet/liquid_ink_layer.h"

#include <QAbstractButton>
#include <QDialog>
#include <QMessageBox>

#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace liquid_ink_brush_window_test {
namespace {

using window_test::WindowTest;

class LiquidInkBrushWindow : public WindowTest {
protected:
    liquid_ink_layer* InkLayer() { return as_liquid_ink_layer(document->selected_cruiser); }
    // Answers the message box that shows next with its button of that role,
    // keeping its text; `then` runs before the answer (to await the next box).
    void Answer(QMessageBox::ButtonRole role, std::vector<std::string>& texts, std::function<void()> then = {}) {
        WhenDialogShows([role, &texts, then](QDialog& dialog) {
            auto* box = qobject_cast<QMessageBox*>(&dialog);
            if (!box) {
                ADD_FAILURE() << "no message box but " << dialog.objectName().toStdString();
                dialog.reject();
                return;
            }
            texts.push_back(box->text().toStdString());
            if (then) then();
            const auto same = [role](QMessageBox::ButtonRole r) {
                if (role == QMessageBox::AcceptRole) return r == QMessageBox::AcceptRole || r == QMessageBox::YesRole;
                return r == QMessageBox::RejectRole || r == QMessageBox::NoRole;
            };
            for (QAbstractButton* button : box->buttons())
                if (same(box->buttonRole(button)) || box->buttons().size() == 1) return button->click();
            ADD_FAILURE() << "no button of the role in " << texts.back();
            dialog.reject();
        });
    }
    std::vector<uint32_t> Canvas() {
        std::vector<uint32_t> out(size_t(document->width) * size_t(document->height));
        for (int y = 0; y < document->height; ++y)
            EXPECT_TRUE(tile_store::get_row(document->pixel_db.get(), y, 0, document->width,
                                            out.data() + size_t(y) * size_t(document->width)));
        return out;
    }
    void PlainStrokeOnAnInkLayer(QMessageBox::ButtonRole role) {
        const bool yes = role == QMessageBox::AcceptRole;
        SCOPED_TRACE(yes ? "committed" : "declined");
        NewDocumentInView(200, 120);
        Menu("MenuLayers|New_Liquid_Ink_Layer");
        liquid_ink_layer* ink = InkLayer();
        ASSERT_NE(ink, nullptr);
        const std::string script = scratch.write(
            "round.txt", "is_orvella_3\nscript_version_number version 15\n"
                         "variant \"Orvella Brushes\" \"Basic Round\" \"Round\"\n");
        ASSERT_EQ(shell->handle({"play", script}), "");
        const std::vector<uint32_t> canvasBefore = Canvas();
        std::vector<std::string> texts;
        if (yes) {
            Answer(role, texts);
        } else {
            // The declined question is followed by the alert saying why
            // nothing was painted.
            Answer(role, texts, [this, &texts] { Answer(QMessageBox::AcceptRole, texts); });
        }
        Stroke({-50, 0}, {50, 0});
        for (int turn = 0; turn < 200 && QApplication::activeModalWidget() != nullptr; ++turn)
            QCoreApplication::processEvents();
        ASSERT_GE(texts.size(), 1u) << "the press asked";
        EXPECT_NE(texts[0].find("Commit it?"), std::string::npos) << texts[0];
        EXPECT_TRUE(Canvas() == canvasBefore) << "the canvas under the layer is left as it was";
        if (!yes) {
            ASSERT_EQ(texts.size(), 2u);
            EXPECT_NE(texts[1].find("only liquid ink brushes"), std::string::npos) << texts[1];
            EXPECT_EQ(InkLayer(), ink) << "the ink layer stays current";
            std::vector<uint32_t> row(size_t(ink->width));
            for (int y = 0; y < ink->height; ++y) {
                ASSERT_TRUE(tile_store::get_row(ink->image(), y, 0, ink->width, row.data()));
                for (uint32_t p : row) ASSERT_EQ(p >> 24, 255u) << "nothing painted into the ink layer";
            }
        } else {
            EXPECT_EQ(texts.size(), 1u);
            EXPECT_EQ(InkLayer(), nullptr) << "the ink layer was committed";
            auto* image = dynamic_cast<Picture::layer*>(document->selected_cruiser);
            ASSERT_NE(image, nullptr);
            EXPECT_EQ(image->kind, Picture::kCruiserImage);
            const auto painted = [image] {
                std::vector<uint32_t> row(size_t(image->width));
                int count = 0;
                for (int y = 0; y < image->height; ++y) {
                    EXPECT_TRUE(tile_store::get_row(image->pixel_db.get(), y, 0, image->width, row.data()));
                    for (uint32_t p : row) count += (p >> 24) < 128;
                }
                return count;
            };
            // The button was let go to answer: the press that asked paints
            // nothing, the next stroke paints on the committed layer.
            EXPECT_EQ(painted(), 0) << "the press that asked painted nothing";
            Stroke({-50, 0}, {50, 0});
            EXPECT_EQ(document->selected_cruiser, image);
            EXPECT_GT(painted(), 300) << "the next stroke painted on the new image layer";
        }
        EXPECT_EQ(Mismatch(), "");
    }
};

TEST_F(LiquidInkBrushWindow, DecliningTheCommitPaintsNothingAndSaysWhy) { PlainStrokeOnAnInkLayer(QMessageBox::RejectRole); }

TEST_F(LiquidInkBrushWindow, CommittingTheInkLayerLetsThePlainBrushPaintOnItFromTheNextStroke) {
    PlainStrokeOnAnInkLayer(QMessageBox::AcceptRole);
}

} // namespace
} // namespace liquid_ink_brush_window_test
