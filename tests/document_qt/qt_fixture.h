// Shared set-up of the on-screen document tests: one QApplication on Qt's
// offscreen platform (no display needed), the tool tests' real brush and
// documents, and a document window made by the Qt factory with the tablet
// bridge as the brush's sample source.
#pragma once

#include <QApplication>
#include <QTest>

#include <cstdlib>

#include "document_qt/edit_area_view.h"
#include "document_qt/qt_doc_window.h"
#include "document_qt/qt_edit_area.h"
#include "document_qt/tablet_bridge.h"
#include "support/current_brush.h"
#include "tools/tools_fixture.h"

namespace qt_test {

using namespace Zantiq::Orvella::Document;
namespace QtUi = Zantiq::Orvella::Document::QtUi;

inline QApplication& App() {
    static int argc = 1;
    static char name[] = "document_qt_test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        return new QApplication(argc, argv);
    }();
    return *app;
}

class QtDocumentTest : public tools_test::ToolTest {
protected:
    void SetUp() override {
        App();
        ToolTest::SetUp();
        QtUi::QtDocWindowFactory::Install();
        bridge = &QtUi::TabletBridge::Install();
    }
    void TearDown() override {
        if (doc != nullptr) doc->window = nullptr;
        qwin.reset();
        QtUi::TabletBridge::Uninstall();
        QtUi::QtDocWindowFactory::Uninstall();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ToolTest::TearDown();
    }
    // A white document of width x height in a Qt window whose image area
    // shows it whole at 100 %, made current, with a round brush.
    void OpenDocument(int width, int height, float radius = 4.0f) {
        doc = MakeCanvas(width, height, tools_test::kBlank);
        ASSERT_NE(doc, nullptr);
        const int s = DocWindow::kScrollBarWidth;
        qwin = std::make_unique<QtUi::DocWindow>(*doc, Zantiq::Orvella::Platform::Rect{40, 60, width + s, height + s});
        ASSERT_NE(qwin->GetEditArea(), nullptr);
        doc->window = qwin.get();
        qwin->resize_window();
        qwin->GetEditArea()->set_view_transform_canvas();
        qwin->UpdateScrollBarPositions();
        EditArea::SetCurrent(qwin->GetEditArea());
        Zantiq::Orvella::Picture::canvas::SetCanvasMainBuffer(doc);
        qwin->BringWindowToFront();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(qwin->widget()));
        ASSERT_TRUE(QTest::qWaitForWindowActive(qwin->widget()));
        active_brush().bdef.profile = 2;
        active_brush().bdef.radius = radius;
        active_brush().bdef.advance = 0.25f;
        active_brush().bdef.min_advance = 1.0f;
        active_brush().bdef.pen_type = 2;
        set_brush_state_cur_color(Zantiq::Orvella::Brush::ActiveBrushOwner::get().brush(),
                                  tools_test::kPaint);
        set_pen_type(Zantiq::Orvella::Brush::ActiveBrushOwner::get());
        ASSERT_EQ(build_brush(Zantiq::Orvella::Brush::ActiveBrushOwner::get().engine(),
                              Zantiq::Orvella::Brush::ActiveBrushOwner::get().brush(), nullptr,
                              nullptr),
                  Zantiq::Orvella::Brush::kBuildDone);
        window = nullptr;
    }
    QtUi::EditArea* area() const { return static_cast<QtUi::EditArea*>(qwin->GetEditArea()); }
    QtUi::EditAreaView* view() const { return area()->view(); }
    uint32_t PixelAt(int x, int y) const {
        unsigned int v = 0;
        EXPECT_TRUE(Zantiq::Orvella::Picture::tile_store::get_row(doc->pixel_db.get(), y, x, 1, &v));
        return v & 0xFFFFFFu;
    }

    QtUi::TabletBridge* bridge = nullptr;
    std::unique_ptr<QtUi::DocWindow> qwin;
};

} // namespace qt_test
