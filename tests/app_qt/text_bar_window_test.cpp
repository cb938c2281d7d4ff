// The text tool's property bar in the window: its font menu lists every
// listed font and a font chosen there sets the clicked text's font, which
// Edit > Undo takes back; its curve pop-up sets the text on its curve and
// enables the position on the curve; the screen shows the document after
// them, and a text made smaller from the bar leaves nothing where it was. Its
// size slider shows points, takes keys, a typed size and a short drag. A
// text takes the colour picked in the Colour panel and the bar's colour
// swatch recolours it (one undo step, recorded, saved); the bar shows each
// current text's own curve, also in a document saved and opened again, whose
// text layers keep their names. A bar wider than the window scrolls with its
// row in view, and the whole bar fits a window of a 1920-pixel screen.
#include "window_fixture.h"

#include "color/current_color.h"
#include "picture/canvas.h"
#include "picture/layers_neighbour.h"
#include "platform/font/kvo_font.h"
#include "shapekernel/font_cache.h"
#include "text/text_controls.h"
#include "text/text_object.h"
#include "tools/shape_tool.h"
#include "tools/tool_numbers.h"
#include "tools/tool_selector.h"
#include "ui/color_widgets.h"
#include "utility/pixel.h"

#include <QColorDialog>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStyleOptionSlider>
#include <QPushButton>
#include <QDockWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace ShapeKernel = Zantiq::Orvella::ShapeKernel;

namespace Text = Zantiq::Orvella::Text;

namespace {

using window_test::WindowTest;
namespace Tools = Zantiq::Orvella::Tools;

class TextBarWindow : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        if (HasFatalFailure()) return;
        NewDocumentInView(400, 300);
    }
    QDockWidget* Bar() { return window().palette("TextTool"); }
    // A text layer made as the user makes one: a click of the text tool at
    // that picture point, then the text typed.
    Picture::text_cruiser* TypeText(int x, int y, const char* typed) {
        window().toolButton(Tools::kTextToolNumber)->click();
        view->setFocus();
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, At(x, y));
        screen_check::Settle();
        QTest::keyClicks(view, QString::fromLatin1(typed));
        screen_check::Settle();
        auto* made = dynamic_cast<Picture::text_cruiser*>(document->selected_cruiser);
        if (made == nullptr || std::string(made->text->placedText.GetUTF8()) != typed) return nullptr;
        return made;
    }
    // The composite's pixels that are not the white paper's, and how many of
    // them are `colour` itself; a pixel that is no mix of the paper and
    // `colour` (the text in another colour) is named in `other`.
    struct Ink {
        int pixels = 0, exact = 0;
        std::string other;
    };
    Ink InkOf(uint32_t colour) {
        Ink ink;
        const std::vector<uint32_t> composite = screen_check::Composite(document);
        EXPECT_FALSE(composite.empty());
        const int channels[3] = {16, 8, 0};
        for (size_t i = 0; i < composite.size(); ++i) {
            const uint32_t p = composite[i] & 0xFFFFFFu;
            if (p == 0xFFFFFFu) continue;
            ++ink.pixels;
            if (p == colour) ++ink.exact;
            // Each channel of a mix lies between the paper's 255 and the
            // colour's, at one common fraction of the way: the one the
            // channel farthest from the paper gives.
            int widest = channels[0];
            for (int shift : channels)
                if ((colour >> shift & 0xFF) < (colour >> widest & 0xFF)) widest = shift;
            const double fraction =
                double(255 - int(p >> widest & 0xFF)) / double(std::max(1, 255 - int(colour >> widest & 0xFF)));
            bool mixed = fraction >= -0.01 && fraction <= 1.01;
            for (int shift : channels) {
                const int c = int(colour >> shift & 0xFF), v = int(p >> shift & 0xFF);
                mixed = mixed && std::fabs(double(v) - (255.0 - fraction * (255 - c))) <= 3.0;
            }
            if (!mixed && ink.other.empty())
                ink.other = screen_check::Hex(p) + " at (" + std::to_string(i % size_t(document->width)) + ", " +
                            std::to_string(i / size_t(document->width)) + ")";
        }
        return ink;
    }
    // What the bar's curve pop-up shows, and whether the position on the
    // curve may be set.
    int CurveShown() {
        QComboBox* curve = Popup(QStringLiteral("Curve"));
        return curve != nullptr ? curve->currentData().toInt() : -1;
    }
    bool PositionEnabled() {
        for (QSlider* slider : Bar()->findChildren<QSlider*>())
            if (slider->toolTip() == QStringLiteral("Position")) return slider->isEnabled();
        return false;
    }
    std::vector<Picture::text_cruiser*> TextLayers() {
        std::vector<Picture::text_cruiser*> texts;
        for (Utility::queue* q = document->children.next; q != &document->children; q = q->next)
            if (auto* t = dynamic_cast<Picture::text_cruiser*>(Picture::cruiser::FromLink(q))) texts.push_back(t);
        return texts;
    }
    // The bar's pop-up whose tool tip (its label) is that text.
    QComboBox* Popup(const QString& label) {
        for (QComboBox* box : Bar()->findChildren<QComboBox*>())
            if (box->toolTip() == label) return box;
        return nullptr;
    }
};

