// File Place in the started program: without a window the chosen image
// becomes a reference layer at the top of the document at once, centred, at
// its own size or at 90 % of the tighter fit, in one undo step and recorded
// as a "place" line; with one, the File Place dialog opens and the image's
// outline follows the pointer, is sized by a drag or by the scales typed in,
// and a click or OK places it there (Cancel places nothing). A played place
// line reads only files in the folders the user allowed, and one whose file
// is not there fails and records nothing.
#include "app/file_commands.h"
#include "app/place_dialog.h"
#include "app/shell.h"
#include "fileio/riff_document.h"
#include "formats/foreign_files.h"
#include "layers/duplicate_layers.h"
#include "masks/channel_list.h"
#include "layerops/place_reference.h"
#include "layerops/reference_layers.h"
#include "picture/canvas.h"
#include "picture/picture_create.h"
#include "picture/tile_store.h"
#include "picture/undo.h"
#include "document/doc_event.h"
#include "document/edit_area.h"
#include "document/overlay.h"
#include "document/pointer_entry.h"
#include "program_fixture.h"
#include "semi_modal_answers.h"
#include "script/replay_paths.h"
#include "support/session_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;
namespace FileIO = Zantiq::Orvella::FileIO;

namespace Layers = Zantiq::Orvella::Layers;

namespace program_place_reference_test {

namespace Ops = Zantiq::Orvella::LayerOps;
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
    // colour x + 256 y, given what `dress` adds, written as `folder`/`name`;
    // its path.
    std::string ImageFile(const std::string& folder, const std::string& name, short width,
                          short height, const std::function<void(Picture::canvas*)>& dress = {}) {
        Picture::canvas* image =
            Picture::make_picture(height, width, TKvoStringUTF8(name.c_str()), 0x00FFFFFFu, false, false);
        EXPECT_NE(image, nullptr);
        if (image == nullptr) return {};
        std::vector<unsigned int> row(static_cast<size_t>(width));
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x)
                row[size_t(x)] = unsigned((x & 0xFF) + 256 * (y & 0xFF));
            EXPECT_TRUE(tile_store::put_row(image->pixel_db.get(), y, 0, width, row.data()));
        }
        if (dress) dress(image);
        std::stringstream out(std::ios::in | std::ios::out | std::ios::binary);
        std::string error;
        EXPECT_TRUE(FileIO::write_RIFF(out, image, {}, error)) << error;
        FileIO::dispose_document(image);
        const std::string path = folder + "/" + name;
        std::ofstream(path, std::ios::binary) << out.str();
        return path;
    }
    Picture::layer* Top() {
        return emptyqueue(&doc->children)
                   ? nullptr
                   : dynamic_cast<Picture::layer*>(Picture::cruiser::FromLink(doc->children.prev));
    }
    static uint32_t At(Picture::picture* p, int x, int y) {
        unsigned int v = 0;
        EXPECT_TRUE(tile_store::get_row_extended(p->pixel_db.get(), y - p->v, x - p->h, 1, &v));
        return v;
    }
    int Steps() { return countqueue(&doc->undo_queue); }
    static std::string PlaceLine(const std::string& path, int retain = 0) {
        return "place \"" + pathname_to_script_encoded_path(path) + "\" retain_mask " +
               std::to_string(retain) + " pyramid 0 source_x 0 source_y 0 forwards_xx 1 forwards_xy 0\n"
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
    Picture::layer* ref = Top();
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
    Picture::layer* ref = Top();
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
    Picture::layer* ref = Top();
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
        // The refused line stops the script: the good line after it is not played.
        EXPECT_NE(Play(PlaceLine(c.path) + PlaceLine(good)).find("could not play"), std::string::npos) << c.name;
        EXPECT_EQ(Top(), nullptr) << c.name;
        EXPECT_EQ(Steps(), steps) << c.name;
        EXPECT_GT(alerts.texts.size() + panels.told.size(), told)
            << c.name << ": the person is told";
    }
}

