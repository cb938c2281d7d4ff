// A text layer's handles in the window: with the layer adjuster, dragging the
// selected text layer's bottom-right corner outwards scales its text about the
// opposite corner, and with command held turns it about its centre; the text
// bar's size and angle follow the drag. A reference layer's handle dragged
// the same way snaps to a guide that shows and snaps, and its handles show
// where every drag or Set Transform puts them.
#include "window_fixture.h"
#include "../commands/quiet_palette_object.h"
#include "commands/update_dispatch.h"

#include "document/guides.h"
#include "layerops/reference_handles.h"
#include "layerops/reference_layers.h"
#include "layerops/set_transform_dialog.h"
#include "picture/canvas.h"
#include "picture/layers_neighbour.h"
#include "picture/tile_store.h"
#include "picture/picture.h"
#include "text/text_controls.h"
#include "text/text_object.h"
#include "text/text_placement.h"
#include "tools/tool_selector.h"

#include <QToolButton>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>

namespace Text = Zantiq::Orvella::Text;
namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace {

using window_test::WindowTest;
namespace Orvella = Zantiq::Orvella;

constexpr short kLayerAdjusterToolNumber = 2;

class TextHandlesWindow : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        if (HasFatalFailure()) return;
        NewDocumentInView(400, 300);
    }
    // A selected text layer at (60, 150), as the program's list holds one.
    text_cruiser* AddSelectedText() {
        const int at[2] = {60 * 65536, 150 * 65536};
        text_cruiser* t = new_text(at, document, nullptr);
        if (t == nullptr) return nullptr;
        t->text->SetPointSize(30.0f);
        t->text->SetPosition(Point{150, 60});
        t->text->ChangeText(TKvoStringUTF8("Handles"));
        t->text->UpdateFloaterBounds();
        insqueue(document->children.prev, &t->link);
        Neighbour<ILayersModel>::get().set_floating_picture(document, t, true, true);
        t->selected = true;
        screen_check::Settle();
        return t;
    }
    // A reference layer of a red 60 x 40 patch at (50, 40), current and
    // selected.
    layer* AddReference() {
        Menu("MenuLayers|New_Layer");
        auto* l = dynamic_cast<layer*>(document->selected_cruiser);
        if (l == nullptr) return nullptr;
        const unsigned int red = 0x00FF0000u;
        for (int y = 40; y < 80; ++y)
            for (int x = 50; x < 110; ++x)
                if (!tile_store::put_row(l->pixel_db.get(), y - l->v, x - l->h, 1, &red)) return nullptr;
        l->bounds = Rect{40, 50, 80, 110};
        Menu("MenuOther|CreateReference");
        auto* ref = dynamic_cast<layer*>(document->selected_cruiser);
        return Orvella::LayerOperations::is_reference_with_source(ref) ? ref : nullptr;
    }
    // The window point of a reference layer's handle.
    QPoint HandleAt(layer* ref, int code) const {
        int32_t points[Orvella::LayerOperations::kReferenceHandles][2];
        if (!Orvella::LayerOperations::reference_handle_points(ref, points)) return {};
        return At(int(std::lround(points[code][0] / 65536.0)), int(std::lround(points[code][1] / 65536.0)));
    }
    // Empty when the window shows a dark frame pixel at each of the
    // reference's handles in view (at least three); else the first handle it
    // does not show.
    std::string MissingHandle(layer* ref) const {
        const QImage shown = area->view()->windowImage();
        int seen = 0;
        for (int code = 0; code < Orvella::LayerOperations::kReferenceHandles; ++code) {
            const QPoint at = HandleAt(ref, code);
            if (!shown.rect().adjusted(4, 4, -4, -4).contains(at)) continue;
            ++seen;
            bool framed = false;
            for (int dy = -4; dy <= 4 && !framed; ++dy)
                for (int dx = -4; dx <= 4 && !framed; ++dx)
                    framed = shown.valid(at.x() + dx, at.y() + dy) && qGray(shown.pixel(at.x() + dx, at.y() + dy)) < 64;
            if (!framed) return "no handle " + std::to_string(code) + " shows at (" + std::to_string(at.x()) + ", " +
                                std::to_string(at.y()) + ")";
        }
        return seen >= 3 ? std::string() : "only " + std::to_string(seen) + " handles are in view";
    }
    void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers keys) {
        QTest::mousePress(view, Qt::LeftButton, keys, from);
        screen_check::Settle();
        for (int step = 1; step <= 4; ++step) {
            const QPoint p = from + (to - from) * step / 4;
            QMouseEvent move(QEvent::MouseMove, p, view->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, keys);
            QApplication::sendEvent(view, &move);
            screen_check::Settle();
        }
        QTest::mouseRelease(view, Qt::LeftButton, keys, to);
        screen_check::Settle();
    }
};

