// The tools on screen, driven as a painter drives them (the program in this
// process on Qt's offscreen platform): the layer adjuster drags a layer, a
// watercolour brush paints in the window, the cloning tools paint from
// their source or say why they cannot, and at 100 % the canvas shows the
// document's composite exactly, whatever paint it holds.
#include "app/headless_documents.h"
#include "brush/engine/clone_mapping.h"
#include "brush/engine/engine_context.h"
#include "document/documents.h"
#include "document/zoom.h"
#include "document_qt/edit_area_view.h"
#include "document_qt/qt_doc_window.h"
#include "document_qt/qt_edit_area.h"
#include "layers/layer_tree.h"
#include "masks/adjuster_pick.h"
#include "masks/frisket.h"
#include "picture/canvas.h"
#include "picture/layers_neighbour.h"
#include "picture/picture.h"
#include "picture/tile_store.h"
#include "picture/undo_names.h"
#include "platform/image/image_buffer.h"
#include "platform/strings/string_conversions.h"
#include "platform/timer/run_loop.h"
#include "support/test_support.h"
#include "tools/adjuster_tool.h"
#include "tools/cloner_tool.h"
#include "tools/direct_selection_tool.h"
#include "tools/rubber_stamp_tool.h"
#include "tools/tool_selector.h"
#include "ui/qt_framework.h"
#include "ui/user_experience.h"
#include "utility/queues.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QListWidget>
#include <QImage>
#include <QMouseEvent>
#include <QTest>
#include <QToolButton>

#include "window_fixture.h"

#include "support/current_brush.h"
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace Brush = Zantiq::Orvella::Brush;
namespace tile_store = Zantiq::Orvella::Picture::tile_store;
namespace Masks = Zantiq::Orvella::Masks;
namespace Layers = Zantiq::Orvella::Layers;

namespace {

using namespace Zantiq::Orvella;
using namespace Zantiq::Orvella::App;

class OnScreenTools : public window_test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        area = screen_check::AreaOf(document);
        ViewAtActualPixelsInFocus();
        middle = QPoint(view->width() / 2, view->height() / 2);
    }
    // The picture point under a point of the view.
    Point PictureAt(QPoint at) const {
        Point in{int16_t(at.y()), int16_t(at.x())}, out{};
        area->window_point_to_picture_point(&in, &out);
        return out;
    }
    // The document's own pixel under a point of the view.
    uint32_t PixelAt(QPoint at) const {
        const Point p = PictureAt(at);
        unsigned int pixel = 0;
        EXPECT_TRUE(tile_store::get_row(document->pixel_db.get(), p.v, p.h, 1, &pixel));
        return pixel & 0xFFFFFFu;
    }
    // What the view shows at a point of it.
    QRgb ShownAt(QPoint at) const { return view->grab().toImage().pixel(at) & 0xFFFFFFu; }

    void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = {}) { DragOn(view, from, to, modifiers); }
    // The pixels of a rectangle of the view that show another colour than the
    // document's composite, the rows export writes; `first` describes the
    // first of them.
    int ShownOffTheComposite(const QRect& around, std::string& first) const {
        const QImage shown = view->grab().toImage();
        Picture::ILayersModel& layers = Registered<Picture::ILayersModel>::get();
        int off = 0;
        for (int y = around.top(); y <= around.bottom(); ++y)
            for (int x = around.left(); x <= around.right(); ++x) {
                const Point p = PictureAt(QPoint(x, y));
                unsigned int held = 0;
                EXPECT_TRUE(layers.pb_get_composited(document, p.v, p.h, 1, &held));
                const QRgb seen = shown.pixel(x, y) & 0xFFFFFFu;
                if (seen == (held & 0xFFFFFFu)) continue;
                if (off++ == 0) {
                    char text[96];
                    std::snprintf(text, sizeof text, "picture (%d, %d) shows %06x, the document has %06x",
                                  p.h, p.v, unsigned(seen), held & 0xFFFFFFu);
                    first = text;
                }
            }
        return off;
    }

    // Chooses a tool as the toolbox does.
    void ChooseTool(short number) {
        QToolButton* button = window().toolButton(number);
        if (button != nullptr)
            button->click();
        else
            Tools::set_tool(number);
        ASSERT_EQ(Tools::g_Tool().number(), number);
    }
    // Picks a category and a variant in the brush selector.
    void PickVariant(const QString& category, const QString& variant) {
        QDockWidget* selector = window().palette("Brushes");
        ASSERT_NE(selector, nullptr);
        const QList<QListWidget*> lists = selector->findChildren<QListWidget*>();
        ASSERT_GE(lists.size(), 2);
        const auto pick = [](QListWidget* list, const QString& text) {
            for (int row = 0; row < list->count(); ++row)
                if (list->item(row)->text() == text) {
                    list->setCurrentRow(row);
                    return true;
                }
            return false;
        };
        // The brush the test found goes back when it ends (TearDown).
        if (!picked) {
            picked = true;
            launchRows = {lists[0]->currentRow(), lists[1]->currentRow()};
        }
        ASSERT_TRUE(pick(lists[0], category)) << category.toStdString();
        ASSERT_TRUE(pick(lists[1], variant)) << variant.toStdString();
    }
    void TearDown() override {
        if (QDockWidget* selector = picked ? window().palette("Brushes") : nullptr) {
            const QList<QListWidget*> lists = selector->findChildren<QListWidget*>();
            if (lists.size() >= 2) {
                lists[0]->setCurrentRow(launchRows.first);
                lists[1]->setCurrentRow(launchRows.second);
                QCoreApplication::processEvents();
            }
        }
        WindowTest::TearDown();
    }
    bool picked = false;
    std::pair<int, int> launchRows; // the brush selector's category and variant rows before the first pick
    // The layers of the document of a kind.
    std::vector<Picture::cruiser*> LayersOfKind(int kind) {
        std::vector<Picture::cruiser*> found;
        Layers::for_all_floaters_in_group(document, [&](Picture::cruiser* item) {
            if (item->kind == kind) found.push_back(item);
        });
        return found;
    }
    std::wstring UndoText() {
        std::wstring text;
        undo_menu_text(document, false, text);
        return text;
    }

    // The messages the program shows meanwhile, as lines of the report.
    struct ShownMessages : UI::IFrameworkReport {
        ShownMessages() {
            lines().clear();
            UI::FrameworkReport::set(this);
            UI::SetAttendance(UI::Attendance::Unattended);
        }
        ~ShownMessages() override {
            UI::FrameworkReport::set(nullptr);
            UI::SetAttendance(UI::Attendance::Automatic);
        }
        void Report(const std::string& line) override { lines().push_back(line); }
        static std::vector<std::string>& lines() {
            static std::vector<std::string> kept;
            return kept;
        }
    };

    Document::QtUi::EditArea* area = nullptr;
    QPoint middle;
};