// What a placement keeps of the image's transparency: with retain, the
// image's first channel (selected parts show), else a lone layer's own over a
// hidden picture, else a picture file's alpha; without retain, or with
// nothing to keep, the placed image is opaque over its whole rectangle.
TEST_F(ProgramPlaceReference, RetainKeepsTheFirstChannelALoneLayerOrTheFilesAlpha) {
    // A channel selecting the left half.
    auto channel = [](Picture::canvas* image) {
        user_mask* m = new_user_mask(image, image, TKvoStringUTF8("Left"));
        ASSERT_NE(m, nullptr);
        std::vector<uint8_t> row(size_t(image->width));
        for (int x = 0; x < image->width; ++x) row[size_t(x)] = x < image->width / 2 ? 255 : 0;
        for (int y = 0; y < image->height; ++y)
            ASSERT_EQ(m->database->pb_put_mask_packed(short(y), 0, short(image->width), row.data()),
                      RIP::PixelStatus::done);
    };
    // One layer over the hidden picture, opaque over its right half only.
    auto lone = [](Picture::canvas* image) {
        Picture::layer* l = Layers::create_layer_from_canvas(image);
        ASSERT_NE(l, nullptr);
        std::vector<unsigned int> row(size_t(image->width));
        for (int y = 0; y < image->height; ++y) {
            for (int x = 0; x < image->width; ++x)
                row[size_t(x)] = x < image->width / 2 ? 0xFF000000u : 0x00123456u;
            ASSERT_TRUE(tile_store::put_row(l->pixel_db.get(), y - l->v, -l->h, image->width, row.data()));
        }
        append_cruiser(&image->children, l);
        image->flags |= Picture::kCruiserHidden;
    };
    // A picture file, its left half clear and its right half opaque red.
    const std::string png = allowed + "/half.png";
    {
        Zantiq::Orvella::Formats::PictureDescription d;
        d.width = 12, d.height = 6, d.hasAlpha = true;
        for (uint32_t y = 0; y < d.height; ++y)
            for (uint32_t x = 0; x < d.width; ++x)
                d.rgba.insert(d.rgba.end(), {255, 0, 0, uint8_t(x < 6 ? 0 : 255)});
        ASSERT_TRUE(Zantiq::Orvella::Formats::WritePictureFile(
                        d, png, Zantiq::Orvella::Formats::FileType::PNG)
                        .ok);
    }
    const std::string withChannel = ImageFile(allowed, "channel.rif", 12, 6, channel);
    const std::string plain = ImageFile(allowed, "plain.rif", 12, 6);
    const std::string withLayer = ImageFile(allowed, "lone.rif", 12, 6, lone);
    const struct {
        const char* name;
        std::string path;
        int retain;
        uint32_t left, right; // mask bytes at the left and right edge
    } cases[] = {
        {"a channel, retained", withChannel, 1, 0, 255},
        {"a channel, not retained", withChannel, 0, 0, 0},
        {"no channel, retained", plain, 1, 0, 0},
        {"a lone layer over a hidden picture, retained", withLayer, 1, 255, 0},
        {"a picture file's alpha, retained", png, 1, 255, 0},
        {"a picture file's alpha, not retained", png, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Play(PlaceLine(c.path, c.retain)), "");
        Picture::layer* ref = Top();
        ASSERT_NE(ref, nullptr);
        ASSERT_TRUE(Ops::is_reference_with_source(ref));
        EXPECT_EQ(ref->reference_option, c.retain != 0);
        EXPECT_EQ(At(ref, 5, 7 + 2) >> 24, c.left);
        EXPECT_EQ(At(ref, 5 + 11, 7 + 2) >> 24, c.right);
        ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    }
    // Not retained, the file shows as it opens: its clear half over white.
    ASSERT_EQ(Play(PlaceLine(png, 0)), "");
    EXPECT_EQ(At(Top(), 5, 7), 0x00FFFFFFu);
    EXPECT_EQ(At(Top(), 5 + 11, 7), 0x00FF0000u);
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

// File Place with a window: the dialog shows the outline of the chosen
// image on the document until it is placed or cancelled.
class ProgramPlaceDialog : public ProgramPlaceReference {
protected:
    void SetUp() override {
        ProgramPlaceReference::SetUp();
        before = Zantiq::Orvella::Effects::SemiModalHost::set(&host);
        area = new Zantiq::Orvella::Document::EditArea(Zantiq::Orvella::Platform::Rect{0, 0, 600, 600},
                                                       *doc, nullptr);
        Zantiq::Orvella::Document::EditArea::SetCurrent(area);
    }
    void TearDown() override {
        if (auto* open = Zantiq::Orvella::Effects::SemiModalDialog::current()) open->onCancel();
        Zantiq::Orvella::Document::EditArea::SetCurrent(nullptr);
        delete area;
        Zantiq::Orvella::Effects::SemiModalHost::set(before);
        ProgramPlaceReference::TearDown();
    }
    // File > Place of an image of that size: the open dialog.
    Zantiq::Orvella::App::PlaceReferenceImageDialog* Open(short width, short height) {
        panels.paths = {ImageFile(allowed, "outlined.rif", width, height)};
        EXPECT_EQ(shell->handle({"command", "MenuFile|Place"}), "");
        return dynamic_cast<Zantiq::Orvella::App::PlaceReferenceImageDialog*>(
            Zantiq::Orvella::Effects::SemiModalDialog::current());
    }
    // A pointer event at a document point, with its window point.
    Zantiq::Orvella::Document::DocEvent At(int x, int y) {
        Zantiq::Orvella::Document::DocEvent e(area);
        Point in{int16_t(y), int16_t(x)}, out{};
        area->picture_point_to_window_point(&in, &out);
        e.picturePoint = {x, y};
        e.windowPoint = {out.h, out.v};
        return e;
    }
    static Zantiq::Orvella::Document::ISemiModalPointer& Pointer() {
        return Zantiq::Orvella::Document::SemiModalPointer::get();
    }

    app_test::SemiModalAnswers host;
    Zantiq::Orvella::Effects::ISemiModalHost* before = nullptr;
    Zantiq::Orvella::Document::EditArea* area = nullptr;
};

// Keeps the lines an overlay draws.
struct PlaceOverlayLines final : Zantiq::Orvella::Document::IOverlayContext {
    void SetPen(uint32_t, int) override {}
    void SetBrush(uint32_t) override {}
    void DrawLine(int x1, int y1, int x2, int y2) override { lines.push_back({x1, y1, x2, y2}); }
    void FillRect(const Rect&) override {}
    void DrawPoly(const int*, int, bool) override {}
    void DrawText(const std::wstring&, int, int) override {}
    std::vector<std::vector<int>> lines;
};

TEST_F(ProgramPlaceDialog, TheOutlineFollowsThePointerAndAClickPlacesItThere) {
    const int steps = Steps();
    orvella_test::RecordingChannel channel;
    auto* dialog = Open(40, 20);
    ASSERT_NE(dialog, nullptr) << "File > Place opens its dialog";
    ASSERT_EQ(host.asked.size(), 1u);
    EXPECT_EQ(host.asked.front(), L"File Place");
    EXPECT_EQ(Top(), nullptr) << "nothing is placed while the dialog is open";
    EXPECT_EQ(dialog->horizontal.getValue(), 0x10000);
    EXPECT_EQ(dialog->vertical.getValue(), 0x10000);
    // Centred at first, its four sides drawn over the document.
    Rect r = dialog->outline().documentRect();
    EXPECT_EQ(r.left, doc->width / 2 - 20);
    EXPECT_EQ(r.top, doc->height / 2 - 10);
    PlaceOverlayLines drawn;
    EXPECT_FALSE(Pointer().overlayDraw(drawn, *area));
    Point corner{r.top, r.left}, window{};
    area->picture_point_to_window_point(&corner, &window);
    ASSERT_GE(drawn.lines.size(), 4u);
    EXPECT_EQ(drawn.lines.back()[2], window.h) << "the left side ends at the top left corner";
    EXPECT_EQ(drawn.lines.back()[3], window.v);

    EXPECT_TRUE(Pointer().mouseMove(At(60, 50)));
    r = dialog->outline().documentRect();
    EXPECT_EQ(r.left, 40);
    EXPECT_EQ(r.top, 40);
    // A press and a release 10 pixels away is a click: placed where it stands.
    EXPECT_TRUE(Pointer().mouseDown(At(60, 50)));
    EXPECT_TRUE(Pointer().mouseMove(At(66, 58)));
    EXPECT_TRUE(Pointer().mouseUp(At(66, 58)));
    EXPECT_EQ(Zantiq::Orvella::Effects::SemiModalDialog::current(), nullptr) << "the click closes the dialog";
    Picture::layer* ref = Top();
    ASSERT_NE(ref, nullptr);
    EXPECT_TRUE(Ops::is_reference_with_source(ref));
    EXPECT_EQ(ref->bounds.left, 40);
    EXPECT_EQ(ref->bounds.top, 40);
    EXPECT_EQ(ref->bounds.right - ref->bounds.left, 40);
    EXPECT_EQ(ProgramPlaceReference::At(ref, 43, 42) & 0x00FFFFFFu, 3u + 512u);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_NE(channel.text().find("dest_x 40.00000 dest_y 40.00000"), std::string::npos) << channel.text();
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Top(), nullptr);
}