TEST_F(TextBarWindow, TheFontMenuAndTheCurvePopupChangeTheClickedText) {
    window().toolButton(Tools::kTextToolNumber)->click();
    ASSERT_EQ(Tools::g_Tool().number(), Tools::kTextToolNumber);
    screen_check::Settle();
    ASSERT_NE(Bar(), nullptr);
    EXPECT_FALSE(Bar()->isHidden());
    // Before any text, the font menu already shows the font a text gets.
    if (auto* menu = Bar()->findChild<QComboBox*>(QStringLiteral("text-font-source")))
        EXPECT_EQ(menu->currentIndex(), Text::TextToolControls::instance().font_index - 1);
    // A click in the middle of the view makes a text layer there.
    view->setFocus();
    const QPoint middle(view->width() / 2, view->height() / 2);
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, middle);
    screen_check::Settle();
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, middle);
    screen_check::Settle();
    for (const char* key : {"W", "a", "v", "e"}) QTest::keyClicks(view, QString::fromLatin1(key));
    screen_check::Settle();
    auto* text = dynamic_cast<Picture::text_cruiser*>(document->selected_cruiser);
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(std::string(text->text->placedText.GetUTF8()), "Wave");

    auto* fonts = Bar()->findChild<QComboBox*>(QStringLiteral("text-font-source"));
    ASSERT_NE(fonts, nullptr) << "the bar has its font menu";
    const std::vector<ShapeKernel::CFont*>& listed = Text::TextToolControls::instance().fonts();
    ASSERT_EQ(fonts->count(), int(listed.size()));
    ASSERT_GT(fonts->count(), 1);
    int other = -1;
    for (int row = 0; row < fonts->count(); ++row) {
        EXPECT_EQ(fonts->itemText(row).toStdString(), std::string(listed[size_t(row)]->PlatformFont()->Name().GetUTF8()));
        if (listed[size_t(row)] != text->text->font) other = row;
    }
    ASSERT_GE(other, 0);
    ShapeKernel::CFont* const before = text->text->font;
    fonts->setCurrentIndex(other); // the user picks a font
    screen_check::Settle();
    EXPECT_EQ(text->text->font, listed[size_t(other)]);
    Menu("MenuEdit|Undo");
    screen_check::Settle();
    EXPECT_EQ(text->text->font, before) << "one undo step";

    QComboBox* curve = Popup(QStringLiteral("Curve"));
    ASSERT_NE(curve, nullptr);
    QSlider* centering = nullptr;
    for (QSlider* slider : Bar()->findChildren<QSlider*>())
        if (slider->toolTip() == QStringLiteral("Position")) centering = slider;
    ASSERT_NE(centering, nullptr);
    EXPECT_FALSE(centering->isEnabled()) << "no position on a straight baseline";
    curve->setCurrentIndex(curve->findData(QVariant(2))); // the user picks a curve style
    screen_check::Settle();
    EXPECT_EQ(text->text->curveMode, 2) << "the text is on its curve";
    EXPECT_TRUE(centering->isEnabled());
    // Without the text tool's box over it, the screen shows the document.
    Registered<Picture::ILayersModel>::get().set_floating_picture(document, nullptr, true, true);
    text->selected = false;
    window().toolButton(Tools::kBrushToolNumber)->click();
    screen_check::SettleThrottledRedraws(view);
    EXPECT_EQ(Mismatch(), "");
}

