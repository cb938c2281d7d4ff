// File Place in the started program without a window: the chosen image
// becomes a reference layer at the top of the document, centred, at its own
// size or at 90 % of the tighter fit, in one undo step and recorded as a
// "place" line; a played place line reads only files in the folders the
// user allowed, and one whose file is not there fails and records nothing.
#include "app/file_commands.h"
#include "app/shell.h"
#include "fileio/riff_document.h"
#include "layerops/place_reference.h"
#include "layerops/reference_layers.h"
#include "picture/canvas.h"
#include "picture/picture_create.h"
#include "picture/tile_store.h"
#include "picture/undo.h"
#include "program_fixture.h"
#include "script/replay_paths.h"
#include "support/session_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace program_place_reference_test {

namespace Ops = Zantiq::Orvella::LayerOperations;
using Zantiq::Orvella::App::FilePanels;

// Answers the open panel from a queue; an empty queue cancels.
struct PlacePanels : Zantiq::Orvella::App::IFilePanels {
    std::string chooseFileToOpen(const std::string&) override {
        if (paths.empty()) return {};
        std::string front = paths.front();
        paths.pop_front();
        return front;
    }
    void tell(const std::string& message) override { told.push_back(message); }
    std::deque<std::string> paths;
    std::vector<std::string> told;
};

class ProgramPlaceReference : public app_test::DocumentProgramTest {
protected:
    void SetUp() override {
        DocumentProgramTest::SetUp();
        FilePanels::set(&panels);
        allowed = scratch.folder("allowed");
        Zantiq::Orvella::Script::ReplayPaths().SetAllowedRoots({allowed});
    }
    void TearDown() override {
        Zantiq::Orvella::Script::ReplayPaths().UseDefaultRoots();
        FilePanels::set(nullptr);
        DocumentProgramTest::TearDown();
    }
    // A native document of `width` x `height` whose column x and row y hold
    // colour x + 256 y, written as `folder`/`name`; its path.
    std::string ImageFile(const std::string& folder, const std::string& name, short width,
                          short height) {
        canvas* image =
            make_picture(height, width, TKvoStringUTF8(name.c_str()), 0x00FFFFFFu, false, false);
        EXPECT_NE(image, nullptr);
        if (image == nullptr) return {};
        std::vector<unsigned int> row(static_cast<size_t>(width));
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x)
                row[size_t(x)] = unsigned((x & 0xFF) + 256 * (y & 0xFF));
            EXPECT_TRUE(tile_store::put_row(image->pixel_db.get(), y, 0, width, row.data()));
        }
        std::stringstream out(std::ios::in | std::ios::out | std::ios::binary);
        std::string error;
        EXPECT_TRUE(fileio::write_RIFF(out, image, {}, error)) << error;
        fileio::dispose_document(image);
        const std::string path = folder + "/" + name;
        std::ofstream(path, std::ios::binary) << out.str();
        return path;
    }
    layer* Top() {
        return emptyqueue(&doc->children)
                   ? nullptr
                   : dynamic_cast<layer*>(cruiser::FromLink(doc->children.prev));
    }
    static uint32_t At(picture* p, int x, int y) {
        unsigned int v = 0;
        EXPECT_TRUE(tile_store::get_row_extended(p->pixel_db.get(), y - p->v, x - p->h, 1, &v));
        return v;
    }
    int Steps() { return countqueue(&doc->undo_queue); }
    static std::string PlaceLine(const std::string& path) {
        return "place \"" + pathname_to_script_encoded_path(path) +
               "\" retain_mask 0 pyramid 0 source_x 0 source_y 0 forwards_xx 1 forwards_xy 0\n"
               "place2 forwards_yx 0 forwards_yy 1 backwards_xx 1 backwards_xy 0\n"
               "place3 backwards_yx 0 backwards_yy 1 dest_x 5 dest_y 7\n";
    }

    PlacePanels panels;
    std::string allowed;
};

TEST_F(ProgramPlaceReference, FilePlaceCentresTheImageAsAReferenceLayerInOneStep) {
    const std::string path =
        ImageFile(allowed, "a_picture_with_a_name_longer_than_thirty_two.rif", 40, 20);
    panels.paths = {path};
    const int steps = Steps();
    orvella_test::RecordingChannel channel;
    ASSERT_EQ(shell->handle({"command", "MenuFile|Place"}), "");
    const std::string recorded = channel.text();
    layer* ref = Top();
    ASSERT_NE(ref, nullptr);
    EXPECT_TRUE(Ops::is_reference_with_source(ref));
    EXPECT_EQ(doc->selected_cruiser, ref) << "the placed layer is current";
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(newest_undo_entry(doc)->name_code, Ops::kPlaceToken);
    EXPECT_EQ(std::string(ref->name.GetUTF8()), "a_picture_with_a_name_longer_tha")
        << "cut to 32 characters";
    // Centred at its own size: the document's middle less half the image.
    const int left = doc->width / 2 - 20, top = doc->height / 2 - 10;
    EXPECT_EQ(ref->bounds.left, left);
    EXPECT_EQ(ref->bounds.top, top);
    EXPECT_EQ(ref->bounds.right - ref->bounds.left, 40);
    EXPECT_EQ(At(ref, left + 3, top + 2) & 0x00FFFFFFu, 3u + 512u);
    EXPECT_EQ(At(ref, left + 3, top + 2) >> 24, 0u) << "opaque";
    EXPECT_NE(recorded.find("place \"" + pathname_to_script_encoded_path(path) +
                            "\" retain_mask 0 pyramid 0"),
              std::string::npos)
        << recorded;
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Top(), nullptr) << "undo takes the placed layer away";
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