TEST_F(TextHandlesWindow, TheCornerHandleScalesTheTextAboutTheOppositeCorner) {
    text_cruiser* t = AddSelectedText();
    ASSERT_NE(t, nullptr);
    window().toolButton(kLayerAdjusterToolNumber)->click();
    ASSERT_EQ(Orvella::Tools::g_Tool().number(), kLayerAdjusterToolNumber);
    const Rect before = t->bounds;
    const float size = t->text->pointSize, ratio = t->text->ratio;
    const QPoint corner = At(before.right, before.bottom);
    Drag(corner, corner + QPoint(before.right - before.left, 0), Qt::NoModifier);
    EXPECT_GT(t->text->pointSize, size * 1.2f) << "the text grew across";
    EXPECT_GT(t->text->ratio, ratio);
    EXPECT_NEAR(t->bounds.left, before.left, 2) << "the opposite corner stays";
    EXPECT_NEAR(t->bounds.top, before.top, 2);
    EXPECT_GT(t->bounds.right, before.right + 20);
}

TEST_F(TextHandlesWindow, CommandOnACornerTurnsTheText) {
    text_cruiser* t = AddSelectedText();
    ASSERT_NE(t, nullptr);
    window().toolButton(kLayerAdjusterToolNumber)->click();
    const Rect before = t->bounds;
    const float size = t->text->pointSize;
    const QPoint corner = At(before.right, before.top);
    Drag(corner, corner + QPoint(0, -40), Qt::ControlModifier);
    EXPECT_GT(t->text->angle, 0.05f) << "turned anticlockwise on screen";
    EXPECT_EQ(t->text->pointSize, size);
}

// A reference layer's corner handle dragged to two pixels short of a guide
// that shows and snaps lands on the guide.
TEST_F(TextHandlesWindow, AReferenceCornerDraggedNearAGuideSnapsToIt) {
    layer* ref = AddReference();
    ASSERT_NE(ref, nullptr);
    int32_t points[Orvella::LayerOperations::kReferenceHandles][2];
    ASSERT_TRUE(Orvella::LayerOperations::reference_handle_points(ref, points));
    const int hx = points[6][0] >> 16, hy = points[6][1] >> 16, guide = hx + 30;
    ASSERT_NE(add_guide_direct(document, guide << 16, true), nullptr);
    document->guides->flag1 = document->guides->flag2 = true;
    window().toolButton(kLayerAdjusterToolNumber)->click();
    screen_check::Settle();
    Drag(At(hx, hy), At(guide - 2, hy), Qt::NoModifier);
    ASSERT_TRUE(Orvella::LayerOperations::reference_handle_points(ref, points));
    EXPECT_NEAR(points[6][0] / 65536.0, guide, 0.5) << "the corner sits on the guide";
    // With snapping off the same move stops short of the next guide.
    document->guides->flag2 = false;
    const int corner = int(std::lround(points[6][0] / 65536.0)), next = corner + 30;
    ASSERT_NE(add_guide_direct(document, next << 16, true), nullptr);
    Drag(At(corner, hy), At(next - 2, hy), Qt::NoModifier);
    ASSERT_TRUE(Orvella::LayerOperations::reference_handle_points(ref, points));
    EXPECT_LT(points[6][0] / 65536.0, next - 1.0) << "the pointer's own place";
    EXPECT_GT(points[6][0] / 65536.0, next - 3.5);
}