// A layer's pixels and place, to compare before and after.
struct LayerState {
    int16_t h = 0, v = 0;
    std::vector<unsigned int> pixels;

    static LayerState Of(Picture::layer* l) {
        LayerState s;
        s.h = l->h;
        s.v = l->v;
        const int width = l->width, height = l->height;
        s.pixels.resize(size_t(width) * size_t(height));
        for (int y = 0; y < height; ++y)
            EXPECT_TRUE(tile_store::get_row(l->pixel_db.get(), y, 0, width, s.pixels.data() + size_t(y) * size_t(width)));
        return s;
    }
    bool operator==(const LayerState& o) const {
        return h == o.h && v == o.v && pixels == o.pixels;
    }
};

// The layer adjuster, chosen in the toolbox, drags the selected layer: the
// layer moves by the drag, the canvas shows it there, and one undo step
// takes it back exactly.
TEST_F(OnScreenTools, TheLayerAdjusterMovesTheSelectedLayerInOneUndoStep) {
    window().runMenuItem("MenuLayers|New_Layer");
    auto* made = dynamic_cast<Picture::layer*>(document->selected_cruiser);
    ASSERT_NE(made, nullptr);
    const QPoint stroke = middle - QPoint(0, 40);
    const QPoint blank = middle + QPoint(0, 60);
    const QRgb paper = ShownAt(blank);
    Drag(stroke - QPoint(40, 0), stroke + QPoint(40, 0));
    const QRgb paint = ShownAt(stroke);
    ASSERT_NE(paint, paper) << "the stroke shows on the new layer";
    ASSERT_EQ(document->selected_cruiser, made);
    const int history = HistoryLength(document);
    const LayerState before = LayerState::Of(made);
    const Rect bounds = made->bounds;

    ChooseTool(2);
    // The adjuster's indicators frame the selected layer where the view
    // shows it.
    std::vector<Tools::indicator_layer> selected;
    for (const Tools::indicator_layer& l : Tools::LayerHandles::get().IndicatorLayers(area))
        if (l.selected) selected.push_back(l);
    ASSERT_EQ(selected.size(), 1u);
    Rect framed = made->bounds, window{};
    area->picture_rect_to_window_rect(&framed, &window);
    EXPECT_NEAR(selected[0].topLeft.x, window.left, 1.0);
    EXPECT_NEAR(selected[0].topLeft.y, window.top, 1.0);
    EXPECT_NEAR(selected[0].bottomRight.x, window.right, 1.0);
    EXPECT_NEAR(selected[0].bottomRight.y, window.bottom, 1.0);
    EXPECT_EQ(Tools::LayerHandles::get().Zoom(area), int32_t(area->areaGetScaleFactor() * 65536.0));

    const QPoint moved = stroke + QPoint(30, 100);
    Drag(stroke, moved);
    const Point from = PictureAt(stroke), to = PictureAt(moved);
    EXPECT_EQ(made->bounds.top - bounds.top, to.v - from.v) << "the layer moved by the drag";
    EXPECT_EQ(made->bounds.left - bounds.left, to.h - from.h);
    EXPECT_EQ(HistoryLength(document), history + 1) << "one undo step";
    EXPECT_NE(UndoText().find(L"Move"), std::wstring::npos) << w_to_utf8(UndoText());
    EXPECT_EQ(ShownAt(moved), paint) << "the canvas shows the layer where it went";
    EXPECT_EQ(ShownAt(stroke), paper) << "and nothing where it was";

    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(LayerState::Of(made) == before) << "undo puts the layer back exactly";
    EXPECT_EQ(countqueue(document->get_redo_stack()), 1);
    EXPECT_EQ(ShownAt(stroke), paint);
    EXPECT_EQ(ShownAt(moved), paper);
}

