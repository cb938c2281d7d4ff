// Path selections in the started program: a document's and a layer's path
// selections saved through the program and opened again, and "path_body"
// script lines played only when their bytes are readable path selections.
#include "app/shell.h"
#include "masks/frisket_ops.h"
#include "masks/frisket_pack.h"
#include "picture/canvas.h"
#include "platform/classic/memory.h"
#include "program_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace program_paths_test {

// Pixels to 16.16 fixed point, any finer fraction cut off toward zero: 1.5 gives 98304. The value
// must lie from -32768 to just below 32768 to fit.
int32_t fx(double pixels) {
    return int32_t(pixels * 65536.0);
}

// A square outline whose fifth point repeats the first to close it, while point_count counts only
// the four corners. The caller appends it to a queue or to another path's subpaths.
frisket* Square(double left, double top, double size, uint16_t flags) {
    frisket* f = new frisket;
    f->flags = flags;
    f->point_count = 4;
    f->points = NewHandle(5 * sizeof(frisket_point));
    const frisket_point corners[5] = {{fx(left), fx(top)},
                                      {fx(left + size), fx(top)},
                                      {fx(left + size), fx(top + size)},
                                      {fx(left), fx(top + size)},
                                      {fx(left), fx(top)}};
    for (int i = 0; i < 5; ++i)
        f->point_array()[i] = corners[i];
    frisket_bounds(f);
    return f;
}

// The stored form of a queue, the selection bits left out.
std::vector<uint8_t> Packed(Utility::queue* q) {
    std::vector<uint8_t> bytes;
    std::string error;
    // A failed pack is recorded without stopping, so the caller still gets a vector back and goes
    // on.
    EXPECT_TRUE(pack_frisket_queue(q, 0, false, bytes, error)) << error;
    return bytes;
}

// Sets both flags at every depth, so a nested square gets them as well as the path around it.
void MarkSelection(Utility::queue* q) {
    for_each_frisket(q, [](frisket* f) {
        f->flags |= FRI_SELECTED | FRI_RENDERED;
        MarkSelection(&f->subpaths);
    });
}

class ProgramPathSelections : public app_test::ShellProgramTest {
protected:
    void SetUp() override {
        ShellProgramTest::SetUp();
        ASSERT_TRUE(shell->launch({}));
        ASSERT_NE(Picture::canvas::GetCanvasMainBuffer(), nullptr);
    }
    // Puts the two script header lines before the given lines, writes them to a scratch file and
    // plays it. The answer is empty when the script played and not empty when it was refused.
    std::string Play(const std::string& name, const std::string& lines) {
        return shell->handle(
            {"play",
             scratch.write(name, "is_orvella_3\nscript_version_number version 15\n" + lines)});
    }
};

TEST_F(ProgramPathSelections, DocumentAndLayerPathSelectionsSaveAndOpenAgain) {
    Picture::canvas* doc = Picture::canvas::GetCanvasMainBuffer();
    frisket* window = Square(4, 4, 30, FRI_WINDING);
    window->name = TKvoStringUTF8("Window");
    window->feather_radius = fx(2);
    append_frisket(&window->subpaths, Square(10, 10, 5, 0));
    // Measured again because a subpath was added after Square had set the bounds.
    frisket_bounds(window);
    append_frisket(&doc->frisket_queue, window);
    append_frisket(&doc->frisket_queue, Square(50, 50, 8, FRI_INVERTED));
    ASSERT_EQ(shell->handle({"command", "MenuLayers|New_Layer"}), "");
    auto* current = dynamic_cast<Picture::layer*>(doc->selected_cruiser);
    ASSERT_NE(current, nullptr);
    current->mask_protect = true;
    append_frisket(&current->frisket_queue, Square(1, 1, 6, 0));

    const std::string path = scratch.path() + "/paths.rif";
    ASSERT_EQ(shell->handleRemote({"save", path}), "");
    ASSERT_EQ(shell->handle({"open", path}), "");
    Picture::canvas* opened = Picture::canvas::GetCanvasMainBuffer();
    // Opening makes a second canvas, so the first stays as the reference to compare with.
    ASSERT_NE(opened, doc);
    // Read with the document they are its selection: rendered and selected.
    MarkSelection(&doc->frisket_queue);
    MarkSelection(&current->frisket_queue);
    EXPECT_EQ(Packed(&opened->frisket_queue), Packed(&doc->frisket_queue));
    ASSERT_FALSE(emptyqueue(&opened->children));
    auto* opened_layer = dynamic_cast<Picture::layer*>(Picture::cruiser::FromLink(opened->children.next));
    ASSERT_NE(opened_layer, nullptr);
    EXPECT_EQ(Packed(&opened_layer->frisket_queue), Packed(&current->frisket_queue));
    // front() is evaluated only when the check fails, so it is not called on an empty list.
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

TEST_F(ProgramPathSelections, PathBodyLinesPlayOnlyWithReadablePathSelections) {
    Utility::queue q;
    initqueue(&q);
    append_frisket(&q, Square(2, 2, 9, FRI_RENDERED));
    std::vector<uint8_t> bytes = Packed(&q);
    free_frisket_queue(&q);
    // Writes the size in bytes, then the bytes as hex in rows of 64, each row on its own hex_data
    // line. The break goes before every row but the first: 130 bytes make rows of 64, 64 and 2.
    auto line = [](const std::vector<uint8_t>& body) {
        std::string text =
            "path_body \"Paths\" \"Square\" size " + std::to_string(body.size()) + "\n";
        char pair[3];
        for (size_t i = 0; i < body.size(); ++i) {
            if (i % 64 == 0) text += (i ? "\n" : "") + std::string("  hex_data  ");
            std::snprintf(pair, sizeof pair, "%02X", body[i]);
            text += pair;
        }
        return text + "\n";
    };
    EXPECT_EQ(Play("good.txt", line(bytes)), "");
    bytes[8] = 0xF0; // the record's offset beyond the end
    // One byte's value changed but the length did not, so the size in the line still agrees with
    // the data and the refusal has to come from the content.
    EXPECT_NE(Play("damaged.txt", line(bytes)), "");
}

} // namespace program_paths_test
