// The image hose in the started program: nozzles loaded by script line from
// the remembered image-hose folder (their notes give the grid; a name that
// could reach outside the folder, a missing file and a note of no grid are
// refused with a message), the hose's check boxes, and strokes of an
// image-hose brush that stamp the nozzle's items, the same each time, and
// undo. Load Nozzle of a nozzle whose note gives no grid asks for one in
// its dialog and writes it into the file; a recording that starts with a
// loaded nozzle file loads it again; Make Nozzle From Group lays a group's
// layers out in the cells of a new nozzle document; the hose's grid check
// box sets and records its option; with a channel or layer mask current
// the stamps put their items' luminance into it, not into the colour.
#include "app/headless_documents.h"
#include "commands/palette_dispatch.h"
#include "content/content_services.h"
#include "databinding/data_source.h"
#include "databinding/data_source_registry.h"
#include "fileio/riff_document.h"
#include "picture/tile_store.h"
#include "resources/file_dialogs.h"
#include "script/recording.h"
#include "support/session_text.h"
#include "support/test_support.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/image_hose.h"
#include "content/types/nozzle_hose.h"
#include "fileio/dialog_locations.h"
#include "masks/channel_list.h"
#include "picture/canvas.h"
#include "picture/picture_fill.h"
#include "platform/strings/string_conversions.h"
#include "program_fixture.h"
#include "utility/random.h"

#include <gtest/gtest.h>

#include "support/current_brush.h"
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace Brush = Zantiq::Orvella::Brush;
namespace Utility = Zantiq::Orvella::Utility;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;
namespace FileIO = Zantiq::Orvella::FileIO;

namespace program_image_hose_test {

namespace Content = Zantiq::Orvella::Content;
using Zantiq::Orvella::App::NewHeadlessDocument;
using Zantiq::Orvella::App::SaveDocumentPicture;

class ProgramImageHose : public app_test::DocumentProgramTest {
protected:
    void SetUp() override {
        app_test::DocumentProgramTest::SetUp();
        folder = scratch.folder("hose/nozzles");
        FileIO::FileLocation(FileIO::DialogLocation::ImageHose)->set(utf8_to_w(folder + "/"));
    }
    // A nozzle document of 2 x 2 items of 8 x 8 pixels, each of its own
    // colour, with `note`, saved as `path`; the document painted on again
    // stays in front.
    void SaveNozzle(const std::string& path, const std::string& note) {
        Picture::canvas* painting = Picture::canvas::GetCanvasMainBuffer();
        Picture::canvas* nozzle = NewHeadlessDocument(16, 16, "nozzle", 0x00FFFFFFu);
        ASSERT_NE(nozzle, nullptr);
        const uint32_t colours[4] = {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0x00808080u};
        for (int k = 0; k < 4; ++k) {
            Rect cell = {int16_t((k / 2) * 8), int16_t((k % 2) * 8), int16_t((k / 2) * 8 + 8),
                         int16_t((k % 2) * 8 + 8)};
            ASSERT_TRUE(fill_picture_rect(nozzle, &cell, colours[k], true, false));
        }
        nozzle->note.FromUTF8(note.c_str());
        ASSERT_TRUE(SaveDocumentPicture(nozzle, path));
        Picture::canvas::SetCanvasMainBuffer(painting);
    }
    bool AlertShown(const std::string& part) const {
        return std::any_of(alerts.texts.begin(), alerts.texts.end(),
                           [&](const std::string& t) { return t.find(part) != std::string::npos; });
    }
    std::string folder;
};

TEST_F(ProgramImageHose, ALoadNozzleLineReadsTheNamedNozzleOfTheHoseFolder) {
    SaveNozzle(folder + "/tiles.rif", "image hose 2 by 2 items (height 8, width 8)");
    ASSERT_EQ(Play("load_nozzle \"tiles.rif\"\n"), "");
    ASSERT_TRUE(Brush::image_hose().loaded());
    const Brush::NozzleGrid& grid = Brush::image_hose().grid();
    EXPECT_EQ(grid.columns, 2);
    EXPECT_EQ(grid.rows, 2);
    EXPECT_EQ(grid.index_rank, 2);
    EXPECT_EQ(grid.item_width, 8);
    const Content::NozzlePicture* current = Content::NozzleHose().current();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->name, L"tiles");
    EXPECT_TRUE(current->outsideLibrary);