// A text made smaller from the bar leaves nothing on screen where it was: its
// font for a narrower one, its size lowered.
TEST_F(TextBarWindow, ASmallerTextLeavesNothingWhereItWas) {
    const std::vector<ShapeKernel::CFont*>& listed = Text::TextToolControls::instance().fonts();
    const auto row_of = [&](const char* name) {
        for (size_t row = 0; row < listed.size(); ++row)
            if (std::string(listed[row]->PlatformFont()->Name().GetUTF8()) == name) return int(row);
        return -1;
    };
    const int wide = row_of("DejaVu Sans"), narrow = row_of("DejaVu Sans Condensed");
    ASSERT_GE(wide, 0);
    ASSERT_GE(narrow, 0);
    // The current text layer, as the layers panel makes one current; the
    // bar's controls are worked with the brush current, so that no text box
    // lies over the view.
    const int at[2] = {40 * 65536, 150 * 65536};
    Picture::text_cruiser* t = Text::new_text(at, document, nullptr);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->text->ChangeFont(listed[size_t(wide)]), 1);
    t->text->SetPointSize(40.0f);
    t->text->ChangeText(TKvoStringUTF8("Narrowing"));
    t->text->UpdateFloaterBounds();
    insqueue(document->children.prev, &t->link);
    Registered<Picture::ILayersModel>::get().set_floating_picture(document, t, true, true);
    panel->rebuild();
    document->Invalidate();
    screen_check::SettleThrottledRedraws(view);
    ASSERT_EQ(Mismatch(), "");

    auto* fonts = Bar()->findChild<QComboBox*>(QStringLiteral("text-font-source"));
    ASSERT_NE(fonts, nullptr);
    const int right = t->bounds.right;
    fonts->setCurrentIndex(narrow);
    screen_check::SettleThrottledRedraws(view);
    ASSERT_EQ(t->text->font, listed[size_t(narrow)]);
    ASSERT_LT(t->bounds.right, right - 10) << "the text is narrower";
    EXPECT_EQ(Mismatch(), "") << "a narrower font";

    QSlider* size = nullptr;
    for (QSlider* slider : Bar()->findChildren<QSlider*>())
        if (slider->toolTip() == QStringLiteral("Size")) size = slider;
    ASSERT_NE(size, nullptr);
    size->setValue(12); // points
    screen_check::SettleThrottledRedraws(view);
    ASSERT_FLOAT_EQ(t->text->pointSize, 12.0f);
    EXPECT_EQ(Mismatch(), "") << "a smaller size";
}

