// The reference image panel in the program on screen: the Window menu shows
// it, its Open button reads the picture the file dialog names, a drag with
// the grabber pans it, Fit and Actual Size zoom it, the dropper picks the main
// colour from it, and a damaged file is refused with the picture kept.
#include "window_fixture.h"

#include "color/current_color.h"
#include "formats/foreign_files.h"
#include "palettes/ref_image_panel.h"
#include "platform/strings/string_conversions.h"
#include "resources/file_dialogs.h"

#include <string>
#include <vector>

#include <QComboBox>
#include <QDockWidget>
#include <QLabel>
#include <QPushButton>

namespace Picture = Zantiq::Orvella::Picture;

namespace ref_image_window_test {
namespace {

using window_test::WindowTest;
namespace Resources = Zantiq::Orvella::Resources;
namespace Pal = Zantiq::Orvella::Palettes;

struct OneFile : Resources::IFileDialogPanel {
    bool run(const Resources::FileDialogRequest& request, Resources::FileDialogAnswer& answer) override {
        types = request.types;
        answer.location = folder;
        answer.fileName = fileName;
        ++asked;
        return true;
    }
    std::wstring folder, fileName;
    std::vector<unsigned int> types; // what the last dialog offered
    int asked = 0;
};

class RefImageWindow : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        if (HasFatalFailure()) return;
        before = Resources::FileDialogPanel::set(&answer);
        answer.folder = utf8_to_w(scratch.path() + "/");
    }
    void TearDown() override {
        Resources::FileDialogPanel::set(before);
        WindowTest::TearDown();
    }
    // A 120 x 80 PNG: left half orange, right half teal.
    void WritePicture(const std::string& name) {
        Zantiq::Orvella::Formats::PictureDescription d;
        d.width = 120;
        d.height = 80;
        d.rgba.resize(size_t(d.width) * d.height * 4);
        for (uint32_t i = 0; i < d.width * d.height; ++i) {
            const bool left = i % d.width < d.width / 2;
            const uint8_t rgba[4] = {uint8_t(left ? 0xF0 : 0x10), uint8_t(left ? 0x80 : 0xA0),
                                     uint8_t(left ? 0x20 : 0x90), 0xFF};
            std::copy(rgba, rgba + 4, &d.rgba[size_t(i) * 4]);
        }
        ASSERT_TRUE(Zantiq::Orvella::Formats::WritePictureFile(d, scratch / name,
                                                                Zantiq::Orvella::Formats::FileType::PNG)
                        .ok);
    }
    QLabel* PictureLabel(QDockWidget& dock) {
        for (QLabel* label : dock.findChildren<QLabel*>())
            if (label->objectName() == QStringLiteral("ref-image")) return label;
        return nullptr;
    }
    // Clicks the panel's own button of that text.
    static void Press(QDockWidget& dock, const QString& text) {
        for (QPushButton* button : dock.findChildren<QPushButton*>())
            if (button->text() == text) return QTest::mouseClick(button, Qt::LeftButton);
        ADD_FAILURE() << "no button " << text.toStdString();
    }
    void ChooseTool(QDockWidget& dock, const QString& text) {
        for (QComboBox* box : dock.findChildren<QComboBox*>()) {
            const int at = box->findText(text);
            if (at >= 0) {
                box->setCurrentIndex(at);
                Q_EMIT box->activated(at);
                return;
            }
        }
        ADD_FAILURE() << "no tool " << text.toStdString();
    }

    OneFile answer;
    Resources::IFileDialogPanel* before = nullptr;
};

TEST_F(RefImageWindow, OpenPanZoomFitAndPickAColourFromThePicture) {
    QDockWidget* dock = window().palette("RefImage");
    ASSERT_NE(dock, nullptr);
    EXPECT_FALSE(dock->isVisible()) << "closed in the default layout";
    Menu("Panel|RefImage");
    screen_check::Settle();
    ASSERT_TRUE(dock->isVisible());
    QLabel* picture = PictureLabel(*dock);
    ASSERT_NE(picture, nullptr);

    WritePicture("still life.png");
    answer.fileName = L"still life.png";
    Press(*dock, QStringLiteral("Open…"));
    screen_check::Settle();
    Pal::RefImageSettings* panel = Pal::RefImagePanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->refPicture, nullptr);
    EXPECT_EQ(answer.asked, 1);
    // Any file, and the picture types the panel reads, as File > Open offers them.
    EXPECT_EQ(answer.types, (std::vector<unsigned int>{0x3F3F3F3Fu /* ???? */, 0x504E4766u /* PNGf */,
                                                        0x52494646u /* RIFF */, 0x54494646u /* TIFF */,
                                                        0x4A504547u /* JPEG */, 0x38425053u /* 8BPS */}));
    EXPECT_EQ(Pal::RefImageTitleSource().getValue(), L"still life.png");
    EXPECT_FALSE(picture->pixmap().isNull());
    EXPECT_EQ(int(panel->panelImage.width), picture->contentsRect().width());
    EXPECT_EQ(panel->viewCenter.x, 60 << 16);

    // The grabber: the picture follows the pointer.
    ChooseTool(*dock, QStringLiteral("Grabber"));
    EXPECT_EQ(Pal::RefImageDrag().selected, Pal::kRefToolGrabber);
    panel->scale = 1 << 16;
    const int32_t x = panel->viewCenter.x;
    DragOn(picture, QPoint(40, 40), QPoint(60, 40), {}, 4);
    EXPECT_EQ(panel->viewCenter.x, x - (20 << 16));

    // Actual Size, then Fit.
    Press(*dock, QStringLiteral("Actual Size"));
    EXPECT_EQ(panel->scale, 1 << 16);
    EXPECT_EQ(Pal::RefImageDrag().selected, Pal::kRefToolZoomIn);
    Press(*dock, QStringLiteral("Fit"));
    EXPECT_EQ(panel->viewCenter.x, 60 << 16);
    EXPECT_EQ(Pal::RefImageDrag().selected, Pal::kRefToolGrabber);

    // The dropper picks the colour under the pointer as the main colour.
    ChooseTool(*dock, QStringLiteral("Dropper"));
    const QRect room = picture->contentsRect();
    const QPoint middle = room.center();
    QTest::mouseClick(picture, Qt::LeftButton, {}, middle - QPoint(10, 0));
    EXPECT_EQ(Zantiq::Orvella::Color::CurrentColor::instance().foreRGB, 0xF08020u);
    QTest::mouseClick(picture, Qt::LeftButton, {}, middle + QPoint(10, 0));
    EXPECT_EQ(Zantiq::Orvella::Color::CurrentColor::instance().foreRGB, 0x10A090u);

    // A damaged file is refused; the picture shown stays.
    (void)scratch.write("cut.png", "\x89PNG\r\n\x1a\n");
    answer.fileName = L"cut.png";
    Picture::canvas* kept = panel->refPicture;
    Press(*dock, QStringLiteral("Open…"));
    screen_check::Settle();
    EXPECT_EQ(panel->refPicture, kept);
    EXPECT_EQ(Pal::RefImageTitleSource().getValue(), L"still life.png");

    // Clear empties the panel.
    Press(*dock, QStringLiteral("Clear"));
    EXPECT_EQ(panel->refPicture, nullptr);
    EXPECT_EQ(Pal::RefImageSource().getValue(), nullptr);
    Menu("Panel|RefImage");
    screen_check::Settle();
    EXPECT_FALSE(dock->isVisible());
}

} // namespace
} // namespace ref_image_window_test
