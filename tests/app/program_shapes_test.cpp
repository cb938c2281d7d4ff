// New shapes in the started program: "make_shape" lines played from a script
// make a rectangle and an oval as live shapes on top of the document, Undo
// takes the newest back, and a native document saved with them opens again
// with the same shapes, named and laid out as they were. A "quick_curve_data"
// line of any byte count is written back as text and played with the lines
// after it.
#include "fileio/native_content.h"
#include "picture/canvas.h"
#include "picture/picture.h"
#include "program_fixture.h"
#include "shapes/packed_shapes.h"
#include "shapes/shape_walk.h"
#include "support/session_text.h"
#include "tools/dropper_tool.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace FileIO = Zantiq::Orvella::FileIO;

namespace Shapes = Zantiq::Orvella::Shapes;

namespace program_shapes_test {

std::vector<Picture::shape*> Shapes(Picture::canvas* c) {
    std::vector<Picture::shape*> out;
    for (Utility::queue* q = c->children.next; q != &c->children; q = q->next)
        if (auto* s = dynamic_cast<Picture::shape*>(Picture::cruiser::FromLink(q))) out.push_back(s);
    return out;
}

std::vector<uint8_t> PointBytes(Picture::shape* s) {
    int count = 0;
    const Shapes::control_point* p = Shapes::shape_points(s, count);
    if (p == nullptr) return {};
    const auto* bytes = reinterpret_cast<const uint8_t*>(p);
    return std::vector<uint8_t>(bytes, bytes + size_t(count + 1) * sizeof *p);
}

class ProgramShapes : public app_test::ShellProgramTest {
protected:
    void SetUp() override {
        ShellProgramTest::SetUp();
        ASSERT_TRUE(shell->launch({}));
        ASSERT_NE(Picture::canvas::GetCanvasMainBuffer(), nullptr);
    }
    std::string Play(const std::string& name, const std::string& lines) {
        return shell->handle(
            {"play", scratch.write(name, "is_orvella_3\nscript_version_number version 15\n" + lines)});
    }
};

// The "quick_curve_data" line of `bytes`, as the session writes it back.
std::string QuickCurveLine(const std::vector<uint8_t>& bytes) {
    std::string text = "quick_curve_data size " + std::to_string(bytes.size()) + "\n";
    for (size_t at = 0; at < bytes.size(); at += 64) {
        text += "  hex_data  ";
        for (size_t i = at; i < bytes.size() && i < at + 64; ++i) {
            char digits[3];
            std::snprintf(digits, sizeof digits, "%2.2X", bytes[i]);
            text += digits;
        }
        text += "\n";
    }
    return text;
}

// A line of an odd byte count reads, writes back whole and keeps the lines
// after it, as one of an even count does.
TEST_F(ProgramShapes, QuickCurveDataOfEveryByteCountWritesBackWithTheLinesAfterIt) {
    for (size_t size = 0; size <= 7; ++size) {
        SCOPED_TRACE(size);
        std::vector<uint8_t> bytes(size);
        for (size_t i = 0; i < size; ++i) bytes[i] = uint8_t(0xA1 + 17 * i);
        const std::string text = QuickCurveLine(bytes) + "quick_curve_close\n" + QuickCurveLine(bytes);
        bool ok = false;
        const std::vector<unsigned char> session = orvella_test::session_from_text(text, &ok);
        ASSERT_TRUE(ok);
        EXPECT_EQ(orvella_test::session_to_text(session), text);
    }
}

// Packed shapes followed by bytes of no use play whatever their count: the
// curve is made and the line after it plays too.
TEST_F(ProgramShapes, QuickCurveDataOfEveryByteCountPlaysWithTheLinesAfterIt) {
    Picture::canvas* doc = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_EQ(Play("source.txt", "make_shape type 101 top 4 left 6 bottom 40 right 50 flags 0\n"), "");
    ASSERT_EQ(Shapes(doc).size(), 1u);
    const std::vector<uint8_t> packed = Shapes::pack_shapes_bytes(Shapes(doc)[0], 1);
    ASSERT_FALSE(packed.empty());
    ASSERT_EQ(packed.size() % 2, 0u);
    for (size_t extra = 0; extra <= 3; ++extra) {
        SCOPED_TRACE(extra);
        std::vector<uint8_t> bytes = packed;
        bytes.insert(bytes.end(), extra, uint8_t(0x5A));
        const size_t before = Shapes(doc).size();
        EXPECT_EQ(Play("curve.txt", QuickCurveLine(bytes) +
                                        "make_shape type 102 top 10 left 12 bottom 30 right 44 flags 0\n"),
                  "");
        const std::vector<Picture::shape*> now = Shapes(doc);
        ASSERT_EQ(now.size(), before + 2) << "the curve and the oval after it";
        EXPECT_EQ(now[before]->shape_kind, 101) << "the curve holds the packed shape's points";
        EXPECT_EQ(now[before + 1]->shape_kind, 102);
    }
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

TEST_F(ProgramShapes, PlayedShapesAreUndoneSavedAndOpenedAgain) {
    Picture::canvas* doc = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_EQ(Play("shapes.txt", "make_shape type 101 top 4 left 6 bottom 40 right 50 flags 0\n"
                                 "make_shape type 102 top 10 left 12 bottom 30 right 44 flags 0\n"
                                 "make_shape type 102 top 1 left 1 bottom 9 right 9 flags 0\n"),
              "");
    std::vector<Picture::shape*> made = Shapes(doc);
    ASSERT_EQ(made.size(), 3u);
    EXPECT_EQ(Picture::cruiser::FromLink(doc->children.prev), made[2]) << "each new shape on top";
    EXPECT_EQ(doc->selected_cruiser, made[2]) << "and current";
    EXPECT_STREQ(made[0]->name.GetUTF8(), "Rectangle 1");
    EXPECT_STREQ(made[1]->name.GetUTF8(), "Oval 2");
    EXPECT_EQ(made[0]->shape_kind, 101);
    EXPECT_EQ(made[1]->shape_kind, 102);
    EXPECT_EQ(made[0]->point_count, 4);
    EXPECT_NEAR(made[0]->bounds.right, 50, 1);
    EXPECT_NEAR(made[0]->bounds.bottom, 40, 1);

    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    made = Shapes(doc);
    ASSERT_EQ(made.size(), 2u) << "one undo step took the newest shape";

    const std::string path = scratch.path() + "/shapes.rif";
    ASSERT_EQ(shell->handleRemote({"save", path}), "");
    ASSERT_EQ(shell->handle({"open", path}), "");
    Picture::canvas* opened = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(opened, doc);
    const std::vector<Picture::shape*> read = Shapes(opened);
    ASSERT_EQ(read.size(), 2u);
    for (size_t i = 0; i < read.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(dynamic_cast<FileIO::kept_shape*>(read[i]), nullptr) << "a live shape, not a kept record";
        EXPECT_STREQ(read[i]->name.GetUTF8(), made[i]->name.GetUTF8());
        EXPECT_EQ(read[i]->shape_kind, made[i]->shape_kind);
        EXPECT_EQ(read[i]->flags & 0xF, made[i]->flags & 0xF);
        EXPECT_EQ(read[i]->stroke_width, made[i]->stroke_width);
        EXPECT_EQ(read[i]->cap_join, made[i]->cap_join);
        EXPECT_EQ(PointBytes(read[i]), PointBytes(made[i]));
    }
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
    // Saved again unchanged, the file is the same bytes.
    const std::string again = scratch.path() + "/again.rif";
    ASSERT_EQ(shell->handleRemote({"save", again}), "");
    EXPECT_EQ(orvella_test::ScratchFolder::read(again), orvella_test::ScratchFolder::read(path));

    // The shapes opened again play on: a new one is numbered on the new canvas.
    ASSERT_EQ(Play("more.txt", "make_shape type 101 top 2 left 2 bottom 8 right 8 flags 0\n"), "");
    ASSERT_EQ(Shapes(opened).size(), 3u);
    EXPECT_STREQ(Shapes(opened)[2]->name.GetUTF8(), "Rectangle 1");
}

// A played shape fills with the colour current when it is made, as one
// drawn with the shape tools does; each shape keeps its own colour.
TEST_F(ProgramShapes, NewShapesFillWithTheCurrentColour) {
    Zantiq::Orvella::Tools::DropperColors::get().SetRGB(0x1E8CC8, 0);
    ASSERT_EQ(Play("rectangle.txt", "make_shape type 101 top 4 left 6 bottom 40 right 50 flags 0\n"), "");
    Zantiq::Orvella::Tools::DropperColors::get().SetRGB(0xDC5A0A, 0);
    ASSERT_EQ(Play("oval.txt", "make_shape type 102 top 10 left 60 bottom 30 right 90 flags 0\n"), "");
    const std::vector<Picture::shape*> made = Shapes(Picture::canvas::GetCanvasMainBuffer());
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0]->fill_color & 0x00FFFFFFu, 0x001E8CC8u);
    EXPECT_EQ(made[1]->fill_color & 0x00FFFFFFu, 0x00DC5A0Au);
}