// A text made while the Colour panel's colour is magenta is magenta on screen
// and in the composite; the bar's colour swatch set to red makes it red as one
// undo step, which a recording of the session replays and the native
// document keeps.
TEST_F(TextBarWindow, ATextTakesTheCurrentColourAndTheBarsSwatchRecoloursIt) {
    Menu("MenuScriptsPal|Record_Script");
    // Magenta from the Colour panel: its hue on the ring, then the square's
    // top right corner (full saturation and brightness).
    QDockWidget* colours = window().palette("Colors");
    ASSERT_NE(colours, nullptr);
    if (!colours->isVisible()) Menu("Panel|Color");
    auto* wheel = colours->findChild<Zantiq::Orvella::UI::ColorWheel*>();
    ASSERT_NE(wheel, nullptr);
    screen_check::Settle();
    // The ring's hue nearest magenta, and where the ring shows it.
    int hue = 0;
    const auto off = [](uint32_t rgb) { return int(rgb >> 8 & 0xFF) + 510 - int(rgb >> 16 & 0xFF) - int(rgb & 0xFF); };
    for (int h = 1; h < 256; ++h)
        if (off(Utility::hsv2rgb(uint32_t(h) << 24 | 0xFF8000u)) < off(Utility::hsv2rgb(uint32_t(hue) << 24 | 0xFF8000u))) hue = h;
    const double radius = std::min(wheel->width(), wheel->height()) / 2.0 - 2.0 - 8.0;
    const double angle = -(hue + 64.0) * 2.0 * std::numbers::pi / 256.0;
    const QPoint centre(wheel->width() / 2, wheel->height() / 2);
    QTest::mouseClick(wheel, Qt::LeftButton, {},
                      centre + QPoint(int(std::lround(std::cos(angle) * radius)),
                                      int(std::lround(-std::sin(angle) * radius))));
    DragOn(wheel, centre, centre + QPoint(wheel->width(), -wheel->height()));
    const uint32_t magenta = Zantiq::Orvella::Color::CurrentColor::instance().foreRGB & 0xFFFFFFu;
    ASSERT_GE(magenta >> 16, 0xF0u) << screen_check::Hex(magenta);
    ASSERT_LE(magenta >> 8 & 0xFF, 0x10u) << screen_check::Hex(magenta);
    ASSERT_GE(magenta & 0xFF, 0xF0u) << screen_check::Hex(magenta);

    // A large text, so that the glyphs have pixels of the colour itself.
    window().toolButton(Tools::kTextToolNumber)->click();
    QSlider* size = window_test::SliderWithTip(Bar(), QStringLiteral("Size"));
    ASSERT_NE(size, nullptr);
    size->setValue(48); // points
    Picture::text_cruiser* t = TypeText(120, 150, "Wave");
    ASSERT_NE(t, nullptr);
    ASSERT_FLOAT_EQ(t->text->pointSize, 48.0f);
    // The document alone on screen: the layer adjuster draws no text box.
    window().toolButton(2)->click();
    screen_check::SettleThrottledRedraws(view);
    Ink ink = InkOf(magenta);
    EXPECT_GT(ink.exact, 10) << "the text is the current colour";
    EXPECT_EQ(ink.other, "") << "every pixel of the text mixes the paper and the current colour";
    EXPECT_EQ(Mismatch(), "") << "the screen shows the magenta text";

    // The bar's swatch: the colour dialog answered with red.
    window().toolButton(Tools::kTextToolNumber)->click();
    screen_check::Settle();
    ASSERT_EQ(document->selected_cruiser, t);
    QPushButton* swatch = window_test::ChildWithText<QPushButton>(Bar(), QStringLiteral("Text colour"));
    ASSERT_NE(swatch, nullptr);
    EXPECT_TRUE(swatch->styleSheet().contains(QColor(QRgb(magenta)).name())) << "the swatch shows the text's colour";
    const int steps = Steps();
    QColor dialogCorner;
    WhenDialogShows([&dialogCorner](QDialog& dialog) {
        dialogCorner = dialog.grab().toImage().pixelColor(2, 2);
        if (auto* picker = qobject_cast<QColorDialog*>(&dialog)) picker->setCurrentColor(QColor(255, 0, 0));
        dialog.accept();
    });
    swatch->click();
    Zantiq::Orvella::UI::SetAttendance(Zantiq::Orvella::UI::Attendance::Automatic);
    screen_check::Settle();
    ASSERT_EQ(dialogsShown, 1);
    EXPECT_NE(dialogCorner.rgb() & 0xFFFFFFu, magenta) << "the colour dialog is not painted in the swatch's colour";
    EXPECT_EQ(uint32_t(t->text->color) & 0xFFFFFFu, 0xFF0000u) << "the swatch recoloured the text";
    EXPECT_EQ(Steps(), steps + 1) << "one undo step";
    EXPECT_TRUE(swatch->styleSheet().contains(QStringLiteral("#ff0000")));
    window().toolButton(2)->click();
    screen_check::SettleThrottledRedraws(view);
    ink = InkOf(0xFF0000u);
    EXPECT_GT(ink.exact, 10);
    EXPECT_EQ(ink.other, "") << "the text is red";
    EXPECT_EQ(Mismatch(), "") << "the screen shows the red text";

    WhenDialogShows([](QDialog& dialog) { dialog.accept(); });
    Menu("MenuScriptsPal|Record_Script");
    Zantiq::Orvella::UI::SetAttendance(Zantiq::Orvella::UI::Attendance::Automatic);
    const std::string recording = ExportRecording("colours.txt");
    EXPECT_NE(recording.find("text_parameter_change"), std::string::npos) << recording;
    const std::string saved = scratch.path() + "/colours.rif";
    ASSERT_EQ(shell->handle({"save", saved}), "");
    const std::vector<uint32_t> red = screen_check::Composite(document);

    // One undo takes the red back; redo gives it again.
    Menu("MenuEdit|Undo");
    screen_check::SettleThrottledRedraws(view);
    EXPECT_EQ(uint32_t(t->text->color) & 0xFFFFFFu, magenta);
    EXPECT_EQ(InkOf(magenta).other, "") << "undone: the text is magenta again";
    EXPECT_EQ(Mismatch(), "") << "undone";
    Menu("MenuEdit|Redo");
    screen_check::SettleThrottledRedraws(view);
    EXPECT_EQ(uint32_t(t->text->color) & 0xFFFFFFu, 0xFF0000u);
    EXPECT_EQ(Mismatch(), "") << "redone";
    // A colour chosen from a colour set is one undo step as well.
    const int before = Steps();
    Zantiq::Orvella::Color::CurrentColor::instance().set_color_rgb(0x00A000u, true);
    EXPECT_EQ(uint32_t(t->text->color) & 0xFFFFFFu, 0x00A000u);
    EXPECT_EQ(Steps(), before + 1);
    Menu("MenuEdit|Undo");
    EXPECT_EQ(uint32_t(t->text->color) & 0xFFFFFFu, 0xFF0000u);
    // While the bar's settings are the shadow's, a colour leaves the text.
    QComboBox* settings = Popup(QStringLiteral("Settings For"));
    ASSERT_NE(settings, nullptr);
    settings->setCurrentIndex(settings->findData(QVariant(0)));
    ASSERT_EQ(Text::TextToolControls::instance().settings_for, 1);
    Zantiq::Orvella::Color::CurrentColor::instance().set_color_rgb(0x00A000u, true);
    EXPECT_EQ(uint32_t(t->text->color) & 0xFFFFFFu, 0xFF0000u) << "the shadow's settings";
    settings->setCurrentIndex(settings->findData(QVariant(1)));
    ASSERT_EQ(Text::TextToolControls::instance().settings_for, 0);

    // The native document opens with the red text.
    ASSERT_EQ(shell->handle({"open", saved}), "");
    document = Picture::canvas::GetCanvasMainBuffer();
    area = screen_check::AreaOf(document);
    ASSERT_EQ(TextLayers().size(), 1u);
    EXPECT_EQ(uint32_t(TextLayers()[0]->text->color) & 0xFFFFFFu, 0xFF0000u) << "saved red";
    EXPECT_TRUE(screen_check::Composite(document) == red) << "the opened document is the saved one";

    // The recording played on a new document makes the same red text.
    NewDocumentInView(400, 300);
    ASSERT_EQ(shell->handle({"play", scratch.path() + "/colours.txt"}), "");
    for (int turn = 0; turn < 100000 && Zantiq::Orvella::App::WindowScriptBusy(); ++turn)
        QCoreApplication::processEvents();
    document = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_EQ(TextLayers().size(), 1u);
    EXPECT_EQ(std::string(TextLayers()[0]->text->placedText.GetUTF8()), "Wave");
    EXPECT_EQ(uint32_t(TextLayers()[0]->text->color) & 0xFFFFFFu, 0xFF0000u) << "replayed red";
    EXPECT_TRUE(screen_check::Composite(document) == red) << "the replayed document is the recorded one";
}

