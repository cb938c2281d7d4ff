// The program on screen shows the document after every layer command: the
// real main window on Qt's offscreen platform, driven through its menu
// actions, the layers panel's buttons, rows and opacity slider and strokes
// dragged on the canvas view. After each command the canvas widget equals the
// document's composite and the layers panel its layer tree; undo gives back
// the document as it was, bit for bit, and redo the command's result.
#include "app/headless_documents.h"
#include "databinding/data_source_registry.h"
#include "databinding/list_data_source.h"
#include "document/zoom.h"
#include "layers/layer_tree.h"
#include "picture/undo.h"
#include "picture/undo_names.h"
#include "platform/image/image_buffer.h"
#include "support/test_support.h"

#include "window_fixture.h"

#include <QComboBox>
#include <QSlider>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace Layers = Zantiq::Orvella::Layers;

namespace {

using namespace Zantiq::Orvella;
using namespace Zantiq::Orvella::App;

class ScreenEqualsDocument : public window_test::WindowTest {
protected:
    QSlider* OpacitySlider() {
        for (QSlider* slider : panel->parentWidget()->findChildren<QSlider*>())
            if (slider->maximum() == 65535) return slider;
        return nullptr;
    }
    // A click on the name of a layer's row, as the user picks a layer (the
    // list's click signal: the dock's place on the offscreen screen is not
    // the test's to know).
    void Pick(const std::string& name) {
        QTreeWidgetItem* row = RowOf(Named(name));
        ASSERT_NE(row, nullptr) << name;
        emit panel->itemClicked(row, UI::LayersPanel::kName);
        ASSERT_EQ(document->selected_cruiser, Named(name)) << name << " is the current layer";
    }
    // Ticks or unticks the layer's eye in its row, as a click does.
    void Show(const std::string& name, Qt::CheckState state) {
        Picture::cruiser* item = Named(name);
        ASSERT_NE(item, nullptr) << name;
        QTreeWidgetItem* row = RowOf(item);
        ASSERT_NE(row, nullptr) << name << " has its row";
        row->setCheckState(UI::LayersPanel::kVisible, state);
    }
    QTreeWidgetItem* RowOf(Picture::cruiser* item) {
        for (QTreeWidgetItemIterator it(panel); *it; ++it)
            if (auto* listed = panel->itemOf(*it); listed && static_cast<Picture::cruiser*>(*listed) == item) return *it;
        return nullptr;
    }
    std::wstring UndoName() {
        std::wstring text;
        undo_menu_text(document, false, text);
        return text;
    }