// The path adjuster, chosen in the toolbox over a pixel selection, makes it
// a selected path selection with its hot spots; a drag inside moves it in
// one undo step, and undo puts it back. The direct selection button then
// follows the command key between its two tools.
TEST_F(OnScreenTools, ThePathAdjusterMovesThePathSelectionInOneUndoStep) {
    window().runMenuItem("MenuSelect|All");
    ASSERT_TRUE(emptyqueue(&document->frisket_queue));
    ChooseTool(10);
    ASSERT_EQ(countqueue(&document->frisket_queue), 1) << "the selection became a path selection";
    frisket* path = frisket::of(document->frisket_queue.next);
    EXPECT_NE(path->flags & FRI_SELECTED, 0);
    EXPECT_TRUE(Masks::frisket_hotspots_shown());
    const int32_t before[4] = {path->bounds[0], path->bounds[1], path->bounds[2], path->bounds[3]};
    const int history = HistoryLength(document);

    const QPoint moved = middle + QPoint(30, 20);
    Drag(middle, moved);
    const Point from = PictureAt(middle), to = PictureAt(moved);
    ASSERT_EQ(countqueue(&document->frisket_queue), 1);
    EXPECT_EQ((path->bounds[0] - before[0]) >> 16, to.h - from.h) << "moved by the drag";
    EXPECT_EQ((path->bounds[1] - before[1]) >> 16, to.v - from.v);
    EXPECT_EQ(HistoryLength(document), history + 1) << "one undo step";
    EXPECT_EQ(screen_check::CanvasMismatch(document), "");

    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    screen_check::Settle();
    ASSERT_EQ(countqueue(&document->frisket_queue), 1);
    path = frisket::of(document->frisket_queue.next);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(path->bounds[i], before[i]) << "bound " << i;

    // Direct selection: the command key alone makes it the shape tool (34)
    // at the next pointer move, under the same toolbox button; the layer
    // tools' cursor shows meanwhile.
    const window_test::CursorWatch cursors;
    ChooseTool(Tools::kDirectSelectionTool);
    EXPECT_FALSE(Masks::frisket_hotspots_shown()) << "the hot spots belong to the path adjuster";
    QToolButton* button = window().toolButton(Tools::kDirectSelectionTool);
    ASSERT_NE(button, nullptr);
    const auto hover = [&](QPoint at, Qt::KeyboardModifiers modifiers) {
        QMouseEvent move(QEvent::MouseMove, QPointF(at), view->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton,
                         modifiers);
        QApplication::sendEvent(view, &move);
        screen_check::Settle();
    };
    hover(middle + QPoint(1, 1), {});
    constexpr int kDirectSelectCursor = 144;
    EXPECT_TRUE(window_test::CursorWatch::Showed(kDirectSelectCursor))
        << testing::PrintToString(window_test::CursorWatch::shown);
    hover(middle + QPoint(3, 3), Qt::ControlModifier);
    EXPECT_EQ(Tools::g_Tool().number(), Tools::kDirectObjectSelectionTool);
    EXPECT_TRUE(button->isChecked()) << "the toolbox shows the same button";
    hover(middle + QPoint(6, 6), Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Tools::g_Tool().number(), Tools::kDirectSelectionTool);
    ChooseTool(10);
    EXPECT_TRUE(Masks::frisket_hotspots_shown());
}