// With two texts, one on its curve, the bar shows the curve of whichever is
// current; a document saved and opened again keeps the texts' layer names
// as they were made, and the bar still follows each text's curve.
TEST_F(TextBarWindow, TheBarShowsEachTextsCurveAndReopenedTextsKeepTheirNames) {
    Picture::text_cruiser* straight = TypeText(110, 80, "Level");
    ASSERT_NE(straight, nullptr);
    Picture::text_cruiser* curved = TypeText(110, 220, "Bent");
    ASSERT_NE(curved, nullptr);
    ASSERT_NE(straight, curved);
    QComboBox* curve = Popup(QStringLiteral("Curve"));
    ASSERT_NE(curve, nullptr);
    curve->setCurrentIndex(curve->findData(QVariant(3)));
    screen_check::Settle();
    ASSERT_EQ(curved->text->curveMode, 3);
    const std::string names[2] = {straight->name.GetUTF8(), curved->name.GetUTF8()};
    EXPECT_NE(names[0], "Level") << "a text layer's name is more than its text";
    EXPECT_NE(names[0].find("Level"), std::string::npos) << names[0];
    EXPECT_NE(names[1].find("Bent"), std::string::npos) << names[1];

    // The layers panel makes each current in turn.
    const auto follow = [&](const char* when) {
        const std::vector<Picture::text_cruiser*> texts = TextLayers();
        ASSERT_EQ(texts.size(), 2u) << when;
        for (Picture::text_cruiser* t : {texts[0], texts[1], texts[0]}) {
            ClickRow(t);
            screen_check::Settle();
            ASSERT_EQ(document->selected_cruiser, t) << when;
            EXPECT_EQ(CurveShown(), t->text->curveMode) << when << ": " << t->name.GetUTF8();
            EXPECT_EQ(PositionEnabled(), t->text->curveMode != 0) << when << ": " << t->name.GetUTF8();
        }
    };
    follow("as made");

    const std::string saved = scratch.path() + "/texts.rif";
    ASSERT_EQ(shell->handle({"save", saved}), "");
    ASSERT_EQ(shell->handle({"open", saved}), "");
    document = Picture::canvas::GetCanvasMainBuffer();
    area = screen_check::AreaOf(document);
    const std::vector<Picture::text_cruiser*> texts = TextLayers();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0]->name.GetUTF8(), names[0]) << "opened again";
    EXPECT_EQ(texts[1]->name.GetUTF8(), names[1]) << "opened again";
    EXPECT_EQ(screen_check::PanelMismatch(document, *panel), "") << "the panel lists the names";
    follow("opened again");
}

