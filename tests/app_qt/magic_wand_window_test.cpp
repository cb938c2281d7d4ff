// The magic wand in the started program: its property bar's tolerance and
// feather sliders and anti-aliasing and contiguous boxes change the wand's
// settings and follow them when a script changes them; a played script line
// selects by colour in one undo step that Edit > Undo takes back; the reset
// button restores the defaults (the feather stays) and removes the
// selection; the screen shows the document after every step. The wand from
// the toolbox: its bar docks at the top while it is current, clicks on the
// canvas select, shift adds, and undo takes a click back; the bar's mode
// pop-up makes plain clicks add.
#include "window_fixture.h"

#include "app/headless_documents.h"
#include "document/edit_commands.h"
#include "masks/magic_wand.h"
#include "masks/magic_wand_tool.h"
#include "masks/marquee_display.h"
#include "selection/selection_state.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QToolButton>
#include <QSlider>

#include <string>
#include <vector>

namespace RIP = Zantiq::Orvella::RIP;

namespace Masks = Zantiq::Orvella::Masks;
namespace Selection = Zantiq::Orvella::Selection;

namespace {

using window_test::WindowTest;

class MagicWandWindow : public WindowTest {
protected:
    template <class W> W* Control(const QString& text) {
        for (W* w : window().findChildren<W*>()) {
            if constexpr (std::is_same_v<W, QSlider>) {
                if (w->toolTip() == text) return w;
            } else {
                if (w->text() == text) return w;
            }
        }
        ADD_FAILURE() << "no control " << text.toStdString();
        return nullptr;
    }
    std::vector<uint8_t> SelectionBytes() {
        std::vector<uint8_t> all;
        EXPECT_TRUE(Selection::get_mask_area(document, Selection::whole_canvas(document), all));
        return all;
    }
    int SelectedCount() {
        int n = 0;
        for (uint8_t v : SelectionBytes()) n += v == 0;
        return n;
    }
    static void FinishWindowScript() {
        for (int turn = 0; turn < 100000 && Zantiq::Orvella::App::WindowScriptBusy(); ++turn)
            QCoreApplication::processEvents();
        EXPECT_FALSE(Zantiq::Orvella::App::WindowScriptBusy());
    }
    std::string Play(const std::string& lines) {
        const std::string answer = shell->handle(
            {"play", scratch.write("wand.txt", "is_orvella_3\nscript_version_number version 15\n" + lines)});
        FinishWindowScript();
        return answer;
    }
    // Two red squares on blue: 10 x 10 at (10, 10) and 20 x 20 at (60, 40),
    // both moved by (dx, dy).
    void PaintSquares(int dx = 0, int dy = 0) {
        std::vector<uint32_t> row(size_t(document->width));
        for (int y = 0; y < document->height; ++y) {
            for (int x = 0; x < document->width; ++x) {
                const int h = x - dx, v = y - dy;
                const bool red = (h >= 10 && h < 20 && v >= 10 && v < 20) || (h >= 60 && h < 80 && v >= 40 && v < 60);
                row[size_t(x)] = 0xFF000000u | (red ? 0xE01010u : 0x1020C0u);
            }
            ASSERT_EQ(document->pixel_db->pb_put(short(y), 0, short(document->width), row.data()), RIP::PixelStatus::done);
        }
        document->Invalidate();
    }
};

TEST_F(MagicWandWindow, PropertyBarScriptLinesUndoAndReset) {
    auto& wand = Masks::wand_state();
    QSlider* tolerance = Control<QSlider>(QStringLiteral("Tolerance"));
    QSlider* feather = Control<QSlider>(QStringLiteral("Feather"));
    QCheckBox* antialias = Control<QCheckBox>(QStringLiteral("Anti-alias"));
    QCheckBox* contiguous = Control<QCheckBox>(QStringLiteral("Contiguous"));
    ASSERT_TRUE(tolerance && feather && antialias && contiguous);

    // The bar edits the settings.
    tolerance->setValue(20);
    feather->setValue(40);
    antialias->setChecked(false);
    contiguous->setChecked(false);
    EXPECT_EQ(wand.wand_tolerance, 20 << 16);
    EXPECT_EQ(wand.hue_bleed, 5);
    EXPECT_EQ(wand.wand_feather, 40 << 16);
    EXPECT_EQ(wand.hue_decay, 215);
    EXPECT_EQ(wand.wand_antialias, 0);
    EXPECT_EQ(wand.wand_contiguous, 0);

    // A played options line changes the settings and the bar follows.
    EXPECT_EQ(Play("magic_wand_options tolerance 12 feather 0 antialias 2 sel_style 0\n"), "");
    EXPECT_EQ(tolerance->value(), 12);
    EXPECT_EQ(feather->value(), 0);
    EXPECT_FALSE(antialias->isChecked());
    EXPECT_TRUE(contiguous->isChecked());

    // A wand selection played as a script line: the square clicked only
    // (contiguous), one undo step.
    PaintSquares();
    const int history = Zantiq::Orvella::App::HistoryLength(document);
    EXPECT_EQ(Play("magic_wand_down h 12 v 12\n"), "");
    EXPECT_EQ(SelectedCount(), 100);
    EXPECT_TRUE(Selection::is_selection(document));
    EXPECT_EQ(Zantiq::Orvella::App::HistoryLength(document), history + 1);
    screen_check::Settle();
    EXPECT_EQ(Mismatch(), "");

    // Global and add, from the bar: both squares.
    contiguous->setChecked(false);
    EXPECT_EQ(Play("magic_wand_options tolerance 12 feather 0 antialias 0 sel_style 1\nmagic_wand_down h 65 v 45\n"), "");
    EXPECT_EQ(SelectedCount(), 500);
    screen_check::Settle();
    EXPECT_EQ(Mismatch(), "");
    Menu("MenuEdit|Undo");
    EXPECT_EQ(SelectedCount(), 100);
    screen_check::Settle();
    EXPECT_EQ(Mismatch(), "");

    // A point beyond the picture changes nothing.
    const std::vector<uint8_t> before = SelectionBytes();
    (void)Play("magic_wand_down h 5000 v 5000\n");
    EXPECT_TRUE(SelectionBytes() == before);

    // Reset Magic Wand: defaults back on the bar, the feather kept, the
    // selection removed.
    feather->setValue(40);
    Button(QStringLiteral("Reset Magic Wand"));
    EXPECT_EQ(wand.wand_tolerance, 32 << 16);
    EXPECT_EQ(tolerance->value(), 32);
    EXPECT_EQ(wand.wand_feather, 40 << 16);
    EXPECT_EQ(feather->value(), 40);
    EXPECT_TRUE(antialias->isChecked());
    EXPECT_TRUE(contiguous->isChecked());
    EXPECT_FALSE(Selection::is_selection(document));
    screen_check::Settle();
    EXPECT_EQ(Mismatch(), "");
}

TEST_F(MagicWandWindow, TheToolboxWandBringsItsBarAndSelectsByClicks) {
    namespace Tools = Zantiq::Orvella::Tools;
    QDockWidget* bar = window().palette("MagicWand");
    ASSERT_NE(bar, nullptr);
    QToolButton* wandButton = window().toolButton(Tools::kMagicWandToolNumber);
    QToolButton* brushButton = window().toolButton(Tools::kBrushToolNumber);
    ASSERT_TRUE(wandButton && brushButton);
    EXPECT_TRUE(bar->isHidden()) << "the brush is current";

    // Chosen from the toolbox: the bar shows at the top, one row high.
    wandButton->click();
    ASSERT_EQ(Tools::g_Tool().number(), Tools::kMagicWandToolNumber);
    screen_check::Settle();
    EXPECT_FALSE(bar->isHidden());
    EXPECT_EQ(window().dockWidgetArea(bar), Qt::TopDockWidgetArea);
    QCheckBox* antialias = Control<QCheckBox>(QStringLiteral("Anti-alias"));
    QCheckBox* contiguous = Control<QCheckBox>(QStringLiteral("Contiguous"));
    ASSERT_TRUE(antialias && contiguous);
    EXPECT_LT(bar->height(), antialias->height() + contiguous->height() + 2 * wandButton->height())
        << "one row, not a column";
    EXPECT_GT(bar->width(), bar->height());
    // The Window menu still hides and shows it while the wand stays.
    Menu("Panel|MagicWand");
    EXPECT_TRUE(bar->isHidden());
    window().refreshCommandStates();
    EXPECT_TRUE(bar->isHidden()) << "a refresh leaves the user's choice";
    Menu("Panel|MagicWand");
    EXPECT_FALSE(bar->isHidden());
    // The brush hides it; the wand chosen by number (a script, a key) shows it.
    brushButton->click();
    EXPECT_TRUE(bar->isHidden());
    ASSERT_TRUE(Tools::set_tool(Tools::kMagicWandToolNumber));
    EXPECT_FALSE(bar->isHidden());

    // Clicks on the canvas: the first square, shift adds the second, undo
    // takes the addition back; the screen shows the document throughout.
    Control<QSlider>(QStringLiteral("Feather"))->setValue(0);
    antialias->setChecked(false);
    contiguous->setChecked(true);
    Zantiq::Orvella::Document::SetWandSelectionMode(2);
    ViewAtActualPixelsInFocus();
    // The squares where the view shows the picture, their corner near its middle.
    auto* area = screen_check::AreaOf(document);
    Point middle{int16_t(view->height() / 2), int16_t(view->width() / 2)}, under{};
    area->window_point_to_picture_point(&middle, &under);
    const int dx = under.h - 40, dy = under.v - 30;
    PaintSquares(dx, dy);
    const auto viewAt = [&](int h, int v) {
        Point in{int16_t(v + dy), int16_t(h + dx)}, out{};
        area->picture_point_to_window_point(&in, &out);
        return QPoint(out.h, out.v);
    };
    const int history = Zantiq::Orvella::App::HistoryLength(document);
    DragOn(view, viewAt(12, 12), viewAt(12, 12), {}, 1);
    EXPECT_EQ(SelectedCount(), 100);
    screen_check::Settle();
    EXPECT_EQ(Mismatch(), "");
    DragOn(view, viewAt(65, 45), viewAt(65, 45), Qt::ShiftModifier, 1);
    EXPECT_EQ(SelectedCount(), 500);
    EXPECT_EQ(Zantiq::Orvella::App::HistoryLength(document), history + 2);
    screen_check::Settle();
    EXPECT_EQ(Mismatch(), "");
    Menu("MenuEdit|Undo");
    EXPECT_EQ(SelectedCount(), 100);
    screen_check::Settle();
    EXPECT_EQ(Mismatch(), "");
    // "Add to Selection" chosen in the bar's mode pop-up: a plain click adds
    // in one undo step; "New Selection" chosen again sets the mode back.
    const QList<QComboBox*> modes = bar->findChildren<QComboBox*>();
    ASSERT_EQ(modes.size(), 1);
    QComboBox* mode = modes[0];
    EXPECT_EQ(mode->currentText(), QStringLiteral("New Selection"));
    mode->setCurrentIndex(mode->findText(QStringLiteral("Add to Selection")));
    EXPECT_EQ(Zantiq::Orvella::Document::GetWandSelectionMode(), 1);
    DragOn(view, viewAt(65, 45), viewAt(65, 45), {}, 1);
    EXPECT_EQ(SelectedCount(), 500);
    screen_check::Settle();
    EXPECT_EQ(Mismatch(), "");
    Menu("MenuEdit|Undo");
    EXPECT_EQ(SelectedCount(), 100);
    mode->setCurrentIndex(mode->findText(QStringLiteral("New Selection")));
    EXPECT_EQ(Zantiq::Orvella::Document::GetWandSelectionMode(), 2);
    // Option takes the square away again.
    DragOn(view, viewAt(12, 12), viewAt(12, 12), Qt::AltModifier, 1);
    EXPECT_EQ(SelectedCount(), 0);

    // The blue around the squares: the marquee runs round the canvas and
    // round each square's hole.
    DragOn(view, viewAt(40, 30), viewAt(40, 30), {}, 1);
    EXPECT_EQ(SelectedCount(), document->width * document->height - 500);
    screen_check::Settle();
    EXPECT_EQ(Mismatch(), "");
    ASSERT_TRUE(Masks::render_marquee_bits(*area));
    const Rect shown = Masks::marquee_view_rect(*area);
    int aroundHole = 0;
    const QPoint from = viewAt(8, 8), to = viewAt(22, 22);
    for (int y = from.y(); y <= to.y(); ++y)
        for (int x = from.x(); x <= to.x(); ++x)
            aroundHole += Masks::marquee_bit(document, x - shown.left, y - shown.top);
    EXPECT_GE(aroundHole, 40) << "the small square's edge is marked";
}

} // namespace
