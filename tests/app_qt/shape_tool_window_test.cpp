// The rectangle and oval shape tools in the started program: chosen from the
// toolbox or by their keys, a drag on the document makes one shape layer of
// the dragged rectangle in one undo step, recorded as a "make_shape" line;
// Edit > Undo takes it back and Redo puts it back.
#include "window_fixture.h"

#include "shapes/shape_attributes.h"
#include "shapes/shape_walk.h"
#include "support/data_source_lookup.h"
#include "tools/shape_tool.h"

#include <QToolButton>

#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace {

using window_test::WindowTest;
namespace Orvella = Zantiq::Orvella;

std::vector<Picture::shape*> Shapes(Picture::canvas* c) {
    std::vector<Picture::shape*> out;
    for (Utility::queue* q = c->children.next; q != &c->children; q = q->next)
        if (auto* s = dynamic_cast<Picture::shape*>(Picture::cruiser::FromLink(q))) out.push_back(s);
    return out;
}

class ShapeToolWindow : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        if (HasFatalFailure()) return;
        NewDocumentInView(64, 64);
    }
};

TEST_F(ShapeToolWindow, ADragMakesOneShapeThatUndoTakesBackAndTheScriptRecords) {
    QToolButton* button = window().toolButton(Orvella::Tools::kRectangleShapeToolNumber);
    ASSERT_NE(button, nullptr) << "the toolbox has the rectangle tool";
    button->click();
    ASSERT_EQ(Orvella::Tools::g_Tool().number(), Orvella::Tools::kRectangleShapeToolNumber);

    Menu("MenuScriptsPal|Record_Script");
    DragOn(view, At(6, 4), At(40, 30));
    screen_check::Settle();
    std::vector<Picture::shape*> made = Shapes(document);
    ASSERT_EQ(made.size(), 1u);
    Picture::shape* rect = made[0];
    EXPECT_EQ(rect->shape_kind, 101);
    EXPECT_EQ(document->selected_cruiser, rect) << "the new shape is current";
    EXPECT_NEAR(rect->bounds.left, 6, 1);
    EXPECT_NEAR(rect->bounds.top, 4, 1);
    EXPECT_NEAR(rect->bounds.right, 41, 1);
    EXPECT_NEAR(rect->bounds.bottom, 31, 1);

    // A click makes nothing; with the command key the press is the shape
    // pointer's and makes nothing either.
    QTest::mouseClick(view, Qt::LeftButton, {}, At(50, 50));
    DragOn(view, At(10, 40), At(30, 60), Qt::ControlModifier);
    screen_check::Settle();
    EXPECT_EQ(Shapes(document).size(), 1u);

    // The oval tool by its key.
    QTest::keyClick(view, Qt::Key_N);
    ASSERT_EQ(Orvella::Tools::g_Tool().number(), Orvella::Tools::kOvalShapeToolNumber);
    DragOn(view, At(20, 20), At(50, 44));
    screen_check::Settle();
    made = Shapes(document);
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[1]->shape_kind, 102);
    EXPECT_STREQ(made[1]->name.GetUTF8(), "Oval 2");

    Menu("MenuScriptsPal|Record_Script");
    const std::string text = ExportRecording("shapes.txt");
    EXPECT_NE(text.find("make_shape type 101 top 4 left 6 bottom 31 right 41 flags 0\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("make_shape type 102 top 20 left 20 bottom 45 right 51 flags 0\n"), std::string::npos)
        << text;

    Menu("MenuEdit|Undo");
    ASSERT_EQ(Shapes(document).size(), 1u) << "one step per shape";
    EXPECT_EQ(Shapes(document)[0], rect);
    Menu("MenuEdit|Redo");
    EXPECT_EQ(Shapes(document).size(), 2u);
}

// A drawn rectangle and oval fill with the current colour, on the document
// and on the screen.
TEST_F(ShapeToolWindow, NewShapesFillWithTheCurrentColour) {
    const auto colour = [this](const char* line) {
        ASSERT_EQ(shell->handle({"play", scratch.write("colour.txt", std::string("is_orvella_3\n"
                                                                                 "script_version_number version 15\n") +
                                                                         line)}),
                  "");
    };
    colour("color red 30 green 140 blue 200\n");
    ASSERT_TRUE(Orvella::Tools::set_tool(Orvella::Tools::kRectangleShapeToolNumber));
    DragOn(view, At(6, 4), At(30, 24));
    colour("color red 220 green 90 blue 10\n");
    ASSERT_TRUE(Orvella::Tools::set_tool(Orvella::Tools::kOvalShapeToolNumber));
    DragOn(view, At(34, 34), At(60, 60));
    screen_check::Settle();
    const std::vector<Picture::shape*> made = Shapes(document);
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0]->fill_color & 0x00FFFFFFu, 0x001E8CC8u);
    EXPECT_EQ(made[1]->fill_color & 0x00FFFFFFu, 0x00DC5A0Au);
    const std::vector<uint32_t> composite = screen_check::Composite(document);
    EXPECT_EQ(composite[size_t(14) * size_t(document->width) + 18] & 0x00FFFFFFu, 0x001E8CC8u) << "the rectangle";
    EXPECT_EQ(composite[size_t(47) * size_t(document->width) + 47] & 0x00FFFFFFu, 0x00DC5A0Au) << "the oval";
    // Without the selected shape's outline marks the screen is the document.
    Menu("MenuLayers|Deselect");
    screen_check::Settle();
    EXPECT_EQ(Mismatch(), "");
}