// A click on the Colour panel's wheel while typing leaves the keyboard with
// the text: every key typed after it, a space first, joins the text.
TEST_F(TextBarWindow, AClickOnTheColourWheelKeepsEveryKeyOfTheText) {
    Picture::text_cruiser* t = TypeText(120, 150, "ab");
    ASSERT_NE(t, nullptr);
    QDockWidget* colours = window().palette("Colors");
    ASSERT_NE(colours, nullptr);
    if (!colours->isVisible()) Menu("Panel|Color");
    auto* wheel = colours->findChild<Zantiq::Orvella::UI::ColorWheel*>();
    ASSERT_NE(wheel, nullptr);
    screen_check::Settle();
    QTest::mouseClick(wheel, Qt::LeftButton, {}, QPoint(wheel->width() / 2, wheel->height() / 2));
    screen_check::Settle();
    // The keys go where the keyboard is now, as the painter's do.
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    for (const char* key : {" ", "c"}) {
        QTest::keyClicks(QApplication::focusWidget() ? QApplication::focusWidget() : focused, QString::fromLatin1(key));
        screen_check::Settle();
    }
    auto* typed = dynamic_cast<Picture::text_cruiser*>(document->selected_cruiser);
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(std::string(typed->text->placedText.GetUTF8()), "ab c");
}