// The clone state a test sets up is put back afterwards.
struct KeptCloneState {
    KeptCloneState() : saved(*engine().clone_control) {
        *engine().clone_control = Brush::clone_control_state{};
    }
    ~KeptCloneState() {
        *engine().clone_control = saved;
        Picture::clone_source = nullptr;
    }
    Brush::clone_control_state saved;
};

// The cloning tools with no clone source paint nothing and say why in words.
TEST_F(OnScreenTools, CloningToolsWithoutASourceSayWhyInWords) {
    for (const short tool : {Tools::kClonerToolNumber, Tools::kRubberStampToolNumber}) {
        SCOPED_TRACE(tool);
        KeptCloneState kept;
        Picture::clone_source = nullptr;
        ChooseTool(tool);
        const uint32_t before = PixelAt(middle);
        ShownMessages shown;
        Drag(middle - QPoint(40, 0), middle + QPoint(40, 0));
        ASSERT_EQ(shown.lines().size(), 1u);
        const std::string& message = shown.lines()[0];
        EXPECT_NE(message.find("clone source"), std::string::npos) << message;
        EXPECT_EQ(message.find('?'), std::string::npos) << "a text, not a key: " << message;
        EXPECT_EQ(PixelAt(middle), before);
    }
}

// The rubber stamp: an option-click sets the source, and the next drag
// paints what lies there, in the document and on the canvas.
TEST_F(OnScreenTools, TheRubberStampClonesFromWhereOptionClicked) {
    KeptCloneState kept;
    const QPoint source = middle - QPoint(0, 60), target = middle + QPoint(0, 60);
    Drag(source - QPoint(40, 0), source + QPoint(40, 0));
    const uint32_t blank = PixelAt(target);
    ASSERT_NE(PixelAt(source + QPoint(20, 0)), blank) << "something to clone";

    ChooseTool(Tools::kRubberStampToolNumber);
    ShownMessages shown;
    QTest::mouseClick(view, Qt::LeftButton, Qt::AltModifier, source);
    EXPECT_EQ(Picture::clone_source, document);
    // Starting 40 pixels left of the target's middle, the stroke copies the
    // source row from its middle on.
    Drag(target - QPoint(40, 0), target + QPoint(40, 0));
    EXPECT_TRUE(shown.lines().empty()) << shown.lines().front();
    EXPECT_EQ(PixelAt(target - QPoint(20, 0)), PixelAt(source + QPoint(20, 0)));
    EXPECT_NE(PixelAt(target - QPoint(20, 0)), blank);
    EXPECT_EQ(ShownAt(target - QPoint(20, 0)), ShownAt(source + QPoint(20, 0))) << "the canvas shows it";
}