    // The grid option follows its line.
    ASSERT_EQ(Play("use_brush_grid checked\nadd_to_mask checked\n"), "");
    EXPECT_TRUE(Brush::image_hose().use_brush_grid());
    ASSERT_EQ(Play("use_brush_grid unchecked\n"), "");
    EXPECT_FALSE(Brush::image_hose().use_brush_grid());
}

// The script's name is joined to the folder: one with a separator or ".."
// would read a nozzle from anywhere, so it is refused with a message and
// the nozzle before stays.
TEST_F(ProgramImageHose, ANameThatCouldLeaveTheHoseFolderIsRefused) {
    SaveNozzle(folder + "/../outside.rif", "image hose 4 items (height 8, width 8)");
    SaveNozzle(folder + "/inside.rif", "image hose 4 items (height 8, width 8)");
    ASSERT_EQ(Play("load_nozzle \"inside.rif\"\n"), "");
    ASSERT_TRUE(Brush::image_hose().loaded());
    for (const char* name : {"../outside.rif", "sub/../../outside.rif", "..", "/tmp/outside.rif"}) {
        SCOPED_TRACE(name);
        alerts.texts.clear();
        (void)Play(std::string("load_nozzle \"") + name + "\"\n");
        EXPECT_TRUE(AlertShown("outside the image-hose folder"));
        ASSERT_NE(Content::NozzleHose().current(), nullptr);
        EXPECT_EQ(Content::NozzleHose().current()->name, L"inside") << "the nozzle before stays";
    }
}

TEST_F(ProgramImageHose, AMissingNozzleOrANoteOfNoGridFailsTheLineWithItsMessage) {
    // No file, and the open dialog cancelled: alert 333.
    (void)Play("load_nozzle \"absent.rif\"\n");
    EXPECT_FALSE(Brush::image_hose().loaded());
    EXPECT_TRUE(AlertShown("no nozzle file was chosen")) << "alert 333";

    // 9 cells for 12 items: alert 334, nothing current.
    SaveNozzle(folder + "/short.rif", "IMAGE HOSE 4 BY 3 ITEMS (HEIGHT 5, WIDTH 5)");
    alerts.texts.clear();
    (void)Play("load_nozzle \"short.rif\"\n");
    EXPECT_FALSE(Brush::image_hose().loaded());
    EXPECT_TRUE(AlertShown("does not describe a grid")) << "alert 334";
}

// A stroke across the document with the hose in sequence.
std::string HoseStroke() {
    return "stroke_start\npnt x 40.0 y 60.0 time 100 prs 1.0\npnt x 200.0 y 80.0 time 101 prs 1.0\n"
           "pnt x 360.0 y 60.0 time 102 prs 1.0\nstroke_end\n";
}

TEST_F(ProgramImageHose, AnImageHoseStrokeStampsTheNozzlesItemsAndUndoes) {
    SaveNozzle(folder + "/tiles.rif", "image hose 4 items (height 8, width 8)");
    const std::vector<uint32_t> before = Read(doc);
    const std::string lines = "load_nozzle \"tiles.rif\"\nstroke_type 3\nrank_1 11\n" + HoseStroke();
    ASSERT_EQ(Play(lines), "");
    ASSERT_EQ(active_brush().bdef.stroke_type, 3);
    const std::vector<uint32_t> painted = Read(doc);
    // Every changed pixel is one of the items' colours, and each item came.
    const uint32_t colours[4] = {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0x00808080u};
    int changed = 0, seen[4] = {0, 0, 0, 0};
    for (std::size_t i = 0; i < painted.size(); ++i) {
        if (painted[i] == before[i]) continue;
        ++changed;
        for (int k = 0; k < 4; ++k)
            if ((painted[i] & 0x00FFFFFFu) == colours[k]) ++seen[k];
    }
    EXPECT_GT(changed, 200);
    for (int k = 0; k < 4; ++k) EXPECT_GT(seen[k], 0) << "item " << k;

    // The same lines on the same start paint the same pixels.
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Read(doc), before) << "undo takes the stamps back";
    ASSERT_EQ(Play(lines), "");
    EXPECT_EQ(Read(doc), painted);
}

