// A text layer's handles in the window: with the layer adjuster, dragging the
// selected text layer's bottom-right corner outwards scales its text about the
// opposite corner, and with command held turns it about its centre; the text
// bar's size and angle follow the drag. With the text tool, a click on the
// glyphs of a text on its curve edits that text, and the box drawn round it
// follows the curve. A reference layer's handle dragged
// the same way snaps to a guide that shows and snaps, and its handles show
// where every drag or Set Transform puts them.
#include "window_fixture.h"
#include "../commands/quiet_palette_object.h"
#include "commands/update_dispatch.h"

#include "document/guides.h"
#include "document/zoom.h"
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
#include "tools/tool_numbers.h"
#include "tools/tool_selector.h"

#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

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
    Picture::text_cruiser* AddSelectedText() {
        const int at[2] = {60 * 65536, 150 * 65536};
        Picture::text_cruiser* t = Text::new_text(at, document, nullptr);
        if (t == nullptr) return nullptr;
        t->text->SetPointSize(30.0f);
        t->text->SetPosition(Point{150, 60});
        t->text->ChangeText(TKvoStringUTF8("Handles"));
        t->text->UpdateFloaterBounds();
        insqueue(document->children.prev, &t->link);
        Registered<Picture::ILayersModel>::get().set_floating_picture(document, t, true, true);
        t->selected = true;
        screen_check::Settle();
        return t;
    }
    // A reference layer of a red 60 x 40 patch at (50, 40), current and
    // selected.
    Picture::layer* AddReference() {
        Menu("MenuLayers|New_Layer");
        auto* l = dynamic_cast<Picture::layer*>(document->selected_cruiser);
        if (l == nullptr) return nullptr;
        const unsigned int red = 0x00FF0000u;
        for (int y = 40; y < 80; ++y)
            for (int x = 50; x < 110; ++x)
                if (!tile_store::put_row(l->pixel_db.get(), y - l->v, x - l->h, 1, &red)) return nullptr;
        l->bounds = Rect{40, 50, 80, 110};
        Menu("MenuOther|CreateReference");
        auto* ref = dynamic_cast<Picture::layer*>(document->selected_cruiser);
        return Orvella::LayerOps::is_reference_with_source(ref) ? ref : nullptr;
    }
    // The window point of a reference layer's handle.
    QPoint HandleAt(Picture::layer* ref, int code) const {
        int32_t points[Orvella::LayerOps::kReferenceHandles][2];
        if (!Orvella::LayerOps::reference_handle_points(ref, points)) return {};
        return At(int(std::lround(points[code][0] / 65536.0)), int(std::lround(points[code][1] / 65536.0)));
    }
    // Empty when the window shows a dark frame pixel at each of the
    // reference's handles in view (at least three); else the first handle it
    // does not show.
    std::string MissingHandle(Picture::layer* ref) const {
        const QImage shown = area->view()->windowImage();
        int seen = 0;
        for (int code = 0; code < Orvella::LayerOps::kReferenceHandles; ++code) {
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
    Picture::text_cruiser* t = AddSelectedText();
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
    Picture::text_cruiser* t = AddSelectedText();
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
    Picture::layer* ref = AddReference();
    ASSERT_NE(ref, nullptr);
    int32_t points[Orvella::LayerOps::kReferenceHandles][2];
    ASSERT_TRUE(Orvella::LayerOps::reference_handle_points(ref, points));
    const int hx = points[6][0] >> 16, hy = points[6][1] >> 16, guide = hx + 30;
    ASSERT_NE(add_guide_direct(document, guide << 16, true), nullptr);
    document->guides->flag1 = document->guides->flag2 = true;
    window().toolButton(kLayerAdjusterToolNumber)->click();
    screen_check::Settle();
    Drag(At(hx, hy), At(guide - 2, hy), Qt::NoModifier);
    ASSERT_TRUE(Orvella::LayerOps::reference_handle_points(ref, points));
    EXPECT_NEAR(points[6][0] / 65536.0, guide, 0.5) << "the corner sits on the guide";
    // With snapping off the same move stops short of the next guide.
    document->guides->flag2 = false;
    const int corner = int(std::lround(points[6][0] / 65536.0)), next = corner + 30;
    ASSERT_NE(add_guide_direct(document, next << 16, true), nullptr);
    Drag(At(corner, hy), At(next - 2, hy), Qt::NoModifier);
    ASSERT_TRUE(Orvella::LayerOps::reference_handle_points(ref, points));
    EXPECT_LT(points[6][0] / 65536.0, next - 1.0) << "the pointer's own place";
    EXPECT_GT(points[6][0] / 65536.0, next - 3.5);
}

// After every handle drag and after Set Transform the window shows the
// reference's handles where its new transform puts them and nothing of them
// where they were.
TEST_F(TextHandlesWindow, TheReferenceHandlesShowWhereEachTransformPutsThem) {
    Picture::layer* ref = AddReference();
    ASSERT_NE(ref, nullptr);
    window().toolButton(kLayerAdjusterToolNumber)->click();
    screen_check::Settle();
    ASSERT_EQ(screen_check::CanvasMismatch(document), "") << "before any change";
    ASSERT_EQ(MissingHandle(ref), "") << "before any change";
    const auto setTransform = [](float scale, float angle) {
        return Orvella::LayerOps::SetTransform().run([=](const std::wstring&) {
            auto& dialog = Orvella::LayerOps::SetTransform();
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
        int32_t before[Orvella::LayerOps::kReferenceHandles][2], after[Orvella::LayerOps::kReferenceHandles][2];
        ASSERT_TRUE(Orvella::LayerOps::reference_handle_points(ref, before));
        step.run();
        screen_check::Settle();
        ASSERT_TRUE(Orvella::LayerOps::reference_handle_points(ref, after));
        EXPECT_NE(std::memcmp(before, after, sizeof before), 0) << step.what << ": the handles moved";
        EXPECT_EQ(screen_check::CanvasMismatch(document), "") << step.what;
        EXPECT_EQ(MissingHandle(ref), "") << step.what;
    }
}

// A text on its curve edited with the text tool, in each curve style: a
// click on its glyphs places the caret in it and makes no new layer, and the
// box drawn round it encloses the arc its glyphs follow.
TEST_F(TextHandlesWindow, AClickOnTheGlyphsOfATextOnItsCurveEditsIt) {
    Picture::text_cruiser* t = AddSelectedText();
    ASSERT_NE(t, nullptr);
    t->text->ChangeText(TKvoStringUTF8("Over the arch"));
    t->text->ColorChange(CPixel(0xFF000000u)); // black, beside the box's blue
    // The view at half size shows the whole arch.
    Orvella::Document::zoom_window(0x8000, area, false, nullptr, false);
    ASSERT_EQ(document->zoom, 0x8000);
    window().toolButton(Orvella::Tools::kTextToolNumber)->click();
    ASSERT_EQ(Orvella::Tools::g_Tool().number(), Orvella::Tools::kTextToolNumber);
    for (const int16_t style : {3, 1, 2}) {
        SCOPED_TRACE("curve style " + std::to_string(style));
        ASSERT_TRUE(t->text->SetCurveMode(Text::CurveToolItems(style)));
        t->text->UpdateFloaterBounds();
        document->Invalidate();
        screen_check::Settle();
        // The glyphs' pixels: the composite's pixels that are not the
        // paper's; those at least half covered are their solid part.
        const std::vector<uint32_t> composite = screen_check::Composite(document);
        ASSERT_FALSE(composite.empty());
        const auto grey = [&](int x, int y) {
            if (x < 0 || y < 0 || x >= document->width || y >= document->height) return 255;
            return int(composite[size_t(y) * size_t(document->width) + size_t(x)] & 0xFFu);
        };
        std::vector<QPoint> glyphs, insides;
        int top = document->height;
        for (int y = 0; y < document->height; ++y)
            for (int x = 0; x < document->width; ++x)
                if (grey(x, y) < 255) {
                    glyphs.emplace_back(x, y);
                    top = std::min(top, y);
                    bool inside = true;
                    for (int d = 0; d < 9; ++d) inside = inside && grey(x + d % 3 - 1, y + d / 3 - 1) < 128;
                    if (inside) insides.emplace_back(x, y);
                }
        ASSERT_GT(insides.size(), 20u);
        ASSERT_LT(top, 120) << "the glyphs rise along the arch";

        // The text box drawn round the current text (its lines are the
        // window's only blue) lies round every glyph.
        screen_check::SettleThrottledRedraws(view);
        if (area->view()->pendingDelayedRects() > 0) area->view()->displayDelayedRects();
        screen_check::Settle();
        const QImage shown = area->view()->windowImage();
        QRect box;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                if (qBlue(shown.pixel(x, y)) >= std::max(qRed(shown.pixel(x, y)), qGreen(shown.pixel(x, y))) + 48)
                    box |= QRect(x, y, 1, 1);
        ASSERT_FALSE(box.isEmpty()) << "the text box shows";
        for (const QPoint& p : glyphs)
            if (!box.contains(At(p.x(), p.y()))) {
                ADD_FAILURE() << "the glyph pixel (" << p.x() << ", " << p.y() << ") lies outside the text box ("
                              << box.left() << ", " << box.top() << ") to (" << box.right() << ", "
                              << box.bottom() << ") in the window";
                break;
            }

        // Clicks inside the glyphs, along the whole arch, each too far from
        // the one before to make a double click.
        const int layers = countqueue(&document->children);
        QPoint last(-100, -100);
        for (size_t k = 0; k < insides.size(); k += insides.size() / 12) {
            const QPoint p = insides[k];
            if (std::abs(p.x() - last.x()) <= 4 && std::abs(p.y() - last.y()) <= 4) continue;
            last = p;
            QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, At(p.x(), p.y()));
            screen_check::Settle();
            ASSERT_EQ(countqueue(&document->children), layers)
                << "a click at (" << p.x() << ", " << p.y() << ") made a new text layer";
            ASSERT_EQ(document->selected_cruiser, t) << "the curved text is still the one edited";
            uint32_t start = 0, end = 0;
            t->text->GetSelection(start, end);
            EXPECT_EQ(start, end) << "a caret, no selection";
        }
        // The caret goes where the click is: a click in the middle of the
        // arch puts it inside the text, not at an end.
        QPoint middle = insides.front();
        for (const QPoint& p : insides)
            if (std::abs(p.x() - 160) < std::abs(middle.x() - 160)) middle = p;
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, At(middle.x(), middle.y()));
        screen_check::Settle();
        uint32_t start = 0, end = 0;
        t->text->GetSelection(start, end);
        EXPECT_GT(start, 0u);
        EXPECT_LT(start, t->text->GetCharCount());
        // Let the double click time pass before the next style's clicks.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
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
    Picture::text_cruiser* t = AddSelectedText();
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