// Layers > Dry Watercolor Layer on a wash of Lattice Wash left to flow a
// while: the paint settles as it shows, nowhere lighter, and the layer dries
// into the canvas in one undo step, on the document and on the screen.
TEST_F(OnScreenTools, DryWatercolourLayerSettlesAFlowingWashIntoTheCanvas) {
    PickVariant(QStringLiteral("Digital Watercolor"), QStringLiteral("Lattice Wash"));
    const auto flow = [](int turns) {
        for (int i = 0; i < turns; ++i) {
            screen_check::Settle();
            Platform::RunLoop::current().advanceBy(std::chrono::milliseconds(15));
        }
    };
    Drag(middle + QPoint(-70, -25), middle + QPoint(70, -20));
    flow(60);
    Drag(middle + QPoint(-70, 25), middle + QPoint(70, 20));
    flow(4);
    ASSERT_EQ(LayersOfKind(Picture::kCruiserWaterColor).size(), 1u);
    const auto composite = [this] {
        const int width = document->width, height = document->height;
        std::vector<unsigned int> rows(size_t(width) * size_t(height));
        Picture::ILayersModel& layers = Registered<Picture::ILayersModel>::get();
        layers.composite_start();
        for (int y = 0; y < height; ++y)
            EXPECT_TRUE(layers.pb_get_composited(document, y, 0, width, rows.data() + size_t(y) * size_t(width)));
        return rows;
    };
    const auto lightness = [](unsigned int p) { return int((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF)) / 3; };
    const std::vector<unsigned int> wet = composite();
    const int steps = countqueue(document->get_undo_stack());

    Menu("MenuLayers|Dry_Watercolor_Layer");
    screen_check::Settle();
    EXPECT_EQ(countqueue(document->get_undo_stack()), steps + 1) << "one undo step";
    EXPECT_TRUE(LayersOfKind(Picture::kCruiserWaterColor).empty()) << "the layer dried into the canvas";
    const std::vector<unsigned int> dried = composite();
    int painted = 0, lighter = 0;
    for (size_t i = 0; i < wet.size(); ++i) {
        if (lightness(wet[i]) < 250) ++painted;
        if (lightness(dried[i]) > lightness(wet[i]) + 3) ++lighter;
    }
    EXPECT_GT(painted, 1000) << "the wash shows";
    EXPECT_EQ(lighter, 0) << "no part of the wash lightens as it dries";
    EXPECT_EQ(Mismatch(), "");

    Menu("MenuEdit|Undo");
    EXPECT_EQ(LayersOfKind(Picture::kCruiserWaterColor).size(), 1u) << "undo gives the wet layer back";
    EXPECT_EQ(countqueue(document->get_undo_stack()), steps);
}

// Lattice Wash, picked in the brush selector, paints in the window: the
// stroke makes a watercolour layer for itself, and its paint shows on the
// canvas.
TEST_F(OnScreenTools, LatticeWashPaintsVisibleWatercolourInTheWindow) {
    PickVariant(QStringLiteral("Digital Watercolor"), QStringLiteral("Lattice Wash"));
    ASSERT_TRUE(active_brush().bdef.is_wet_brush()) << "a watercolour brush";
    const QPoint at = middle;
    const QRgb paper = ShownAt(at);
    const int history = HistoryLength(document);
    Drag(at - QPoint(60, 0), at + QPoint(60, 0));
    const std::vector<Picture::cruiser*> wet = LayersOfKind(Picture::kCruiserWaterColor);
    ASSERT_EQ(wet.size(), 1u) << "the stroke made a watercolour layer";
    EXPECT_EQ(document->selected_cruiser, wet[0]);
    EXPECT_GT(HistoryLength(document), history);
    EXPECT_NE(ShownAt(at), paper) << "the paint shows on the canvas";

    // While it is wet the paint flows in the idle time of the program's run
    // loop (driven here as the program's main loop drives it), and the canvas
    // follows.
    auto* wash = static_cast<Picture::layer*>(wet[0]);
    const QRect around(at - QPoint(80, 40), QSize(160, 80));
    const auto layerRows = [&] {
        std::vector<unsigned int> rows(size_t(around.width()) * size_t(around.height()));
        const Point corner = PictureAt(around.topLeft());
        for (int y = 0; y < around.height(); ++y)
            EXPECT_TRUE(tile_store::get_row(wash->pixel_db.get(), corner.v + y - wash->v, corner.h - wash->h,
                                            around.width(), rows.data() + size_t(y) * size_t(around.width())));
        return rows;
    };
    const auto shownArea = [&] { return view->grab().toImage().copy(around); };
    const std::vector<unsigned int> painted = layerRows();
    const QImage shownPainted = shownArea();
    for (int wait = 0; wait < 200 && layerRows() == painted; ++wait) {
        screen_check::Settle();
        Platform::RunLoop::current().advanceBy(std::chrono::milliseconds(15));
    }
    EXPECT_NE(layerRows(), painted) << "the paint flowed";
    EXPECT_NE(shownArea(), shownPainted) << "the canvas shows the flow";

    // The document holds the paint: the picture it saves has it there.
    const std::string saved = scratch.path() + "/wash.png";
    ASSERT_EQ(shell->handleRemote({"save", saved}), "");
    Platform::ImageBuffer image;
    ASSERT_TRUE(image.fromFile(TKvoStringUTF8(saved)));
    const Point p = PictureAt(at);
    const unsigned int word = image.getSinglePixel(static_cast<unsigned long>(p.h), static_cast<unsigned long>(p.v));
    const QRgb held = qRgb(int(word & 0xFF), int((word >> 8) & 0xFF), int((word >> 16) & 0xFF)) & 0xFFFFFFu;
    EXPECT_NE(held, paper);
    // The canvas shows the paint exactly as the document has it, after the
    // flow too.
    EXPECT_EQ(ShownAt(at), held) << std::hex << ShownAt(at) << " " << held;
    std::string first;
    EXPECT_EQ(ShownOffTheComposite(around, first), 0) << first;
}

