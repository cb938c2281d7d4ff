// Text layers on their curve in the started program: a text set along an
// edited, turned curve saves and opens again with the same curve, mode and
// composite pixels, and from a document whose packed curve holds a number
// that is not finite that text layer is left out with the curve's reason,
// the rest opens and the file is kept.
#include "picture/canvas.h"
#include "picture/layers_neighbour.h"
#include "picture/picture.h"
#include "program_fixture.h"
#include "shapekernel/text_curve.h"
#include "text/text_object.h"
#include "text/text_placement.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace Text = Zantiq::Orvella::Text;

namespace ShapeKernel = Zantiq::Orvella::ShapeKernel;

namespace program_text_curve_test {

// Walks the ring of the canvas's children from the head's next link until it meets the head again,
// and gives the first child that is a text layer. With no text layer in the ring, or no children,
// it returns null, which is what the damaged-curve test expects.
Picture::text_cruiser* FirstText(Picture::canvas* c) {
    for (Utility::queue* q = c->children.next; q != &c->children; q = q->next)
        if (auto* t = dynamic_cast<Picture::text_cruiser*>(Picture::cruiser::FromLink(q))) return t;
    return nullptr;
}

std::vector<uint32_t> Composite(Picture::canvas* c) { return app_test::CompositeOf(c); }

// The buffer is sized from GetPackedSize before PackData fills it. The result is binary and may
// hold zero bytes, so it is compared and searched as a whole string, never as a C string.
std::string PackedCurve(const ShapeKernel::DTCurveTransformation& curve) {
    std::string b(curve.GetPackedSize(), '\0');
    char* out = b.data();
    curve.PackData(out);
    return b;
}

class ProgramTextCurve : public app_test::DocumentProgramTest {
protected:
    // A text layer on the default arch, bent along it, added as the
    // program's list holds one.
    Picture::text_cruiser* AddOnCurve(const char* utf8, int x, int y) {
        // new_text takes whole pixels times 65536 with x first (x 40 becomes 2621440), while Point
        // below takes y first.
        const int at[2] = {x * 65536, y * 65536};
        Picture::text_cruiser* t = Text::new_text(at, doc, nullptr);
        EXPECT_NE(t, nullptr);
        // An ASSERT cannot be used in a function that returns a value, so null goes back and the
        // calling tests assert on it.
        if (t == nullptr) return nullptr;
        Text::CText& text = *t->text;
        text.SetPointSize(20.0f);
        text.ColorChange(CPixel(0x00B01010u));
        text.SetPosition(Point{int16_t(y), int16_t(x)});
        TKvoStringUTF8 typed;
        typed.FromUTF8(utf8);
        text.ChangeText(typed);
        EXPECT_TRUE(text.SetCurveMode(3));
        text.UpdateFloaterBounds();
        // children.prev is the last layer of the ring, so the new one goes in at the end.
        insqueue(doc->children.prev, &t->link);
        Registered<Picture::ILayersModel>::get().set_floating_picture(doc, t, true, true);
        return t;
    }
    std::string Save(const std::string& name) {
        const std::string path = scratch.path() + "/" + name;
        EXPECT_EQ(shell->handleRemote({"save", path}), "") << name;
        return path;
    }
};

TEST_F(ProgramTextCurve, ATextOnAnEditedCurveSavesAndOpensAgainExactly) {
    Picture::text_cruiser* t = AddOnCurve("Along the arch", 40, 120);
    ASSERT_NE(t, nullptr);
    Text::CText& text = *t->text;
    // 120 - 52 is 68, so the press at (140, 68) meets the arch's path and adds a point there.
    ASSERT_EQ(text.AddBezierPoint(Point{int16_t(120 - 52), int16_t(140)}), 1);
    // The turn and the offset give the packed curve an angle and a centering other than the
    // default, so a save that lost either would show in the comparison.
    ASSERT_TRUE(text.RotateCurve(0.25));
    ASSERT_TRUE(text.SetTextOffset(0.125f));
    text.UpdateFloaterBounds();
    const std::string curve = PackedCurve(text.curve);
    const Rect bounds = t->bounds;
    const std::vector<uint32_t> pixels = Composite(doc);
    const std::string path = Save("curve.rif");
    ASSERT_EQ(shell->handle({"open", path}), "");
    Picture::canvas* again = Picture::canvas::GetCanvasMainBuffer();
    // Were the old canvas still the main buffer, the checks below would compare the document with
    // itself and pass.
    ASSERT_NE(again, doc);
    Picture::text_cruiser* read = FirstText(again);
    ASSERT_NE(read, nullptr);
    // The mode is kept both on the text and on its curve, and reading has to set the two alike.
    EXPECT_EQ(read->text->curveMode, 3);
    EXPECT_EQ(read->text->curve.curve_mode, 3);
    EXPECT_EQ(PackedCurve(read->text->curve), curve);
    EXPECT_EQ(std::memcmp(&read->bounds, &bounds, sizeof bounds), 0);
    EXPECT_EQ(Composite(again), pixels);
}

TEST_F(ProgramTextCurve, ACurveWithANumberThatIsNotFiniteLeavesOutItsLayerWithTheReasonAndTheFileIsKept) {
    Picture::text_cruiser* t = AddOnCurve("Arch", 40, 120);
    ASSERT_NE(t, nullptr);
    const std::string arch = PackedCurve(t->text->curve);
    const std::string path = Save("arch.rif");
    std::string bytes = orvella_test::ScratchFolder::read(path);
    // The saved record holds the curve in the same bytes PackData writes, so searching for them
    // finds its place in the file.
    const size_t at = bytes.find(arch);
    ASSERT_NE(at, std::string::npos);
    // The first control point's x (big-endian) becomes a NaN.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    uint32_t w;
    std::memcpy(&w, &nan, 4);
    // The packed curve starts with 12 bytes, the count and two numbers, so bytes 12 to 15 are the
    // first piece's first number. The shifts 24, 16, 8 and 0 put the high byte first whatever the
    // machine's byte order.
    for (int k = 0; k < 4; ++k) bytes[at + 12 + size_t(k)] = char(w >> (24 - 8 * k));
    const std::string damaged = scratch.write("damaged.rif", bytes);
    Picture::canvas* before = Picture::canvas::GetCanvasMainBuffer();
    reporter.lines.clear();
    // Leaving out a layer does not make the command fail: the answer is still empty, and the
    // reason is looked for in the reporter's lines and the alerts together.
    EXPECT_EQ(shell->handle({"open", damaged}), "");
    std::string said;
    for (const std::string& s : reporter.lines) said += "\n" + s;
    for (const std::string& s : alerts.texts) said += "\n" + s;
    EXPECT_NE(said.find("the text layer \"Arch\" was left out: its record (TEXT) cannot be read: "
                        "The text layer record's curve"),
              std::string::npos)
        << said;
    Picture::canvas* opened = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(opened, before) << "the rest of the document opens";
    EXPECT_EQ(FirstText(opened), nullptr);
    EXPECT_EQ(opened->width, doc->width);
    EXPECT_EQ(orvella_test::ScratchFolder::read(damaged), bytes) << "reading never writes";
}

} // namespace program_text_curve_test