    Picture::cruiser* Named(const std::string& name) {
        Picture::cruiser* found = nullptr;
        Layers::for_all_floaters_including_group(document, [&](Picture::cruiser* item) {
            if (std::string(item->name.GetUTF8()) == name) found = item;
        });
        return found;
    }
};

// Each layer command, then its undo and its redo: the screen equals the
// document after every step, undo gives back the document as it was before
// the command, and redo as it was after.
TEST_F(ScreenEqualsDocument, AfterEveryLayerCommandItsUndoAndItsRedo) {
    ASSERT_NO_FATAL_FAILURE(MakeTwoLayers());
    ASSERT_EQ(Mismatch(), "") << "two painted layers";

    QComboBox* box = window().findChild<QComboBox*>(QStringLiteral("layer-merge-modes"));
    ASSERT_NE(box, nullptr);
    ASSERT_GT(box->count(), 3) << "the composite methods are listed";
    // Each step, and whether it makes an undo entry (picking a layer makes none).
    struct Step {
        const char* name;
        std::function<void()> run;
        bool undoable = true;
    };
    const std::vector<Step> steps = {
        {"select the lower layer", [&] { Pick("Ground"); }, false},
        {"opacity to a half", [&] { OpacitySlider()->setSliderPosition(32768); }},
        {"paint on the lower layer", [&] { Stroke({-40, 20}, {40, 20}); }},
        // The pick of the panel's composite-method list.
        {"composite method", [&] {
             box->setCurrentIndex(3);
             emit box->activated(3);
         }},
        // Showing and hiding make no undo entries.
        {"hide the upper layer", [&] { Show("Sky", Qt::Unchecked); }, false},
        {"show it again", [&] { Show("Sky", Qt::Checked); }, false},
        {"move up one layer", [&] { Menu("MenuLayers|Move_Up_One_Layer"); }},
        {"move down one layer", [&] { Menu("MenuLayers|Move_Down_One_Layer"); }},
        {"group both", [&] {
             Menu("MenuLayers|Select_All_Layers");
             Button(QStringLiteral("Group"));
         }},
        {"ungroup", [&] {
             Pick("Group 1");
             Button(QStringLiteral("Ungroup"));
         }},
        {"new layer", [&] { Menu("MenuLayers|New_Layer"); }},
        {"paint on it", [&] { Stroke({-70, 40}, {70, -40}); }},
        {"delete it", [&] { Button(QStringLiteral("Delete Layer")); }},
        {"drop the half-opaque layer", [&] {
             Pick("Ground");
             Menu("MenuLayers|Drop");
         }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const screen_check::DocumentState before = screen_check::Snapshot(document);
        const int history = HistoryLength(document);
        ASSERT_NO_FATAL_FAILURE(step.run());
        ASSERT_EQ(Mismatch(), "") << "after the command";
        if (!step.undoable) continue;
        ASSERT_GT(HistoryLength(document), history) << "the command made its undo entry";
        const screen_check::DocumentState after = screen_check::Snapshot(document);
        Menu("MenuEdit|Undo");
        EXPECT_EQ(screen_check::Difference(before, screen_check::Snapshot(document)), "") << "undo";
        ASSERT_EQ(Mismatch(), "") << "after undo";
        Menu("MenuEdit|Redo");
        EXPECT_EQ(screen_check::Difference(after, screen_check::Snapshot(document)), "") << "redo";
        ASSERT_EQ(Mismatch(), "") << "after redo";
    }
}

// Zoomed and turned, the view shows what a fresh display of the document
// shows, and a layer command still reaches it.
TEST_F(ScreenEqualsDocument, ZoomedAndRotatedViewsFollowLayerCommands) {
    ASSERT_NO_FATAL_FAILURE(MakeTwoLayers());
    struct Step {
        const char* name;
        std::function<void()> run;
    };
    const std::vector<Step> steps = {
        {"zoom in", [&] { Menu("MenuWindow|Zoom_In"); }},
        {"opacity at zoom", [&] { OpacitySlider()->setSliderPosition(20000); }},
        {"zoom out twice", [&] {
             Menu("MenuWindow|Zoom_Out");
             Menu("MenuWindow|Zoom_Out");
         }},
        {"move down at zoom", [&] { Menu("MenuLayers|Move_Down_One_Layer"); }},
        {"rotate", [&] { Menu("MenuWindow|Rotate_90_CW"); }},
        {"hide while rotated", [&] { Show("Ground", Qt::Unchecked); }},
        {"undo while rotated", [&] { Menu("MenuEdit|Undo"); }},
        {"rotate back", [&] { Menu("MenuWindow|Rotate_90_CCW"); }},
        {"actual pixels", [&] { Menu("MenuWindow|Zoom_to_Actual_Pixels"); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        ASSERT_NO_FATAL_FAILURE(step.run());
        ASSERT_EQ(Mismatch(), "");
    }
}

// Zoomed out, the window shows its document from the kept display levels, and strokes, layer
// commands and their undo reach those levels as they reach levels made afresh.
TEST_F(ScreenEqualsDocument, ZoomedOutStrokesAndCommandsReachTheKeptLevels) {
    ASSERT_NO_FATAL_FAILURE(MakeTwoLayers());
    struct Step {
        const char* name;
        std::function<void()> run;
    };
    const std::vector<Step> steps = {
        {"zoom out", [&] { Menu("MenuWindow|Zoom_Out"); }},
        {"stroke at 50 %", [&] { Stroke({-60, -20}, {60, 10}); }},
        {"zoom out again", [&] { Menu("MenuWindow|Zoom_Out"); }},
        {"stroke at 25 %", [&] { Stroke({-40, 30}, {40, -30}); }},
        {"opacity", [&] { OpacitySlider()->setSliderPosition(24000); }},
        {"undo the opacity", [&] { Menu("MenuEdit|Undo"); }},
        {"undo the stroke", [&] { Menu("MenuEdit|Undo"); }},
        {"hide a layer", [&] { Show("Ground", Qt::Unchecked); }},
        {"actual pixels", [&] { Menu("MenuWindow|Zoom_to_Actual_Pixels"); }},
        {"stroke at 100 %", [&] { Stroke({-30, 0}, {30, 20}); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        ASSERT_NO_FATAL_FAILURE(step.run());
        ASSERT_EQ(Mismatch(), "");
        ASSERT_NE(document->display_levels(), nullptr) << "the window keeps display levels";
        EXPECT_GT(document->display_levels()->bytes() + document->display_levels()->view_bytes(), 0u)
            << "its frames come from them";
    }
}

// New Layer, a stroke on it, Drop, Undo, Redo: the document still takes
// paint. The next stroke changes its pixels and the saved picture, and a
// New Layer after it shows in the panel.
TEST_F(ScreenEqualsDocument, PaintingGoesOnAfterADropIsUndoneAndRedone) {
    Menu("MenuLayers|New_Layer");
    Stroke({-50, 0}, {50, 0});
    Menu("MenuLayers|Drop");
    Menu("MenuEdit|Undo");
    Menu("MenuEdit|Redo");
    ASSERT_EQ(Mismatch(), "");
    const std::vector<uint32_t> before = screen_check::Composite(document);
    Stroke({-50, 40}, {50, 40});
    EXPECT_NE(screen_check::Composite(document), before) << "the stroke painted";
    EXPECT_EQ(Mismatch(), "");

    const std::string saved = scratch.path() + "/after.png";
    ASSERT_TRUE(SaveDocumentPicture(document, saved));
    Platform::ImageBuffer image;
    ASSERT_TRUE(image.fromFile(TKvoStringUTF8(saved)));
    ASSERT_EQ(image.width, unsigned(document->width));
    const std::vector<uint32_t> composite = screen_check::Composite(document);
    const QPoint middle(view->width() / 2, view->height() / 2 + 40);
    Point in{int16_t(middle.y()), int16_t(middle.x())}, out{};
    screen_check::AreaOf(document)->window_point_to_picture_point(&in, &out);
    const size_t at = size_t(out.v) * image.width + size_t(out.h);
    EXPECT_NE(composite[at] & 0xFFFFFFu, 0xFFFFFFu) << "the stroke lies under the middle of its path";
    const uint32_t saved_pixel = image.pixels[at]; // red in the low byte
    const uint32_t as_document = (saved_pixel & 0xFFu) << 16 | (saved_pixel & 0xFF00u) | (saved_pixel >> 16 & 0xFFu);
    EXPECT_EQ(as_document, composite[at] & 0xFFFFFFu) << "the saved picture holds the stroke";

    Menu("MenuLayers|New_Layer");
    ASSERT_NE(document->selected_cruiser, nullptr);
    EXPECT_NE(RowOf(document->selected_cruiser), nullptr) << "the new layer is listed";
    EXPECT_EQ(Mismatch(), "");
}

// The edit menu names each layer command's undo after the command.
TEST_F(ScreenEqualsDocument, LayerCommandsNameTheirUndo) {
    ASSERT_NO_FATAL_FAILURE(MakeTwoLayers());
    struct Case {
        const char* command;
        std::function<void()> run;
        const wchar_t* name;
    };
    const Case cases[] = {
        {"new layer", [&] { Menu("MenuLayers|New_Layer"); }, L"Undo New Layer"},
        {"move down", [&] { Menu("MenuLayers|Move_Down_One_Layer"); }, L"Undo Move Down One Layer"},
        {"move up", [&] { Menu("MenuLayers|Move_Up_One_Layer"); }, L"Undo Move Up One Layer"},
        {"to the bottom", [&] { Menu("MenuLayers|Move_to_Bottom"); }, L"Undo Move to Bottom"},
        {"to the top", [&] { Menu("MenuLayers|Move_to_Top"); }, L"Undo Move to Top"},
        {"opacity", [&] { OpacitySlider()->setSliderPosition(30000); }, L"Undo Layer Opacity"},
        {"duplicate", [&] { Menu("MenuLayers|Duplicate_Layer"); }, L"Undo Duplicate Layer"},
        {"delete", [&] { Button(QStringLiteral("Delete Layer")); }, L"Undo Delete Layer"},
        {"group", [&] {
             Menu("MenuLayers|Select_All_Layers");
             Button(QStringLiteral("Group"));
         }, L"Undo Group"},
        {"ungroup", [&] { Button(QStringLiteral("Ungroup")); }, L"Undo Ungroup"},
        {"drop", [&] {
             Pick("Sky");
             Menu("MenuLayers|Drop");
         }, L"Undo Drop"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        ASSERT_NO_FATAL_FAILURE(c.run());
        EXPECT_EQ(UndoName(), c.name);
    }
}

// The whole picture shows, its last column and row as well as its first,
// for even and odd picture and view sizes, zoomed out, at 100 % and zoomed
// in, with the picture centred in the view and scrolled to its far corner
// (half a pixel of the view's middle then falls between two of the raster's).
TEST_F(ScreenEqualsDocument, EveryColumnAndRowOfThePictureShowsForEachSizeAndZoom) {
    // Larger than the view, and two that fit in it whole.
    const QSize pictures[] = {{640, 480}, {160, 120}, {161, 121}};
    // The view's size from an even one (within the window's room for it):
    // one narrower, and one narrower and lower, too.
    const QSize even(view->width() & ~1, view->height() & ~1);
    const QSize views[] = {even, even - QSize(1, 0), even - QSize(1, 1)};
    const int zooms[] = {0x8000, 0x10000, 0x20000};
    for (const QSize& picture : pictures) {
        ASSERT_NO_FATAL_FAILURE(NewDocumentInView(picture.width(), picture.height()));
        Stroke({-60, -40}, {60, 40});
        for (const QSize& size : views)
            for (const int zoom : zooms) {
                SCOPED_TRACE(std::to_string(picture.width()) + "x" + std::to_string(picture.height()) + " in " +
                             std::to_string(size.width()) + "x" + std::to_string(size.height()) + " at " +
                             std::to_string(zoom * 100 / 0x10000) + " %");
                view->resize(size);
                screen_check::Settle();
                Document::DocPoint middle{};
                middle.h = picture.width() / 2;
                middle.v = picture.height() / 2;
                Document::zoom_window(zoom, area, false, &middle, false);
                screen_check::Settle();
                ASSERT_EQ(view->size(), size);
                EXPECT_EQ(screen_check::CanvasMismatch(document), "") << "centred";
                // As far right and down as the scroll bars go.
                area->MoveViewport(-30000, -30000);
                screen_check::Settle();
                EXPECT_EQ(screen_check::CanvasMismatch(document), "") << "scrolled to the far corner";
            }
    }
}

} // namespace