TEST_F(ProgramPlaceReference, AnImageLargerThanTheDocumentOpensAtNinetyPercentOfTheFit) {
    const short width = short(doc->width * 2), height = short(doc->height);
    panels.paths = {ImageFile(allowed, "wide.rif", width, height)};
    ASSERT_EQ(shell->handle({"command", "MenuFile|Place"}), "");
    layer* ref = Top();
    ASSERT_NE(ref, nullptr);
    // Twice as wide: a scale of 0.9 / 2.
    EXPECT_EQ(ref->bounds.right - ref->bounds.left, int(std::trunc(width * 0.45)));
    EXPECT_NEAR(ref->reference_transform.forwards_xx, 0.45 * 65536, 4);
    EXPECT_EQ(ref->reference_transform.forwards_xx, ref->reference_transform.forwards_yy);
}

TEST_F(ProgramPlaceReference, APlayedPlaceLinePlacesWithItsTransform) {
    const std::string path = ImageFile(allowed, "played.rif", 12, 6);
    const int steps = Steps();
    ASSERT_EQ(Play(PlaceLine(path)), "");
    layer* ref = Top();
    ASSERT_NE(ref, nullptr);
    EXPECT_TRUE(Ops::is_reference_with_source(ref));
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(ref->bounds.left, 5);
    EXPECT_EQ(ref->bounds.top, 7);
    EXPECT_EQ(At(ref, 5 + 4, 7 + 1) & 0x00FFFFFFu, 4u + 256u);
    EXPECT_EQ(std::string(ref->name.GetUTF8()), "played.rif");
}

// A played place line reads no file outside the folders the user chose, and
// one whose file is missing or unreadable fails: no layer, no step, the
// person is told, and the playback stops there (the good line after it is
// not played).
TEST_F(ProgramPlaceReference, APlayedPlaceLineOutsideTheAllowedFoldersOrOfNoFileFails) {
    const std::string elsewhere = ImageFile(scratch.folder("elsewhere"), "outside.rif", 12, 6);
    std::ofstream(allowed + "/not_a_picture.rif") << "not a picture at all";
    const std::string good = ImageFile(allowed, "good.rif", 12, 6);
    const struct {
        const char* name;
        std::string path;
    } cases[] = {
        {"outside the allowed folders", elsewhere},
        {"a missing file", allowed + "/missing.rif"},
        {"a file that is no picture", allowed + "/not_a_picture.rif"},
        {"a path climbing out", allowed + "/../elsewhere/outside.rif"},
    };
    for (const auto& c : cases) {
        const int steps = Steps();
        const size_t told = alerts.texts.size() + panels.told.size();
        EXPECT_EQ(Play(PlaceLine(c.path) + PlaceLine(good)), "") << c.name;
        EXPECT_EQ(Top(), nullptr) << c.name;
        EXPECT_EQ(Steps(), steps) << c.name;
        EXPECT_GT(alerts.texts.size() + panels.told.size(), told)
            << c.name << ": the person is told";
    }
}

TEST_F(ProgramPlaceReference, PlaceLinesReadAndWriteWithTheirLimits) {
    const std::string line =
        "place \"Users:me:a.rif\" retain_mask 4 pyramid 2 source_x 0 source_y 0 forwards_xx 1 "
        "forwards_xy 0\nplace2 forwards_yx 0 forwards_yy 1 backwards_xx 1 backwards_xy 0\n"
        "place3 backwards_yx 0 backwards_yy 1 dest_x -5.5 dest_y 7\n";
    bool ok = false;
    const std::vector<unsigned char> token = orvella_test::session_from_text(line, &ok);
    ASSERT_TRUE(ok);
    const std::string written = orvella_test::session_to_text(token);
    EXPECT_NE(written.find("place \"Users:me:a.rif\" retain_mask 1 pyramid 2 "), std::string::npos)
        << written;
    EXPECT_NE(written.find("\nplace3 backwards_yx  0.00000 backwards_yy  1.00000 dest_x -5.50000 "
                           "dest_y  7.00000\n"),
              std::string::npos)
        << written;
    const std::string tooLong =
        "place \"" + std::string(256, 'a') + line.substr(line.find("\" retain_mask"));
    (void)orvella_test::session_from_text(tooLong, &ok);
    EXPECT_FALSE(ok) << "a path longer than its block holds is refused, not cut";
}

} // namespace program_place_reference_test