// Items chosen at random come again when the session is replayed, however
// many random numbers other work (a dialog's preview, a brush change) drew
// between the recording's start and the stroke.
TEST_F(ProgramImageHose, RandomItemsReplayTheSameWhateverElseDrewRandomNumbers) {
    SaveNozzle(folder + "/tiles.rif", "image hose 4 items (height 8, width 8)");
    ASSERT_EQ(Play("load_nozzle \"tiles.rif\"\nstroke_type 3\nrank_1 10\n"), "");
    const std::vector<uint32_t> before = Read(doc);
    ASSERT_EQ(Play("start_random 4242 0\n"), "");
    for (int i = 0; i < 3; ++i)
        (void)Utility::FixRand();
    ASSERT_EQ(Play(HoseStroke()), "");
    const std::vector<uint32_t> live = Read(doc);
    const uint32_t colours[4] = {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0x00808080u};
    int kinds = 0;
    for (uint32_t colour : colours)
        kinds += std::any_of(live.begin(), live.end(), [&](uint32_t p) { return (p & 0x00FFFFFFu) == colour; });
    EXPECT_GE(kinds, 2) << "the items are chosen at random";

    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    ASSERT_EQ(Read(doc), before);
    ASSERT_EQ(Play("start_random 4242 0\n" + HoseStroke()), "");
    EXPECT_EQ(Read(doc), live);
}

// On a wrap-around pattern a stamp that crosses an edge shows again across
// the opposite edge, with the same item.
TEST_F(ProgramImageHose, OnAWrapAroundPatternTheItemsCrossTheEdges) {
    SaveNozzle(folder + "/tiles.rif", "image hose 4 items (height 8, width 8)");
    doc->is_pattern = true;
    doc->pattern_type = 1;
    const std::vector<uint32_t> before = Read(doc);
    // Along the top edge: the items' upper rows lie above the picture.
    ASSERT_EQ(Play("load_nozzle \"tiles.rif\"\nstroke_type 3\nrank_1 11\n"
                   "stroke_start\npnt x 40.0 y 2.0 time 100 prs 1.0\npnt x 360.0 y 2.0 time 101 prs 1.0\n"
                   "stroke_end\n"),
              "");
    const std::vector<uint32_t> painted = Read(doc);
    const size_t w = size_t(doc->width), h = size_t(doc->height);
    int top = 0, bottom = 0, matched = 0;
    for (size_t x = 0; x < w; ++x) {
        // Row 0 holds item row 2, the bottom row item row 1 of the same item.
        const bool atTop = painted[x] != before[x];
        const bool atBottom = painted[(h - 1) * w + x] != before[(h - 1) * w + x];
        top += atTop;
        bottom += atBottom;
        matched += atTop && atBottom && painted[x] == painted[(h - 1) * w + x];
    }
    EXPECT_GT(top, 100);
    EXPECT_GT(bottom, 100) << "the copies below the bottom edge";
    EXPECT_GT(matched, 100) << "the copy shows the dab's own item";
}