// A drag from the press sizes the outline about its centre: (2 d + 1)
// pixels along each axis, the longer drag setting both while the
// proportions are kept; the fields show the scales and OK places it so.
TEST_F(ProgramPlaceDialog, ADragSizesTheOutlineAndOkPlacesIt) {
    const struct {
        const char* name;
        bool keep;
        int dx, dy;
        int width, height; // placed, in document pixels
    } cases[] = {
        {"kept proportions, wider drag", true, 30, 5, 61, 30},
        {"kept proportions, taller drag", true, 4, 20, 82, 41},
        {"free proportions", false, 30, 20, 61, 41},
    };
    for (const auto& c : cases) {
        while (Top() != nullptr) ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "") << c.name;
        auto* dialog = Open(40, 20);
        ASSERT_NE(dialog, nullptr) << c.name;
        dialog->aspectRatio.setValue(c.keep, nullptr);
        EXPECT_TRUE(Pointer().mouseMove(At(100, 100)));
        EXPECT_TRUE(Pointer().mouseDown(At(100, 100)));
        EXPECT_TRUE(Pointer().mouseMove(At(100 + c.dx, 100 + c.dy)));
        EXPECT_TRUE(Pointer().mouseUp(At(100 + c.dx, 100 + c.dy)));
        ASSERT_EQ(Zantiq::Orvella::Effects::SemiModalDialog::current(), dialog) << c.name << ": a drag does not place";
        EXPECT_EQ(Top(), nullptr) << c.name;
        EXPECT_NEAR(dialog->horizontal.getValue(), c.width / 40.0 * 65536, 2) << c.name;
        EXPECT_NEAR(dialog->vertical.getValue(), c.height / 20.0 * 65536, 2000) << c.name;
        app_test::PressAnswer(host.last->ok);
        Picture::layer* ref = Top();
        ASSERT_NE(ref, nullptr) << c.name;
        EXPECT_EQ(ref->bounds.right - ref->bounds.left, c.width) << c.name;
        EXPECT_NEAR(ref->bounds.bottom - ref->bounds.top, c.height, 1) << c.name;
        EXPECT_NEAR((ref->bounds.left + ref->bounds.right) / 2.0, 100, 1) << c.name << ": about the centre";
    }
}