// At 100 % the canvas shows the document's composite pixel for pixel, with
// each kind of paint (plain, airbrushed, digital watercolour still wet,
// liquid ink, a watercolour layer's), whether the view is an even or an odd
// number of pixels wide (the picture's middle then falls on a pixel's middle).
TEST_F(OnScreenTools, AtActualSizeTheCanvasShowsTheDocumentsCompositeExactly) {
    const struct {
        const char* category;
        const char* variant;
    } brushes[] = {{"Basic Round", "Round"},
                   {"Soft Airbrushes", "Broad Airbrush"},
                   {"Digital Watercolor", "Soft Wash"},
                   {"Liquid Ink", "Smooth Ink"},
                   {"Digital Watercolor", "Lattice Wash"}};
    const QSize size = view->size();
    int stroke = 0;
    for (const auto& brush : brushes) {
        SCOPED_TRACE(brush.variant);
        PickVariant(QString::fromLatin1(brush.category), QString::fromLatin1(brush.variant));
        for (const int wider : {0, 1}) {
            SCOPED_TRACE(wider);
            view->resize(size + QSize(wider, 0));
            Document::zoom_window(0x10000, area, false, nullptr, false);
            const QPoint at(view->width() / 2, view->height() / 2 - 180 + 36 * stroke++);
            Drag(at - QPoint(70, 0), at + QPoint(70, 0));
            const QRect around(at - QPoint(90, 30), QSize(180, 60));
            std::string first;
            EXPECT_EQ(ShownOffTheComposite(around, first), 0) << first;
        }
    }
    EXPECT_EQ(LayersOfKind(Picture::kCruiserWaterColor).size(), 1u) << "the watercolour layer was painted";
    EXPECT_EQ(LayersOfKind(Picture::kCruiserLiquidInk).size(), 1u) << "the ink stroke made its liquid-ink layer";
}

// Smooth Ink, picked in the brush selector, shows one unbroken stroke of ink
// along the whole of a 320-pixel drag across the view.
TEST_F(OnScreenTools, SmoothInkDragShowsOneUnbrokenStroke) {
    PickVariant(QStringLiteral("Liquid Ink"), QStringLiteral("Smooth Ink"));
    view->resize(QSize(std::max(view->width(), 440), view->height()));
    Document::zoom_window(0x10000, area, false, nullptr, false);
    const QPoint at(view->width() / 2, view->height() / 2);
    Drag(at - QPoint(160, 0), at + QPoint(160, 0));
    ASSERT_EQ(LayersOfKind(Picture::kCruiserLiquidInk).size(), 1u) << "the ink stroke made its liquid-ink layer";
    const QImage shown = view->grab().toImage();
    const auto dark = [&](int x, int y) { return qGray(shown.pixel(x, y)) < 128; };
    for (int x = at.x() - 156; x < at.x() + 156; ++x) {
        int inked = 0;
        for (int y = at.y() - 8; y <= at.y() + 8; ++y) inked += dark(x, y);
        EXPECT_GE(inked, 6) << "ink across the stroke at " << x - at.x();
    }
    for (int x = at.x() - 200; x < at.x() + 200; x += 4) {
        EXPECT_FALSE(dark(x, at.y() - 20)) << "nothing away from the stroke at " << x - at.x();
        EXPECT_FALSE(dark(x, at.y() + 20)) << "nothing away from the stroke at " << x - at.x();
    }
    std::string first;
    EXPECT_EQ(ShownOffTheComposite(QRect(at - QPoint(180, 20), QSize(360, 40)), first), 0) << first;
}

// New Watercolour Layer is offered with a document, makes the layer and is
// taken back by undo.
TEST_F(OnScreenTools, NewWatercolourLayerMakesALayerThatUndoTakesBack) {
    window().refreshCommandStates();
    QAction* item = window().action("MenuLayers|New_Watercolor_Layer");
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isEnabled());
    item->trigger();
    const std::vector<Picture::cruiser*> wet = LayersOfKind(Picture::kCruiserWaterColor);
    ASSERT_EQ(wet.size(), 1u);
    EXPECT_EQ(document->selected_cruiser, wet[0]);
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(LayersOfKind(Picture::kCruiserWaterColor).empty());
}

} // namespace