// The size slider shows the size in points and moves a point a key (ten a
// page), a typed size sets it, and a 30-pixel drag leaves the letters
// within the canvas; the text's letters follow each change.
TEST_F(TextBarWindow, TheSizeSliderShowsItsPointsAndTakesKeysATypedSizeAndAShortDrag) {
    window().toolButton(Tools::kTextToolNumber)->click();
    screen_check::Settle();
    view->setFocus();
    const QPoint middle(view->width() / 2, view->height() / 2);
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, middle);
    screen_check::Settle();
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, middle);
    screen_check::Settle();
    QTest::keyClicks(view, QStringLiteral("Hi"));
    screen_check::Settle();
    auto* text = dynamic_cast<Picture::text_cruiser*>(document->selected_cruiser);
    ASSERT_NE(text, nullptr);

    QSlider* size = window_test::SliderWithTip(Bar(), QStringLiteral("Size"));
    ASSERT_NE(size, nullptr);
    QLabel* number = nullptr;
    for (QLabel* label : size->parentWidget()->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
        number = label;
    ASSERT_NE(number, nullptr);
    size->setValue(24);
    screen_check::Settle();
    ASSERT_FLOAT_EQ(text->text->pointSize, 24.0f);
    EXPECT_EQ(number->text(), QStringLiteral("24"));

    // The keys: a point a press, ten a page.
    size->setFocus();
    for (int press = 0; press < 3; ++press) QTest::keyClick(size, Qt::Key_Right);
    screen_check::Settle();
    EXPECT_FLOAT_EQ(text->text->pointSize, 27.0f);
    EXPECT_EQ(number->text(), QStringLiteral("27"));
    QTest::keyClick(size, Qt::Key_PageDown);
    screen_check::Settle();
    EXPECT_FLOAT_EQ(text->text->pointSize, 17.0f);

    // A typed size.
    QTest::mouseClick(number, Qt::LeftButton);
    auto* typed = number->findChild<QLineEdit*>();
    ASSERT_NE(typed, nullptr);
    typed->selectAll();
    QTest::keyClicks(typed, QStringLiteral("48"));
    QTest::keyClick(typed, Qt::Key_Return);
    screen_check::Settle();
    EXPECT_FLOAT_EQ(text->text->pointSize, 48.0f);
    EXPECT_EQ(number->text(), QStringLiteral("48"));

    // A 30-pixel drag of its handle, from a small size.
    size->setValue(12);
    screen_check::Settle();
    QStyleOptionSlider option;
    option.initFrom(size);
    option.orientation = size->orientation();
    option.minimum = size->minimum();
    option.maximum = size->maximum();
    option.sliderPosition = option.sliderValue = size->value();
    const QRect handle = size->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, size);
    window_test::WindowTest::DragOn(size, handle.center(), handle.center() + QPoint(30, 0));
    screen_check::Settle();
    EXPECT_GT(text->text->pointSize, 12.0f) << "the drag moved it";
    EXPECT_LT(text->bounds.bottom - text->bounds.top, document->height) << "at " << text->text->pointSize << " points";
    Menu("MenuEdit|Undo");
}

