// A text layer's curve edited in the started program: the shape pointer, the
// add-point and remove-point tools reach the current text layer's curve, each
// edit is one undo step and records the text_curve_change line, whose text
// reads back to the same token and replays the curve onto the layer; a line
// that names too many pieces, lacks one or holds a point that is not a
// number is refused and changes nothing, and played with no current text
// layer it stops the script with a message.
#include "document/doc_event.h"
#include "document/edit_area.h"
#include "picture/canvas.h"
#include "picture/layers_neighbour.h"
#include "picture/undo.h"
#include "program_fixture.h"
#include "shapekernel/float_bounds.h"
#include "shapekernel/text_curve.h"
#include "support/session_text.h"
#include "text/text_controls.h"
#include "text/text_curve_tokens.h"
#include "text/text_object.h"
#include "text/text_placement.h"
#include "tools/pen_tool.h"
#include "tools/tool_numbers.h"
#include "tools/tool_selector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;
namespace Utility = Zantiq::Orvella::Utility;

namespace ShapeKernel = Zantiq::Orvella::ShapeKernel;

namespace Text = Zantiq::Orvella::Text;

namespace program_text_curve_edit_test {

namespace Doc = Zantiq::Orvella::Document;
namespace Tools = Zantiq::Orvella::Tools;

std::string PackedCurveOf(const Text::CText& text) {
    std::string b(size_t(text.GetPackedCurveSize()), '\0');
    char* out = b.data();
    text.PackCurveData(out);
    return b;
}

// Whether two packed curves agree within the two decimals the line prints:
// the same count and kinds, every number within 0.005.
::testing::AssertionResult SameToTwoDecimals(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return ::testing::AssertionFailure() << "sizes " << a.size() << " and " << b.size();
    const auto word = [](const std::string& s, size_t at) {
        const auto* p = reinterpret_cast<const unsigned char*>(s.data() + at);
        return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
    };
    const auto real = [&](const std::string& s, size_t at) {
        const uint32_t w = word(s, at);
        float f = 0;
        std::memcpy(&f, &w, 4);
        return f;
    };
    for (size_t at = 0; at + 4 <= a.size(); at += 4) {
        const bool whole = at == 0 || (at >= 12 && (at - 12) % 28 == 24);
        if (whole ? word(a, at) != word(b, at) : std::fabs(real(a, at) - real(b, at)) > 0.005f)
            return ::testing::AssertionFailure() << "they differ at byte " << at;
    }
    return ::testing::AssertionSuccess();
}

class ProgramTextCurveEdit : public app_test::DocumentProgramTest {
protected:
    // A text on the default arch with its start at (40, 120): the arch's
    // end is (240, 120) and its path passes (140, 68).
    void SetUp() override {
        DocumentProgramTest::SetUp();
        const int at[2] = {40 * 65536, 120 * 65536};
        layer = Text::new_text(at, doc, nullptr);
        ASSERT_NE(layer, nullptr);
        Text::CText& t = *layer->text;
        TKvoStringUTF8 typed;
        typed.FromUTF8("Along the arch");
        t.ChangeText(typed);
        t.SetPosition(Point{120, 40});
        ASSERT_TRUE(t.SetCurveMode(3));
        t.UpdateFloaterBounds();
        insqueue(doc->children.prev, &layer->link);
        Registered<Picture::ILayersModel>::get().set_floating_picture(doc, layer, true, true);
        ASSERT_EQ(Text::current_text_layer(), layer);
    }
    // A pointer event over the picture point (x, y) of the document's view.
    Doc::DocEvent At(int x, int y, uint32_t modifiers = 0) {
        Doc::EditArea* area = doc->GetEditArea();
        if (area == nullptr) {
            // Headless the window is the picture.
            Doc::DocEvent e;
            e.picturePoint = e.windowPoint = Doc::DocPoint{x, y};
            e.modifiers = modifiers;
            return e;
        }
        Point picture{int16_t(y), int16_t(x)}, window{0, 0};
        area->picture_point_to_window_point(&picture, &window);
        return Doc::DocEvent(area, Doc::DocPoint{window.h, window.v}, true, modifiers);
    }
    // A press at `from`, moves on to `to` in steps, and the release there;
    // what was recorded meanwhile.
    std::string Drag(short tool, Point from, Point to, uint32_t modifiers = 0) {
        EXPECT_TRUE(Tools::set_tool(tool));
        orvella_test::RecordingChannel recording;
        Tools::g_Tool().OnMouseDown(At(from.h, from.v, modifiers));
        for (int k = 1; k <= 4; ++k)
            Tools::g_Tool().OnMouseMove(
                At(from.h + (to.h - from.h) * k / 4, from.v + (to.v - from.v) * k / 4, modifiers));
        Tools::g_Tool().OnMouseUp(At(to.h, to.v, modifiers));
        return recording.text();
    }
    const ShapeKernel::DTCurve& Shown() const { return layer->text->curve.DisplayCurve(); }
    std::string Menu(const char* key) { return shell->handle({"command", key}); }
    Picture::text_cruiser* layer = nullptr;
};

// Each tool's edit as the window makes it: what the curve then holds, one
// undo step that takes it back, and the recorded line that makes it again.
TEST_F(ProgramTextCurveEdit, ThePointToolsEditTheTextsCurveUndoAndRecordIt) {
    ShapeKernel::DTBounds shown;
    layer->text->GetDisplayBounds(&shown);
    ASSERT_FALSE(shown.Null());
    const Point inside{int16_t((shown.top + shown.bottom) / 2), int16_t((shown.left + shown.right) / 2)};
    ASSERT_LT(layer->text->GetCurveEditHandle()->FindHandle(inside), 0) << "no handle there";
    const Point moved{int16_t(inside.v + 10), int16_t(inside.h + 10)};
    struct Case {
        const char* what;
        short tool;
        Point from, to;
        uint32_t modifiers;
        size_t pieces;
        float end_x, end_y; // the last curve point afterwards (no pieces: the start)
    };
    const Case cases[] = {
        {"the pointer drags the arch's end", Tools::kDirectSelectionTool, {120, 240}, {140, 250}, 0, 1, 250, 140},
        // The whole curve's start follows the pointer.
        {"control with the pointer inside the text moves the whole curve", Tools::kDirectSelectionTool, inside,
         moved, Tools::kControlKey, 1, float(moved.h + 200), float(moved.v)},
        {"the add-point tool adds a point on the path", Tools::kAddPointToolNumber, {68, 140}, {68, 140}, 0, 2, 240,
         120},
        {"the remove-point tool removes the end", Tools::kRemovePointToolNumber, {120, 240}, {120, 240}, 0, 0, 40,
         120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string before = PackedCurveOf(*layer->text);
        Utility::Vector2D centre_before;
        layer->text->GetCenter(centre_before);
        const std::string recorded = Drag(c.tool, c.from, c.to, c.modifiers);
        ASSERT_EQ(Shown().pieces.size(), c.pieces);
        const Utility::Vector2D last = c.pieces ? Shown().pieces.back().end : Shown().start;
        EXPECT_FLOAT_EQ(last.x, c.end_x);
        EXPECT_FLOAT_EQ(last.y, c.end_y);
        const std::string after = PackedCurveOf(*layer->text);
        Utility::Vector2D centre_after;
        layer->text->GetCenter(centre_after);
        const size_t line = recorded.find("text_curve_change origin x");
        ASSERT_NE(line, std::string::npos) << recorded;

        ASSERT_EQ(Menu("MenuEdit|Undo"), "");
        EXPECT_EQ(PackedCurveOf(*layer->text), before) << "one undo step takes the edit back";
        Utility::Vector2D centre;
        layer->text->GetCenter(centre);
        EXPECT_FLOAT_EQ(centre.x, centre_before.x);
        EXPECT_FLOAT_EQ(centre.y, centre_before.y);
        ASSERT_EQ(Play("curve.txt", recorded.substr(line)), "");
        EXPECT_TRUE(SameToTwoDecimals(PackedCurveOf(*layer->text), after)) << "the line makes the edit again";
        layer->text->GetCenter(centre);
        EXPECT_NEAR(centre.x, centre_after.x, 0.005f) << "the line keeps two decimals";
        EXPECT_NEAR(centre.y, centre_after.y, 0.005f);
        // Back to the arch for the next case.
        const char* in = before.data();
        ASSERT_TRUE(layer->text->UnpackCurveData(in, before.size()));
        layer->text->SetCenter(centre_before);
        layer->text->TotalUpdate();
        layer->text->UpdateFloaterBounds();
        EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
    }
}

// Presses that edit nothing: beside the curve with the pointer and the
// remove-point tool, and on a point with the add-point tool. None records a
// line or leaves an undo step.
TEST_F(ProgramTextCurveEdit, APressThatEditsNothingRecordsNothingAndLeavesNoUndo) {
    const std::string before = PackedCurveOf(*layer->text);
    const struct {
        const char* what;
        short tool;
        Point from, to;
    } presses[] = {
        {"the pointer beside the curve", Tools::kDirectSelectionTool, {300, 400}, {310, 420}},
        {"the remove-point tool beside the curve", Tools::kRemovePointToolNumber, {300, 400}, {300, 400}},
        {"the add-point tool on the arch's end", Tools::kAddPointToolNumber, {120, 240}, {120, 240}},
    };
    for (const auto& p : presses) {
        Picture::undo_stack_entry* newest = newest_undo_entry(doc);
        EXPECT_EQ(Drag(p.tool, p.from, p.to).find("text_curve_change"), std::string::npos) << p.what;
        EXPECT_EQ(newest_undo_entry(doc), newest) << p.what;
        EXPECT_EQ(PackedCurveOf(*layer->text), before) << p.what;
    }
}

// The line's text reads back into the token it was written from, and a
// curve without pieces is a token of 32 bytes.
TEST_F(ProgramTextCurveEdit, TheCurveLineReadsBackToItsToken) {
    ASSERT_EQ(layer->text->AddBezierPoint(Point{68, 140}), 1);
    ASSERT_TRUE(layer->text->RotateCurve(0.5));
    ASSERT_TRUE(layer->text->SetTextOffset(0.25f));
    for (size_t pieces : {size_t(2), size_t(1), size_t(0)}) {
        while (layer->text->curve.Pieces().size() > pieces) ASSERT_TRUE(layer->text->RemoveBezierPoint(1));
        std::vector<unsigned char> bytes;
        {
            orvella_test::RecordingChannel recording;
            Text::rec_text_curve_change(*layer->text);
            bytes = recording.bytes();
        }
        const std::string text = orvella_test::session_to_text(bytes);
        const size_t line = text.find("text_curve_change");
        ASSERT_NE(line, std::string::npos) << text;
        bool ok = false;
        const std::vector<unsigned char> again = orvella_test::session_from_text(text, &ok);
        ASSERT_TRUE(ok) << text;
        EXPECT_EQ(orvella_test::session_to_text(again), text);
        if (pieces == 0) {
            EXPECT_NE(text.find("n_beziers 0 angle"), std::string::npos) << text;
            EXPECT_EQ(text.find("control_point_1"), std::string::npos) << text;
        }
    }
}

// The curve token: the centre, the packed size, the count, the angle and
// centering, then each piece's values; the script list shows each value. A
// stored token whose length or packed size disagrees with its count is not
// printed.
TEST_F(ProgramTextCurveEdit, TheCurveTokenHoldsEachPieceAfterItsHead) {
    const struct {
        const char* line;
        const char* hex;
        const char* listed;
    } cases[] = {
        {"text_curve_change origin x 40.5 y -2 n_beziers 0 angle 0.25 centering 1\n", "013B00000000002042220000C00000000000000C000000003E8000003F800000",
         "12@8+4 0..0 0..0 1..0 ;12@12+4 0..0 0..0 1..0 ;10@16+4 0..0 1..0 0..0 ;10@20+4 0..0 1..0 0..0 ;"
         "12@24+4 0..0 0..0 1..0 ;12@28+4 0..0 0..0 1..0 Pattern offset;\n"},
        {"text_curve_change origin x 1 y 2 n_beziers 1 angle 0 centering 0\n"
         " control_point_1 x 10 y 0.5 control_point_2 x 20 y -1 end_point x 30 y 0 bezier_type 1\n",
         "013B00000000003C3F8000004000000000000028000000010000000000000000412000003F00000041A00000BF80000041F0000000000000"
         "00000001",
         "12@8+4 0..0 0..0 1..0 ;12@12+4 0..0 0..0 1..0 ;10@16+4 0..0 1..0 0..0 ;10@20+4 0..0 1..0 0..0 ;"
         "12@24+4 0..0 0..0 1..0 ;12@28+4 0..0 0..0 1..0 Pattern offset;"
         "12@32+4 0..0 0..0 1..0 ;12@36+4 0..0 0..0 1..0 ;12@40+4 0..0 0..0 1..0 ;12@44+4 0..0 0..0 1..0 ;"
         "12@48+4 0..0 0..0 1..0 ;12@52+4 0..0 0..0 1..0 ;10@56+4 0..0 1..0 0..0 ;\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(orvella_test::session_line_forms(c.line), (orvella_test::LineForms{true, c.hex, c.listed})) << c.line;
        // The length four bytes more or less, or another packed size.
        for (const auto& [at, change] : {std::pair{7, -4}, std::pair{7, 4}, std::pair{19, 1}}) {
            std::vector<unsigned char> bytes = orvella_test::session_from_text(c.line);
            ASSERT_GT(bytes.size(), 20u);
            bytes[size_t(at)] = static_cast<unsigned char>(bytes[size_t(at)] + change);
            EXPECT_EQ(orvella_test::session_to_text(bytes), "") << c.line << at;
        }
    }
}

// Lines a script may hold that no curve can come from: each fails and the
// layer keeps its curve.
TEST_F(ProgramTextCurveEdit, ABadCurveLineIsRefusedAndChangesNothing) {
    const std::string before = PackedCurveOf(*layer->text);
    const std::string piece =
        " control_point_1 x 10.00 y 0.00 control_point_2 x 20.00 y 0.00 end_point x 30.00 y 0.00 bezier_type 1\n";
    const char* const lines[] = {
        "text_curve_change origin x 40.00 y 120.00 n_beziers 5000 angle 0.00 centering 0.00\n",
        "text_curve_change origin x 40.00 y 120.00 n_beziers -1 angle 0.00 centering 0.00\n",
        "text_curve_change origin x 40.00 y 120.00 n_beziers 2 angle 0.00 centering 0.00\n",
        "text_curve_change origin x 40.00 y 120.00 n_beziers 1 angle 0.00 centering 0.00\n"
        " control_point_1 x nan y 0.00 control_point_2 x 20.00 y 0.00 end_point x 30.00 y 0.00 bezier_type 1\n",
        "text_curve_change origin x 40.00 y 120.00 n_beziers 1 angle 0.00 centering 0.00\n"
        " control_point_1 x 1000000.00 y 0.00 control_point_2 x 20.00 y 0.00 end_point x 30.00 y 0.00 bezier_type 1\n",
        "text_curve_change origin x 40.00 y 120.00 n_beziers 1 angle 0.00 centering 0.00\n"
        " end_point x 30.00 y 0.00 bezier_type 1\n",
    };
    for (const char* text : lines) {
        const std::string line = std::string(text) + (std::string(text).find("n_beziers 2") != std::string::npos ? piece : "");
        EXPECT_NE(Play("bad.txt", line), "") << line;
        EXPECT_EQ(PackedCurveOf(*layer->text), before) << line;
    }
    // A curve the text refuses is named to the user with the reason.
    const bool named = std::any_of(alerts.texts.begin(), alerts.texts.end(), [](const std::string& a) {
        return a.find("text_curve_change") != std::string::npos && a.find("lies too far out") != std::string::npos;
    });
    EXPECT_TRUE(named);
}

TEST_F(ProgramTextCurveEdit, TheCurveLineWithNoCurrentTextLayerStopsTheScript) {
    std::string line;
    {
        orvella_test::RecordingChannel recording;
        Text::rec_text_curve_change(*layer->text);
        line = recording.text();
    }
    ASSERT_NE(line.find("text_curve_change"), std::string::npos);
    line = line.substr(line.find("text_curve_change"));
    Registered<Picture::ILayersModel>::get().set_floating_picture(doc, nullptr, true, true);
    ASSERT_EQ(Text::current_text_layer(), nullptr);
    EXPECT_NE(Play("nolayer.txt", line + line), "");
    ASSERT_EQ(alerts.texts.size(), 1u) << "once: the script stops at the first line";
    EXPECT_NE(alerts.texts.front().find("text_curve_change"), std::string::npos) << alerts.texts.front();
}

} // namespace program_text_curve_edit_test