std::vector<Picture::cruiser_group*> Groups(Picture::canvas* c) {
    std::vector<Picture::cruiser_group*> out;
    for (Utility::queue* q = c->children.next; q != &c->children; q = q->next)
        if (Picture::cruiser::FromLink(q)->kind == Picture::kCruiserGroup) out.push_back(static_cast<Picture::cruiser_group*>(Picture::cruiser::FromLink(q)));
    return out;
}

std::vector<std::vector<uint8_t>> MemberPoints(Picture::cruiser_group* g) {
    std::vector<std::vector<uint8_t>> out;
    for (Utility::queue* q = g->children.next; q != &g->children; q = q->next)
        out.push_back(PointBytes(static_cast<Picture::shape*>(Picture::cruiser::FromLink(q))));
    return out;
}

// Two selected shapes blended from the Shapes menu (headless, the dialog is
// cancelled: nothing is made) and from the "blend" line: one group of the
// counted shapes, taken back by one Undo, saved and opened with the same
// points, and the line recorded again when played.
TEST_F(ProgramShapes, BlendMakesAGroupOfStepsThatUndoesSavesAndOpens) {
    Picture::canvas* doc = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_EQ(Play("two.txt", "make_shape type 101 top 10 left 10 bottom 30 right 40 flags 0\n"
                              "make_shape type 102 top 50 left 80 bottom 90 right 120 flags 0\n"),
              "");
    std::vector<Picture::shape*> made = Shapes(doc);
    ASSERT_EQ(made.size(), 2u);
    for (Picture::shape* s : made) s->selected = true;
    EXPECT_EQ(shell->handle({"command", "MenuShapes|Blend"}), "");
    EXPECT_TRUE(Groups(doc).empty()) << "a cancelled dialog makes nothing";

    const std::string line = "blend perspective  1.00000 count 4 ramp_kind 1 color_space 1 arc_length 1 align_starts 1\n";
    ASSERT_EQ(Play("blend.txt", line), "");
    std::vector<Picture::cruiser_group*> groups = Groups(doc);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_TRUE(groups[0]->selected);
    EXPECT_EQ(std::string(groups[0]->name.GetUTF8()).rfind("Blend ", 0), 0u) << groups[0]->name.GetUTF8();
    ASSERT_EQ(countqueue(&groups[0]->children), 4);
    const std::vector<std::vector<uint8_t>> points = MemberPoints(groups[0]);
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_TRUE(Groups(doc).empty()) << "one undo step takes the blend back";
    EXPECT_EQ(Shapes(doc).size(), 2u);

    // Played again on the same shapes: the same points, bit for bit.
    for (Picture::shape* s : Shapes(doc)) s->selected = true;
    ASSERT_EQ(Play("again.txt", line), "");
    groups = Groups(doc);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(MemberPoints(groups[0]), points);

    const std::string path = scratch.path() + "/blend.rif";
    ASSERT_EQ(shell->handleRemote({"save", path}), "");
    ASSERT_EQ(shell->handle({"open", path}), "");
    Picture::canvas* opened = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(opened, doc);
    const std::vector<Picture::cruiser_group*> read = Groups(opened);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(MemberPoints(read[0]), points);
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

} // namespace program_shapes_test