// A short drag of the size slider changes the size by a little, as a
// painter adjusting it expects: 6 pixels from 24 points leave it between 18
// and 32 (it went to 7 once), whichever way, and a long drag still reaches
// the ends.
TEST_F(TextBarWindow, ASixPixelDragOfTheSizeSliderMovesTheSizeALittle) {
    Picture::text_cruiser* text = TypeText(120, 150, "Hi");
    ASSERT_NE(text, nullptr);
    QSlider* size = window_test::SliderWithTip(Bar(), QStringLiteral("Size"));
    ASSERT_NE(size, nullptr);
    const auto handle = [size] {
        QStyleOptionSlider option;
        option.initFrom(size);
        option.orientation = size->orientation();
        option.minimum = size->minimum();
        option.maximum = size->maximum();
        option.sliderPosition = option.sliderValue = size->value();
        return size->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, size).center();
    };
    for (const int dx : {-6, 6}) {
        SCOPED_TRACE(dx);
        size->setValue(24);
        screen_check::Settle();
        ASSERT_FLOAT_EQ(text->text->pointSize, 24.0f);
        const QPoint from = handle();
        window_test::WindowTest::DragOn(size, from, from + QPoint(dx, 0));
        screen_check::Settle();
        EXPECT_GE(text->text->pointSize, 18.0f);
        EXPECT_LE(text->text->pointSize, 32.0f);
        EXPECT_NE(text->text->pointSize, 24.0f) << "the drag moved it";
    }
    size->setValue(24);
    const QPoint from = handle();
    window_test::WindowTest::DragOn(size, from, from - QPoint(size->width() * 2, 0));
    EXPECT_EQ(size->value(), size->minimum());
    window_test::WindowTest::DragOn(size, from, from + QPoint(size->width() * 2, 0));
    EXPECT_EQ(size->value(), size->maximum());
    size->setValue(24);
    screen_check::Settle();
}

// In a window narrower than the bar, the bar scrolls sideways with its whole
// row in view above the scroll bar, and its sliders keep a usable length.
TEST_F(TextBarWindow, ABarWiderThanTheWindowScrollsWithItsRowInView) {
    window().resize(900, window().height());
    window().toolButton(Tools::kTextToolNumber)->click();
    screen_check::Settle();
    auto* scroller = Bar()->findChild<QScrollArea*>(QStringLiteral("TextTool-scroller"));
    ASSERT_NE(scroller, nullptr);
    ASSERT_TRUE(scroller->horizontalScrollBar()->isVisible()) << "the bar is wider than the window";
    EXPECT_GE(scroller->viewport()->height(), scroller->widget()->minimumSizeHint().height())
        << "the scroll bar lies under the row, not over it";
    for (QSlider* slider : Bar()->findChildren<QSlider*>())
        EXPECT_GE(slider->width(), 64) << slider->toolTip().toStdString();
}

// The bar's whole row, its colour button and reset included, needs no more
// room than a window on a 1920-pixel screen has (its frame aside), so there
// it shows whole, with no sideways scrolling.
TEST_F(TextBarWindow, TheWholeBarFitsAWindowOnA1920PixelScreen) {
    window().toolButton(Tools::kTextToolNumber)->click();
    screen_check::Settle();
    QDockWidget* bar = Bar();
    auto* scroller = bar->findChild<QScrollArea*>(QStringLiteral("TextTool-scroller"));
    ASSERT_NE(scroller, nullptr);
    ASSERT_TRUE(bar->isVisible());
    // What the dock takes beside its row: its grip and margins.
    const int around = bar->width() - scroller->viewport()->width();
    const int needed = scroller->widget()->minimumSizeHint().width() + around;
    EXPECT_LE(needed, 1920 - 16) << "the row needs " << needed << " pixels";
}

} // namespace