// A blue rectangle drawn with the shape tool, made a path selection (Shapes
// > Convert To Selection) and a shape again (Select > Convert To Shape):
// the new shape is filled blue as the drawn one was, on the document and on
// the screen, and the shapes bar's stroke and fill swatches show the colours
// new shapes take (the fill the current colour) all the while; a fill
// picked in the bar is what the next shape is filled with.
TEST_F(ShapeToolWindow, AShapeKeepsItsColoursThroughASelectionAndBack) {
    constexpr uint32_t kBlue = 0x001E8CC8u, kGreen = 0x0020A040u;
    auto* stroke = orvella_test::registered_source<unsigned int>("selected-shape-stroke-color");
    auto* fill = orvella_test::registered_source<unsigned int>("selected-shape-fill-color");
    ASSERT_TRUE(stroke && fill) << "the shapes bar's swatches";
    const auto swatches = [&](const char* when) {
        EXPECT_EQ(fill->getValue() & 0x00FFFFFFu, kBlue) << when;
        EXPECT_EQ(stroke->getValue() & 0x00FFFFFFu, Orvella::Shapes::default_shape().stroke_color & 0x00FFFFFFu)
            << when;
    };
    ASSERT_EQ(PlayLines("colour.txt", "color red 30 green 140 blue 200\n"), "");
    window().toolButton(Orvella::Tools::kRectangleShapeToolNumber)->click();
    ASSERT_EQ(Orvella::Tools::g_Tool().number(), Orvella::Tools::kRectangleShapeToolNumber);
    swatches("with the shape tool chosen");
    DragOn(view, At(6, 4), At(40, 30));
    screen_check::Settle();
    ASSERT_EQ(Shapes(document).size(), 1u);
    const Picture::shape* first = Shapes(document)[0];
    const uint32_t drawnFill = first->fill_color, drawnStroke = first->stroke_color;
    const uint32_t drawnSwitches = first->flags & (Picture::kCruiserHasFill | Orvella::Shapes::kShapePathStroked);
    EXPECT_EQ(drawnFill & 0x00FFFFFFu, kBlue);
    swatches("the shape drawn");

    Menu("MenuShapes|Convert_To_Selection");
    ASSERT_TRUE(Shapes(document).empty());
    ASSERT_EQ(countqueue(&document->frisket_queue), 1);
    swatches("made a selection");
    Menu("MenuSelect|Convert_To_Shape");
    screen_check::Settle();
    ASSERT_EQ(Shapes(document).size(), 1u);
    Picture::shape* back = Shapes(document)[0];
    EXPECT_EQ(back->fill_color & 0x00FFFFFFu, drawnFill & 0x00FFFFFFu) << "filled as the drawn shape was";
    EXPECT_EQ(back->stroke_color & 0x00FFFFFFu, drawnStroke & 0x00FFFFFFu);
    EXPECT_EQ(back->flags & (Picture::kCruiserHasFill | Orvella::Shapes::kShapePathStroked), drawnSwitches);
    swatches("a shape again");
    EXPECT_EQ(DocumentPixel(20, 15), 0x00FFFFFFu) << "the canvas beneath";
    const std::vector<uint32_t> composite = screen_check::Composite(document);
    EXPECT_EQ(composite[size_t(15) * size_t(document->width) + 20] & 0x00FFFFFFu, kBlue) << "the shape shows blue";
    Menu("MenuLayers|Deselect");
    EXPECT_EQ(Mismatch(), "");

    // A fill picked in the bar fills the next shape.
    fill->setValue(kGreen, nullptr);
    window().toolButton(Orvella::Tools::kRectangleShapeToolNumber)->click();
    DragOn(view, At(44, 40), At(60, 60));
    screen_check::Settle();
    ASSERT_EQ(Shapes(document).size(), 2u);
    EXPECT_EQ(Shapes(document)[1]->fill_color & 0x00FFFFFFu, kGreen);
}

} // namespace