// On a layer the selection bounds the stamps, read where the layer lies on
// the canvas: on a layer that keeps its transparency they are mixed by hand
// through the selection and the layer's transparency stays everywhere; on
// one that does not, the transparent-layer mix weighs them by it.
TEST_F(ProgramImageHose, OnALayerTheSelectionBoundsTheStamps) {
    SaveNozzle(folder + "/tiles.rif", "image hose 4 items (height 8, width 8)");
    ASSERT_EQ(shell->handle({"command", "MenuLayers|New_Layer"}), "");
    auto* l = dynamic_cast<Picture::layer*>(doc->selected_cruiser);
    ASSERT_NE(l, nullptr);
    // Every other column of the layer opaque ink, the others clear.
    std::vector<uint32_t> row(size_t(l->width));
    for (int x = 0; x < l->width; ++x) row[size_t(x)] = (x % 2) ? 0x00C02010u : 0xFF000000u;
    for (int y = 0; y < l->height; ++y) ASSERT_TRUE(tile_store::put_row(l->pixel_db.get(), y, 0, l->width, row.data()));
    const struct {
        const char* name;
        bool preserve;
        const char* selection;
        bool left; // the selection lies left of x = 220, else right of it
    } cases[] = {
        {"kept transparency, selection on the left", true, "rectangle_selection top 0 left 0 bottom 200 right 220\n",
         true},
        {"kept transparency, selection on the right", true,
         "rectangle_selection top 0 left 220 bottom 200 right 2000\n", false},
        {"transparent layer, selection on the left", false,
         "rectangle_selection top 0 left 0 bottom 200 right 220\n", true},
        {"transparent layer, selection on the right", false,
         "rectangle_selection top 0 left 220 bottom 200 right 2000\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint32_t> before = Read(l);
        ASSERT_EQ(Play(std::string("preserve_transparency ") + (c.preserve ? "checked" : "unchecked") + "\n" +
                       c.selection + "load_nozzle \"tiles.rif\"\nstroke_type 3\nrank_1 11\n" + HoseStroke()),
                  "");
        const std::vector<uint32_t> painted = Read(l);
        int left = 0, right = 0, clearedOrFilled = 0;
        for (size_t i = 0; i < painted.size(); ++i) {
            if (painted[i] == before[i]) continue;
            const int x = int(i % size_t(l->width)) + l->h;
            (x < 220 ? left : right) += 1;
            clearedOrFilled += (painted[i] >> 24) != (before[i] >> 24);
        }
        if (c.preserve) EXPECT_EQ(clearedOrFilled, 0) << "the layer's transparency stays";
        EXPECT_GT(c.left ? left : right, 100);
        EXPECT_EQ(c.left ? right : left, 0) << "nothing outside the selection";
        ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
        EXPECT_EQ(Read(l), before);
    }
    ASSERT_EQ(Play("preserve_transparency unchecked\n"), "");
}

// With a channel or the layer's mask current, a hose stroke mixes its
// items' luminance into that mask, at any size, and leaves the
// colour alone; undo gives the mask back.
TEST_F(ProgramImageHose, WithAChannelOrLayerMaskCurrentTheStampsGoIntoTheMask) {
    SaveNozzle(folder + "/tiles.rif", "image hose 4 items (height 8, width 8)");
    // The items' luminance: red, green, blue and grey.
    const int luminance[4] = {77, 150, 28, 128};
    const struct {
        const char* name;
        const char* make; // the lines or menu command that make the mask current
        bool layer;
        const char* size; // the brush size
    } cases[] = {
        {"a channel", "new_mask mask_type 2 index 1\nselect_mask mask_type 2 index 1\n", false, "4.0"},
        {"a channel, larger items", "new_mask mask_type 2 index 1\nselect_mask mask_type 2 index 1\n", false, "9.0"},
        {"a layer mask", "MenuLayers|Create_Layer_Mask", true, "4.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Picture::canvas* painting = NewHeadlessDocument(400, 200, "masked", 0x00FFFFFFu);
        ASSERT_NE(painting, nullptr);
        doc = painting;
        Picture::picture* target = painting;
        if (c.layer) {
            ASSERT_EQ(shell->handle({"command", "MenuLayers|New_Layer"}), "");
            target = dynamic_cast<Picture::layer*>(painting->selected_cruiser);
            ASSERT_NE(target, nullptr);
            ASSERT_EQ(shell->handle({"command", c.make}), "");
        } else {
            ASSERT_EQ(Play(c.make), "");
        }
        ASSERT_NE(painting->current_mask, nullptr);
        ASSERT_GE(painting->current_mask->type, c.layer ? mask_layer_mask : mask_channel);
        user_mask* mask = painting->current_mask->mask;
        // The values across the mask's own area: the canvas, or the layer
        // mask's.
        const Rect area = c.layer ? static_cast<layer_mask*>(mask)->GetFullRect()
                                  : Rect{0, 0, painting->height, painting->width};
        const int across = area.right - area.left, down = area.bottom - area.top;
        ASSERT_GT(across, 0);
        const auto values = [&] {
            std::vector<uint8_t> all(size_t(across) * size_t(down));
            for (int y = 0; y < down; ++y)
                EXPECT_TRUE(get_mask_span_packed(mask, short(y), 0, short(across), all.data() + size_t(y) * size_t(across)));
            return all;
        };
        const std::vector<uint8_t> maskBefore = values();
        const std::vector<uint32_t> colourBefore = Read(target);
        ASSERT_EQ(Play(std::string("load_nozzle \"tiles.rif\"\nstroke_type 3\nrank_1 11\nmax_size_slider ") + c.size +
                       "\n" + HoseStroke()),
                  "");
        EXPECT_EQ(Read(target), colourBefore) << "the colour stays";
        const std::vector<uint8_t> maskAfter = values();
        int changed = 0, asItems = 0;
        for (size_t i = 0; i < maskAfter.size(); ++i) {
            if (maskAfter[i] == maskBefore[i]) continue;
            ++changed;
            for (int L : luminance) asItems += std::abs(int(maskAfter[i]) - L) <= 1;
        }
        EXPECT_GT(changed, 200);
        EXPECT_GT(asItems, changed * 9 / 10) << "the mask takes the items' luminance";
        ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
        EXPECT_EQ(values(), maskBefore) << "undo gives the mask back";
    }
}

// A nozzle chosen from the shipped library stamps its items too: at a
// brush size that gives the items their own size (a quarter of their width
// and height) and a spacing of two radii, one beside the next.
TEST_F(ProgramImageHose, ALibraryNozzlePaintsItsItems) {
    const std::vector<uint32_t> before = Read(doc);
    ASSERT_EQ(Play("nozzle_change \"Nozzles\" \"Pebbles\"\nstroke_type 3\nrank_1 11\n"
                   "max_size_slider 16.0\nadvance_slider 2.0\n"), "");
    EXPECT_NEAR(active_brush().bdef.radius, 16.0f, 0.01f);
    ASSERT_TRUE(Brush::image_hose().loaded());
    EXPECT_EQ(Brush::image_hose().grid().columns, 4);
    EXPECT_EQ(Brush::image_hose().grid().rows, 2);
    ASSERT_EQ(Play(HoseStroke()), "");
    const std::vector<uint32_t> painted = Read(doc);
    int changed = 0;
    for (std::size_t i = 0; i < painted.size(); ++i) changed += painted[i] != before[i];
    EXPECT_GT(changed, 2000) << "items beside each other";
}

// The hose's dialogs and file dialogs answered: each layout runs its
// function (which sets the dialog's sources) and answers what it returns.
class HoseAnswers : public Content::ILibraryDialogs, public Zantiq::Orvella::Resources::IFileDialogPanel {
public:
    int runDialog(const std::wstring& layout) override {
        asked.push_back(layout);
        const auto found = dialogs.find(layout);
        return found == dialogs.end() ? 0 : found->second();
    }
    bool run(const Zantiq::Orvella::Resources::FileDialogRequest&,
             Zantiq::Orvella::Resources::FileDialogAnswer& answer) override {
        if (fileName.empty()) return false;
        answer.location = folder;
        answer.fileName = fileName;
        return true;
    }
    std::map<std::wstring, std::function<int()>> dialogs;
    std::vector<std::wstring> asked;
    std::wstring folder, fileName;
};

void SetCount(const char* name, unsigned value) {
    auto* source = dynamic_cast<Zantiq::Orvella::DataBinding::DataSource<unsigned int>*>(
        Zantiq::Orvella::DataBinding::DataSourceRegistry::instance()->find(name, false));
    ASSERT_NE(source, nullptr) << name;
    source->setValue(value, nullptr);
}
unsigned Count(const char* name) {
    auto* source = dynamic_cast<Zantiq::Orvella::DataBinding::DataSource<unsigned int>*>(
        Zantiq::Orvella::DataBinding::DataSourceRegistry::instance()->find(name, false));
    return source != nullptr ? source->getValue() : 0u;
}

class ProgramNozzleCommands : public ProgramImageHose {
protected:
    void SetUp() override {
        ProgramImageHose::SetUp();
        Zantiq::Orvella::Resources::FileDialogPanel::set(&answers);
        dialogSlot = std::make_unique<orvella_test::ScopedSlot<Registered<Content::ILibraryDialogs>>>(&answers);
        answers.folder = utf8_to_w(folder + "/");
    }
    void TearDown() override {
        dialogSlot.reset();
        Zantiq::Orvella::Resources::FileDialogPanel::set(nullptr);
        ProgramImageHose::TearDown();
    }
    std::string Run(const char* item) { return shell->handle({"command", item}); }
    // The note of the native document at `path`.
    static std::string NoteOf(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        const std::string all = bytes.str();
        std::istringstream stream(all, std::ios::binary);
        const FileIO::RiffReadResult read =
            FileIO::open_RIFF(stream, long(all.size()), TKvoStringUTF8(), FileIO::RiffReadOptions{});
        if (read.document == nullptr) return "(unreadable)";
        const std::string note = read.document->note.IsEmpty() ? "" : read.document->note.GetUTF8();
        FileIO::dispose_document(read.document);
        return note;
    }

    HoseAnswers answers;
    std::unique_ptr<orvella_test::ScopedSlot<Registered<Content::ILibraryDialogs>>> dialogSlot;
};

// A nozzle file whose note gives no grid: Load Nozzle shows its dialog
// (item size first the picture's), which comes back until the values fit;
// the grid they give is the hose's and the file's note from then on, and
// the load is recorded. Cancel loads nothing.
TEST_F(ProgramNozzleCommands, LoadNozzleAsksForTheGridOfANoteOfNoneAndKeepsItInTheFile) {
    const std::string path = folder + "/plain.rif";
    SaveNozzle(path, "");
    answers.fileName = L"plain.rif";
    struct Values {
        unsigned w, h, rank, n1, n2, n3;
    };
    // Refused in turn: a width that does not divide 16, no height, four
    // ranks, a count of 0 in a rank not in use, 3 x 2 items in 4 cells;
    // then taken.
    const std::vector<Values> typed = {
        {5, 8, 1, 1, 1, 1}, {8, 0, 1, 1, 1, 1}, {8, 8, 4, 1, 1, 1},
        {8, 8, 1, 2, 0, 1}, {8, 8, 2, 3, 2, 1}, {8, 8, 2, 2, 2, 1},
    };
    size_t shown = 0;
    unsigned firstWidth = 0, firstHeight = 0;
    answers.dialogs[L"Load Nozzle"] = [&] {
        if (shown == 0) {
            firstWidth = Count("structured_clone_item_width");
            firstHeight = Count("structured_clone_item_height");
        }
        if (shown == typed.size()) return 0;
        const Values& v = typed[shown++];
        SetCount("structured_clone_item_width", v.w);
        SetCount("structured_clone_item_height", v.h);
        SetCount("structured_clone_index_rank", v.rank);
        SetCount("structured_clone_rank_1_items", v.n1);
        SetCount("structured_clone_rank_2_items", v.n2);
        SetCount("structured_clone_rank_3_items", v.n3);
        return 1;
    };
    orvella_test::RecordingChannel channel;
    ASSERT_EQ(Run("MenuNozzlesPal|Load_Nozzle"), "");
    EXPECT_EQ(shown, typed.size()) << "the dialog came back until the values fit";
    EXPECT_EQ(firstWidth, 16u);
    EXPECT_EQ(firstHeight, 16u);
    ASSERT_TRUE(Brush::image_hose().loaded());
    const Brush::NozzleGrid& grid = Brush::image_hose().grid();
    EXPECT_EQ(grid.index_rank, 2);
    EXPECT_EQ(grid.rank_items[0], 2);
    EXPECT_EQ(grid.rank_items[1], 2);
    EXPECT_EQ(grid.item_width, 8);
    EXPECT_EQ(grid.columns, 2);
    EXPECT_EQ(NoteOf(path), "image hose 2 by 2 items (height 8, width 8)") << "the file keeps the grid";
    EXPECT_NE(channel.text().find("load_nozzle \"plain.rif\""), std::string::npos);

    // The file now loads without the dialog; a new note-less one cancelled
    // loads nothing and its file stays as it was.
    answers.asked.clear();
    ASSERT_EQ(Run("MenuNozzlesPal|Load_Nozzle"), "");
    EXPECT_TRUE(answers.asked.empty());
    EXPECT_TRUE(Brush::image_hose().loaded());
    SaveNozzle(folder + "/other.rif", "");
    answers.fileName = L"other.rif";
    answers.dialogs[L"Load Nozzle"] = [] { return 0; };
    ASSERT_EQ(Run("MenuNozzlesPal|Load_Nozzle"), "");
    EXPECT_FALSE(Brush::image_hose().loaded());
    EXPECT_EQ(Content::NozzleHose().current(), nullptr);
    EXPECT_EQ(NoteOf(folder + "/other.rif"), "");
}

// A recording that starts with a nozzle file loaded opens with its load,
// so that playing it paints with the same nozzle.
TEST_F(ProgramNozzleCommands, ARecordingStartsByLoadingTheNozzleFileInUse) {
    SaveNozzle(folder + "/tiles.rif", "image hose 4 items (height 8, width 8)");
    ASSERT_EQ(Play("load_nozzle \"tiles.rif\"\n"), "");
    {
        orvella_test::RecordingChannel channel;
        record_state_stuff();
        const std::string opening = channel.text();
        EXPECT_NE(opening.find("load_nozzle \"tiles.rif\""), std::string::npos) << opening;
        EXPECT_EQ(opening.find("nozzle_change"), std::string::npos) << opening;
    }
    // A library nozzle is recorded as the library's.
    ASSERT_EQ(Play("nozzle_change \"Nozzles\" \"Pebbles\"\n"), "");
    orvella_test::RecordingChannel channel;
    record_state_stuff();
    const std::string opening = channel.text();
    EXPECT_EQ(opening.find("load_nozzle"), std::string::npos) << opening;
    EXPECT_NE(opening.find("nozzle_change"), std::string::npos) << opening;
}

// The hose's grid check box reaches the option through its palette
// function, and records it.
TEST_F(ProgramNozzleCommands, TheGridCheckBoxSetsAndRecordsTheOption) {
    for (const bool on : {true, false}) {
        orvella_test::RecordingChannel channel;
        const CMDParams params{};
        Zantiq::Orvella::Commands::PaletteCall call{params, nullptr, 0, 0, on, TKvoStringUTF8()};
        const Zantiq::Orvella::Commands::PaletteAction* action =
            Zantiq::Orvella::Commands::PaletteActions::instance().find(556);
        ASSERT_NE(action, nullptr) << "the program attaches the check box's function";
        (*action)(call);
        EXPECT_EQ(Brush::image_hose().use_brush_grid(), on);
        EXPECT_NE(channel.text().find(on ? "use_brush_grid checked" : "use_brush_grid unchecked"), std::string::npos);
    }
}

// Make Nozzle From Group: with the group current, its image layers (the
// last member first) are centred in cells as large as the largest of them,
// in a grid of about equal sides, in a new document whose note counts the
// members; a group among them is refused and makes nothing.
TEST_F(ProgramNozzleCommands, MakeNozzleFromGroupLaysTheGroupsLayersOutInCells) {
    const struct {
        int members;
        int rows, columns;
    } cases[] = {{1, 1, 1}, {2, 2, 1}, {3, 2, 2}, {5, 2, 3}, {7, 2, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.members);
        Picture::canvas* painting = NewHeadlessDocument(120, 90, "painting", 0x00FFFFFFu);
        ASSERT_NE(painting, nullptr);
        // Member k is a rectangle of 4 + 2k by 3 + k pixels of colour k + 1.
        std::vector<Picture::layer*> made;
        for (int k = 0; k < c.members; ++k) {
            ASSERT_EQ(Run("MenuLayers|New_Layer"), "");
            auto* l = dynamic_cast<Picture::layer*>(painting->selected_cruiser);
            ASSERT_NE(l, nullptr);
            Rect r{int16_t(10 + k), int16_t(5 + 3 * k), int16_t(10 + k + 3 + k), int16_t(5 + 3 * k + 4 + 2 * k)};
            ASSERT_TRUE(fill_picture_rect(l, &r, uint32_t(k + 1), true, false));
            made.push_back(l);
        }
        for (Picture::layer* l : made) l->selected = true;
        ASSERT_EQ(Run("MenuLayers|Group"), "");
        ASSERT_NE(dynamic_cast<Picture::cruiser_group*>(painting->selected_cruiser), nullptr);
        const int w = 4 + 2 * (c.members - 1), h = 3 + (c.members - 1);
        ASSERT_EQ(Run("MenuNozzlesPal|MakeNozzleFromGroup"), "");
        Picture::canvas* nozzle = Picture::canvas::GetCanvasMainBuffer();
        ASSERT_NE(nozzle, painting) << "a new document";
        EXPECT_EQ(nozzle->width, c.columns * w);
        EXPECT_EQ(nozzle->height, c.rows * h);
        EXPECT_EQ(std::string(nozzle->note.GetUTF8()), "image hose " + std::to_string(c.members) + " items (height " +
                                                           std::to_string(h) + ", width " + std::to_string(w) + ")");
        // The members' order in the group, last first, gives the cells.
        std::vector<int> order;
        Picture::cruiser_group* group = static_cast<Picture::cruiser_group*>(painting->selected_cruiser);
        for (Utility::queue* q = group->children.prev; q != &group->children; q = q->prev)
            order.push_back(int(std::find(made.begin(), made.end(), Picture::cruiser::FromLink(q)) - made.begin()));
        ASSERT_EQ(int(order.size()), c.members);
        const std::vector<uint32_t> pixels = Read(nozzle);
        for (int cell = 0; cell < c.rows * c.columns; ++cell) {
            const int top = (cell / c.columns) * h, left = (cell % c.columns) * w;
            const uint32_t middle = pixels[size_t(top + h / 2) * size_t(nozzle->width) + size_t(left + w / 2)];
            const uint32_t corner = pixels[size_t(top) * size_t(nozzle->width) + size_t(left)];
            if (cell < c.members) {
                const int k = order[size_t(cell)];
                EXPECT_EQ(middle, uint32_t(k + 1)) << "cell " << cell << " holds member " << k << ", centred";
                if (k != c.members - 1) EXPECT_EQ(corner >> 24, 0xFFu) << "clear around a smaller member";
            } else {
                EXPECT_EQ(middle >> 24, 0xFFu) << "cell " << cell << " stays clear";
            }
        }
        EXPECT_TRUE(nozzle->changes);
    }

    // A group inside the group: refused with its alert, nothing made.
    Picture::canvas* painting = NewHeadlessDocument(120, 90, "nested", 0x00FFFFFFu);
    ASSERT_NE(painting, nullptr);
    ASSERT_EQ(Run("MenuLayers|New_Layer"), "");
    ASSERT_EQ(Run("MenuLayers|Group"), "");
    ASSERT_EQ(Run("MenuLayers|New_Layer"), "");
    for (Utility::queue* q = painting->children.next; q != &painting->children; q = q->next)
        Picture::cruiser::FromLink(q)->selected = true;
    ASSERT_EQ(Run("MenuLayers|Group"), "");
    alerts.texts.clear();
    ASSERT_EQ(Run("MenuNozzlesPal|MakeNozzleFromGroup"), "");
    EXPECT_EQ(Picture::canvas::GetCanvasMainBuffer(), painting);
    EXPECT_TRUE(AlertShown("holds another group"));
}

} // namespace program_image_hose_test