// After every handle drag and after Set Transform the window shows the
// reference's handles where its new transform puts them and nothing of them
// where they were.
TEST_F(TextHandlesWindow, TheReferenceHandlesShowWhereEachTransformPutsThem) {
    layer* ref = AddReference();
    ASSERT_NE(ref, nullptr);
    window().toolButton(kLayerAdjusterToolNumber)->click();
    screen_check::Settle();
    ASSERT_EQ(screen_check::CanvasMismatch(document), "") << "before any change";
    ASSERT_EQ(MissingHandle(ref), "") << "before any change";
    const auto setTransform = [](float scale, float angle) {
        return Orvella::LayerOperations::SetTransform().run([=](const std::wstring&) {
            auto& dialog = Orvella::LayerOperations::SetTransform();
            dialog.horizontal.setValue(scale, nullptr);
            dialog.vertical.setValue(scale, nullptr);
            dialog.angle.setValue(angle, nullptr);
            return 1;
        });
    };
    struct Step {
        const char* what;
        std::function<void()> run;
    };
    const auto drag = [&](int code, QPoint by, Qt::KeyboardModifiers keys) {
        Drag(HandleAt(ref, code), HandleAt(ref, code) + by, keys);
    };
    const Step steps[] = {
        {"a corner dragged outwards", [&] { drag(6, QPoint(50, 40), Qt::NoModifier); }},
        {"a side dragged outwards", [&] { drag(5, QPoint(30, 0), Qt::NoModifier); }},
        {"a corner turned", [&] { drag(4, QPoint(0, -40), Qt::ControlModifier); }},
        {"a side skewed", [&] { drag(7, QPoint(35, 0), Qt::ControlModifier); }},
        {"Set Transform to a smaller scale", [&] { ASSERT_TRUE(setTransform(40.0f, 0.0f)); }},
        {"Set Transform to a larger turned scale", [&] { ASSERT_TRUE(setTransform(180.0f, 30.0f)); }},
    };
    for (const Step& step : steps) {
        int32_t before[Orvella::LayerOperations::kReferenceHandles][2], after[Orvella::LayerOperations::kReferenceHandles][2];
        ASSERT_TRUE(Orvella::LayerOperations::reference_handle_points(ref, before));
        step.run();
        screen_check::Settle();
        ASSERT_TRUE(Orvella::LayerOperations::reference_handle_points(ref, after));
        EXPECT_NE(std::memcmp(before, after, sizeof before), 0) << step.what << ": the handles moved";
        EXPECT_EQ(screen_check::CanvasMismatch(document), "") << step.what;
        EXPECT_EQ(MissingHandle(ref), "") << step.what;
    }
}

// What the text bar's size and angle controls are shown.
class BarShown : public Orvella::DataBinding::QuietPaletteObject<> {
public:
    explicit BarShown(short category) : category_(category) { update_table_manager(true, category_, this); }
    ~BarShown() override { update_table_manager(false, category_, this); }
    BarShown(const BarShown&) = delete;
    BarShown& operator=(const BarShown&) = delete;
    void SetFixed(int v, bool) override { fixed = v; }
    void SetString(const TKvoStringUTF8& v, bool) override { text = v.GetUTF8(); }
    int fixed = -1;
    std::string text;

private:
    short category_;
};

TEST_F(TextHandlesWindow, TheTextBarFollowsTheSizeAndAngleAsTheHandlesDrag) {
    text_cruiser* t = AddSelectedText();
    ASSERT_NE(t, nullptr);
    window().toolButton(kLayerAdjusterToolNumber)->click();
    BarShown size(323), angle(313);
    Rect r = t->bounds;
    QPoint corner = At(r.right, r.bottom);
    Drag(corner, corner + QPoint(r.right - r.left, 0), Qt::NoModifier);
    ASSERT_GT(t->text->pointSize, 36.0f);
    EXPECT_EQ(size.fixed, int(t->text->pointSize * 65536.0f + 0.5f)) << "the bar shows the dragged size";
    EXPECT_EQ(Text::TextToolControls::instance().point_size, size.fixed) << "and new text takes it";

    r = t->bounds;
    corner = At(r.right, r.top);
    Drag(corner, corner + QPoint(0, -40), Qt::ControlModifier);
    ASSERT_GT(t->text->angle, 0.05f);
    const int degrees = Text::text_angle_degrees(t->text->angle);
    EXPECT_GT(degrees, 0);
    EXPECT_EQ(angle.text.substr(0, std::to_string(degrees).size()), std::to_string(degrees)) << angle.text;
}

} // namespace