// Typed scales size the outline, the vertical one following while the
// proportions are kept; a picture larger than the document opens at 90 %
// of the fit; Cancel places nothing and records nothing.
TEST_F(ProgramPlaceDialog, TypedScalesSizeTheOutlineAndCancelPlacesNothing) {
    auto* dialog = Open(short(doc->width * 2), 20);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->horizontal.getValue(), int(std::trunc(0.45 * 65536 + 0.5)));
    EXPECT_EQ(dialog->vertical.getValue(), dialog->horizontal.getValue());
    dialog->aspectRatio.setValue(true, nullptr);
    dialog->horizontal.setValue(0x8000, nullptr);
    EXPECT_EQ(dialog->vertical.getValue(), 0x8000) << "kept proportions";
    EXPECT_DOUBLE_EQ(dialog->outline().width(), doc->width);
    EXPECT_DOUBLE_EQ(dialog->outline().height(), 10);
    dialog->aspectRatio.setValue(false, nullptr);
    dialog->vertical.setValue(0x20000, nullptr);
    EXPECT_EQ(dialog->horizontal.getValue(), 0x8000) << "free proportions";
    EXPECT_DOUBLE_EQ(dialog->outline().height(), 40);

    const int steps = Steps();
    orvella_test::RecordingChannel channel;
    app_test::PressAnswer(host.last->cancel);
    EXPECT_EQ(Zantiq::Orvella::Effects::SemiModalDialog::current(), nullptr);
    EXPECT_EQ(Top(), nullptr);
    EXPECT_EQ(Steps(), steps);
    EXPECT_EQ(channel.text().find("place"), std::string::npos) << channel.text();
    // The proportions box is kept for the next time.
    dialog = Open(40, 20);
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->aspectRatio.getValue());
    dialog->aspectRatio.setValue(true, nullptr);
}

} // namespace program_place_reference_test
