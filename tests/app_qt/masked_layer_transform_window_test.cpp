// A layer with a layer mask turned, scaled, flipped, moved or distorted from
// the window keeps its mask, moved with its pixels: what the mask hid stays
// hidden where it went, and Undo gives back the layer with its old mask.
#include "window_fixture.h"

#include "masks/layer_mask.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "rip/tile.h"
#include "transform/transform_tool.h"

#include <QDialog>
#include <QLineEdit>
#include <QToolButton>

#include <cctype>
#include <functional>
#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;
namespace RIP = Zantiq::Orvella::RIP;
namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace {

using window_test::WindowTest;
namespace Orvella = Zantiq::Orvella;
namespace T = Zantiq::Orvella::Transform;

constexpr uint32_t kMaskedPatch = 0x00C02010u; // opaque (mask byte 0)
constexpr uint32_t kMaskedPaper = 0x00FFFFFFu;

class MaskedLayerTransformWindow;

// Where a path puts the point 9 px left of the patch's middle (30, 26),
// which the mask hides, and the point 9 px right of it, which it shows.
struct Probes {
    int hiddenX, hiddenY, shownX, shownY;
};
constexpr Probes kInPlace{21, 26, 39, 26};     // about the patch's middle
constexpr Probes kMirrored{39, 26, 21, 26};    // mirrored about it
constexpr Probes kCanvasMirrored{42, 26, 24, 26}; // the canvas flipped left to right
constexpr Probes kCanvasHalfTurn{42, 37, 24, 37}; // the canvas turned 180 degrees
constexpr Probes kCanvasQuarterRight{37, 21, 37, 39}; // the canvas turned 90 degrees right

// A window path that transforms the current layer, where the probes go,
// and the undo steps the path makes (its selection's too).
struct MaskedTransform {
    const char* name;
    Probes probes;
    std::function<void(MaskedLayerTransformWindow&)> run;
    int steps = 1;
};

class MaskedLayerTransformWindow : public WindowTest, public ::testing::WithParamInterface<size_t> {
public:
    // The 40 x 36 patch at (10, 8) on a layer of its own, its mask hiding
    // the patch's left half (x < 30).
    void SetUpMaskedPatch() {
        NewDocumentInView(64, 64);
        if (HasFatalFailure()) return;
        Menu("MenuLayers|New_Layer");
        drawn = dynamic_cast<Picture::layer*>(document->selected_cruiser);
        ASSERT_NE(drawn, nullptr);
        for (int y = 8; y < 44; ++y)
            for (int x = 10; x < 50; ++x)
                ASSERT_TRUE(tile_store::put_row(drawn->pixel_db.get(), y - drawn->v, x - drawn->h, 1, &kMaskedPatch));
        ASSERT_TRUE(new_layer_mask(drawn, Rect{0, 0, document->height, document->width}, 255));
        layer_mask* m = drawn->mask;
        ASSERT_NE(m, nullptr);
        const Rect full = m->GetFullRect();
        std::vector<uint8_t> row(size_t(document->width));
        for (int x = 0; x < document->width; ++x) row[size_t(x)] = x < 30 ? 0 : 255;
        for (int y = 0; y < document->height; ++y)
            ASSERT_EQ(m->database->pb_put_mask_packed(short(y - full.top), short(-full.left), short(document->width),
                                                      row.data()),
                      RIP::PixelStatus::done);
        document->Invalidate();
        screen_check::Settle();
    }
    uint32_t Shown(int x, int y) {
        const std::vector<uint32_t> composite = screen_check::Composite(document);
        if (composite.empty()) return 0xDEADBEEFu;
        return composite[size_t(y) * size_t(document->width) + size_t(x)] & 0x00FFFFFFu;
    }
    // Whether the composite at (x, y) is `colour`, within the compositing's
    // rounding.
    ::testing::AssertionResult ShowsNear(int x, int y, uint32_t colour) {
        const uint32_t shown = Shown(x, y);
        for (int shift : {0, 8, 16}) {
            const int a = int(shown >> shift & 0xFF), b = int(colour >> shift & 0xFF);
            if (a - b > 3 || b - a > 3)
                return ::testing::AssertionFailure() << "(" << x << ", " << y << ") shows " << screen_check::Hex(shown)
                                                     << ", not " << screen_check::Hex(colour);
        }
        return ::testing::AssertionSuccess();
    }
    T::CTransformTool* Tool() { return dynamic_cast<T::CTransformTool*>(Orvella::Tools::g_Tool().GetCurrentTool()); }
    void ChooseTool() {
        QToolButton* button = window().toolButton(T::kTransformToolNumber);
        ASSERT_NE(button, nullptr);
        button->click();
        screen_check::Settle();
        ASSERT_NE(Tool(), nullptr);
        ASSERT_TRUE(Tool()->IsValidTarget());
    }
    // Types `text` into every line of the next dialog and confirms it.
    void TypeInNextDialog(const QString& text) {
        WhenDialogsShow({[text](QDialog& dialog) {
            const QList<QLineEdit*> lines = dialog.findChildren<QLineEdit*>();
            if (lines.isEmpty()) ADD_FAILURE() << "the dialog has no line to type in";
            for (QLineEdit* line : lines) {
                line->setText(text);
                Q_EMIT line->editingFinished();
            }
            dialog.accept();
        }});
    }
    // A drag between two picture points with the transform tool, which
    // must change the frame, then Commit.
    void DragAndCommit(QPoint from, QPoint to) {
        DragOn(view, At(from.x(), from.y()), At(to.x(), to.y()));
        screen_check::Settle();
        ASSERT_NE(Tool(), nullptr);
        ASSERT_TRUE(Tool()->IsDirty()) << "the drag changed the frame";
        Commit();
    }
    void Commit() {
        Orvella::UI::SetAttendance(Orvella::UI::Attendance::Automatic);
        Menu("MenuOrientation|Commit");
        screen_check::Settle();
    }

    // The window paths that transform the current layer.
    static const std::vector<MaskedTransform>& Cases() {
    static const std::vector<MaskedTransform> cases = {
        {"Rotate dialog, 30 degrees", kInPlace,
         [](MaskedLayerTransformWindow& t) {
             t.TypeInNextDialog(QStringLiteral("30"));
             t.Menu("MenuOrientation|RotateDlg");
         }},
        {"Scale dialog, half", kInPlace,
         [](MaskedLayerTransformWindow& t) {
             t.TypeInNextDialog(QStringLiteral("0.5"));
             t.Menu("MenuOrientation|ScaleDlg");
         }},
        {"Flip of the transform", kMirrored, [](MaskedLayerTransformWindow& t) { t.Menu("MenuOrientation|FlipHorizontalTransform"); }},
        {"Effects flip", kMirrored, [](MaskedLayerTransformWindow& t) { t.Menu("MenuOrientation|Flip_Horizontal"); }},
        // Moved 8 px right: the mask hides x < 38.
        {"Free transform moved and committed", Probes{33, 26, 45, 26},
         [](MaskedLayerTransformWindow& t) {
             t.ChooseTool();
             if (::testing::Test::HasFatalFailure()) return;
             t.DragAndCommit(QPoint(20, 17), QPoint(28, 17));
         }},
        {"Rotate mode turned and committed", kInPlace,
         [](MaskedLayerTransformWindow& t) {
             t.ChooseTool();
             if (::testing::Test::HasFatalFailure()) return;
             t.TypeInNextDialog(QStringLiteral("30"));
             t.Menu("MenuOrientation|RotateDlg");
             screen_check::Settle();
             t.Commit();
         }},
        {"Distort mode dragged and committed", kInPlace,
         [](MaskedLayerTransformWindow& t) {
             t.ChooseTool();
             if (::testing::Test::HasFatalFailure()) return;
             t.Menu("MenuOrientation|Distort");
             t.DragAndCommit(QPoint(50, 44), QPoint(56, 48));
         }},
        {"Skew mode dragged and committed", kInPlace,
         [](MaskedLayerTransformWindow& t) {
             t.ChooseTool();
             if (::testing::Test::HasFatalFailure()) return;
             t.Menu("MenuOrientation|Skew");
             t.DragAndCommit(QPoint(30, 44), QPoint(33, 44));
         }},
        {"Perspective distort dragged and committed", kInPlace,
         [](MaskedLayerTransformWindow& t) {
             t.ChooseTool();
             if (::testing::Test::HasFatalFailure()) return;
             t.Menu("MenuOrientation|PersDistort");
             t.DragAndCommit(QPoint(50, 44), QPoint(54, 47));
         }},
        // A duplicate leaves the layer's pixels where they were, so its mask
        // stays there too: right of x = 30 the copy moved 8 px shows.
        {"Duplicate moved and committed", Probes{21, 26, 33, 26},
         [](MaskedLayerTransformWindow& t) {
             t.Menu("MenuOther|TransformDuplicate");
             screen_check::Settle();
             ASSERT_NE(t.Tool(), nullptr);
             t.DragAndCommit(QPoint(20, 17), QPoint(28, 17));
         }},
        // Only the selected pixels move with a selection: the mask stays
        // over the layer where it lay (x < 30 hidden), the patch mirrored
        // about the canvas's middle to x 14 to 54.
        {"Flip of a selection", Probes{20, 26, 40, 26},
         [](MaskedLayerTransformWindow& t) {
             t.Menu("MenuSelect|All");
             t.Menu("MenuOrientation|FlipHorizontalTransform");
             screen_check::Settle();
             t.Menu("MenuSelect|None");
         },
         3},
        {"Canvas flipped", kCanvasMirrored, [](MaskedLayerTransformWindow& t) { t.Menu("MenuCanvas|Flip_Horizontal"); }},
        {"Canvas turned 180 degrees", kCanvasHalfTurn,
         [](MaskedLayerTransformWindow& t) { t.Menu("MenuCanvas|Rotate_180"); }},
        {"Canvas turned 90 degrees right", kCanvasQuarterRight,
         [](MaskedLayerTransformWindow& t) { t.Menu("MenuCanvas|Rotate_90_Right"); }},
    };
    return cases;
}

    Picture::layer* drawn = nullptr;
};


TEST_P(MaskedLayerTransformWindow, MovesTheMaskWithTheLayer) {
    {
        const MaskedTransform& c = Cases()[GetParam()];
        SetUpMaskedPatch();
        ASSERT_FALSE(HasFatalFailure());
        const std::vector<uint32_t> before = screen_check::Composite(document);
        // The probes lie 9 px either side of the patch's middle (30, 26).
        ASSERT_TRUE(ShowsNear(21, 26, kMaskedPaper)) << "the mask hides the left half";
        ASSERT_TRUE(ShowsNear(39, 26, kMaskedPatch));
        const int steps = Steps();
        c.run(*this);
        screen_check::Settle();
        ASSERT_FALSE(HasFatalFailure());
        (void)Orvella::Tools::set_tool(Orvella::Tools::kBrushToolNumber);
        screen_check::Settle();
        EXPECT_EQ(Steps(), steps + c.steps);
        auto* now = dynamic_cast<Picture::layer*>(document->selected_cruiser);
        ASSERT_NE(now, nullptr);
        EXPECT_NE(now->mask, nullptr) << "the layer keeps a mask";
        EXPECT_TRUE(ShowsNear(c.probes.hiddenX, c.probes.hiddenY, kMaskedPaper))
            << "the mask still hides its half where it went";
        EXPECT_TRUE(ShowsNear(c.probes.shownX, c.probes.shownY, kMaskedPatch));
        EXPECT_EQ(Mismatch(), "");
        for (int i = 0; i < c.steps; ++i) Menu("MenuEdit|Undo");
        screen_check::Settle();
        EXPECT_TRUE(screen_check::Composite(document) == before) << "Undo gives back the masked layer";
        auto* back = dynamic_cast<Picture::layer*>(document->selected_cruiser);
        ASSERT_NE(back, nullptr);
        EXPECT_NE(back->mask, nullptr);
    }
}

// Every window path of the table, each in a test of its own.
INSTANTIATE_TEST_SUITE_P(EveryTransform, MaskedLayerTransformWindow,
                         ::testing::Range(size_t(0), MaskedLayerTransformWindow::Cases().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             std::string name;
                             for (char ch : std::string(MaskedLayerTransformWindow::Cases()[info.param].name))
                                 if (std::isalnum(static_cast<unsigned char>(ch))) name += ch;
                             return name;
                         });

} // namespace
