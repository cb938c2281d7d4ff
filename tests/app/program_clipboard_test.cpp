// The clipboard in the started program: script lines and Edit menu commands
// copy a selection into the private clip, paste it as a new layer with the
// same pixels (one undo step), cut and clear leave the paper, Paste In New
// Image makes a document of the clip; and the private clip keeps its layer
// while another application pastes it, but gives way once another
// application changes the clipboard, which is then read only once.
#include "canvasedit/clipboard_commands.h"
#include "canvasedit/clipboard_holder.h"
#include "canvasedit/pasteboard_platform.h"
#include "picture/canvas.h"
#include "picture/picture.h"
#include "picture/undo.h"
#include "picture/tile_store.h"
#include "program_fixture.h"
#include "support/session_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace program_clipboard_test {

namespace Edit = Zantiq::Orvella::CanvasEdit;
using Edit::PasteboardFlavour;

// A system clipboard that another application changes when the test says so.
struct FakeBoard : Edit::IPasteboardPlatform {
    bool changed_by_others() override {
        const bool was = changed;
        changed = false;
        return was;
    }
    bool offer(const std::vector<PasteboardFlavour>& f, Renderer r) override {
        flavours = f;
        render = std::move(r);
        return !f.empty();
    }
    bool read(PasteboardFlavour, std::vector<uint8_t>&) override {
        ++reads;
        return false;
    }
    bool changed = false;
    int reads = 0;
    std::vector<PasteboardFlavour> flavours;
    Renderer render;
};

std::vector<Picture::cruiser*> Layers(Picture::canvas* c) {
    std::vector<Picture::cruiser*> out;
    for (Utility::queue* q = c->children.next; q != &c->children; q = q->next)
        out.push_back(Picture::cruiser::FromLink(q));
    return out;
}

// Colours of a picture's rectangle (picture coordinates), mask bytes dropped.
std::vector<unsigned int> Colours(Picture::picture* p, int top, int left, int h, int w) {
    std::vector<unsigned int> out(static_cast<size_t>(h) * static_cast<size_t>(w));
    for (int y = 0; y < h; ++y)
        EXPECT_TRUE(tile_store::get_row_extended(p->pixel_db.get(), top + y, left, w, out.data() + size_t(y) * size_t(w)));
    for (unsigned int& v : out) v &= 0x00FFFFFFu;
    return out;
}

class ProgramClipboard : public app_test::ShellProgramTest {
protected:
    void SetUp() override {
        ShellProgramTest::SetUp();
        Edit::PasteboardPlatform::set(&board);
        ASSERT_TRUE(shell->launch({}));
        doc = Picture::canvas::GetCanvasMainBuffer();
        ASSERT_NE(doc, nullptr);
        // A gradient, so that a misplaced copy shows.
        std::vector<unsigned int> row(static_cast<size_t>(doc->width));
        for (int y = 0; y < doc->height; ++y) {
            for (int x = 0; x < doc->width; ++x) row[size_t(x)] = unsigned((x * 3) & 0xFF) << 16 | unsigned(y & 0xFF) << 8 | 0x40u;
            ASSERT_TRUE(tile_store::put_row(doc->pixel_db.get(), y, 0, doc->width, row.data()));
        }
    }
    void TearDown() override {
        Edit::get_scrap_holder().clear();
        Edit::PasteboardPlatform::set(nullptr);
        ShellProgramTest::TearDown();
    }
    std::string Play(const std::string& lines) {
        return shell->handle({"play", scratch.write("clip.txt", "is_orvella_3\nscript_version_number version 15\n" + lines)});
    }
    FakeBoard board;
    Picture::canvas* doc = nullptr;
};

TEST_F(ProgramClipboard, CopiedSelectionPastesAsLayerWithSamePixelsAndUndoes) {
    const auto before = Layers(doc).size();
    EXPECT_FALSE(Edit::paste_enabled().getValue());
    ASSERT_EQ(Play("rectangle_selection top 10 left 20 bottom 30 right 50\ncopy\n"), "");
    ASSERT_TRUE(Edit::clipboard_has_clip());
    EXPECT_TRUE(Edit::paste_enabled().getValue()) << "Paste follows the new clip";
    EXPECT_EQ(board.flavours, (std::vector<PasteboardFlavour>{PasteboardFlavour::png, PasteboardFlavour::tiff}));

    ASSERT_EQ(Play("paste left 100 top 60\n"), "");
    auto layers = Layers(doc);
    ASSERT_EQ(layers.size(), before + 1);
    auto* pasted = dynamic_cast<Picture::layer*>(doc->selected_cruiser);
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(pasted->bounds.left, 100);
    EXPECT_EQ(pasted->bounds.top, 60);
    EXPECT_EQ(pasted->bounds.right - pasted->bounds.left, 30);
    EXPECT_EQ(pasted->bounds.bottom - pasted->bounds.top, 20);
    EXPECT_EQ(Colours(pasted, 60 - pasted->v, 100 - pasted->h, 20, 30), Colours(doc, 10, 20, 20, 30));

    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Layers(doc).size(), before) << "one undo step takes the pasted layer out";

    // The menu's Paste centres the clip on the view and can be done again.
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Paste"}), "");
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Paste"}), "");
    EXPECT_EQ(Layers(doc).size(), before + 2);
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

// Undo of a paste gives back the current layer and the selected layers as
// they were (Group and the other layer commands act on them), redo the
// pasted layer alone selected and current.
TEST_F(ProgramClipboard, UndoOfPasteGivesBackTheLayerSelection) {
    ASSERT_EQ(Play("rectangle_selection top 10 left 20 bottom 30 right 50\ncopy\n"), "");
    for (int i = 0; i < 3; ++i) ASSERT_EQ(shell->handle({"command", "MenuLayers|New_Layer"}), "");
    const auto layers = Layers(doc);
    ASSERT_GE(layers.size(), 3u);
    // Two of three layers selected, the lower one current.
    for (Picture::cruiser* item : layers) item->selected = false;
    layers[0]->selected = layers[2]->selected = true;
    doc->set_selected_cruiser(layers[0]);
    const auto flags = [&] {
        std::string out;
        for (Picture::cruiser* item : Layers(doc)) out += item->selected ? '1' : '0';
        return out;
    };
    const std::string before = flags();

    for (const char* paste : {"MenuEdit|Paste", "MenuEdit|Paste_In_Place"}) {
        SCOPED_TRACE(paste);
        ASSERT_EQ(shell->handle({"command", paste}), "");
        Picture::cruiser* pasted = doc->selected_cruiser;
        ASSERT_EQ(Layers(doc).size(), layers.size() + 1);
        ASSERT_NE(pasted, layers[0]);
        ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
        EXPECT_EQ(Layers(doc), layers);
        EXPECT_EQ(doc->selected_cruiser, layers[0]) << "the current layer comes back";
        EXPECT_EQ(flags(), before) << "the selected layers come back";
        ASSERT_EQ(shell->handle({"command", "MenuEdit|Redo"}), "");
        EXPECT_EQ(doc->selected_cruiser, pasted);
        int selected = 0;
        for (Picture::cruiser* item : Layers(doc)) selected += item->selected ? 1 : 0;
        EXPECT_TRUE(pasted->selected);
        EXPECT_EQ(selected, 1) << "the pasted layer alone is selected again";
        ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
        EXPECT_EQ(doc->selected_cruiser, layers[0]);
        EXPECT_EQ(flags(), before);
    }
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

// The undo step itself sets the Cut and Copy switches again, with no menu
// refresh after it: a pasted layer current enables them, its undo (no
// selection, no layer) disables them, redo enables them again.
TEST_F(ProgramClipboard, CutAndCopySwitchesFollowUndoAndRedo) {
    ASSERT_EQ(Play("rectangle_selection top 10 left 20 bottom 30 right 50\ncopy\n"), "");
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Paste"}), "");
    ASSERT_NE(doc->selected_cruiser, nullptr);
    EXPECT_TRUE(Edit::copy_enabled().getValue());
    Picture::undo(false);
    ASSERT_EQ(doc->selected_cruiser, nullptr);
    EXPECT_FALSE(Edit::copy_enabled().getValue()) << "undo leaves nothing to copy";
    EXPECT_FALSE(Edit::cut_enabled().getValue());
    Picture::redo();
    EXPECT_TRUE(Edit::copy_enabled().getValue()) << "redo makes the pasted layer current again";
    EXPECT_TRUE(Edit::paste_enabled().getValue());
}

TEST_F(ProgramClipboard, CutAndClearLeaveThePaperAndUndoPutsPixelsBack) {
    const auto original = Colours(doc, 0, 0, 40, 40);
    ASSERT_EQ(Play("rectangle_selection top 5 left 5 bottom 15 right 15\ncut\n"), "");
    ASSERT_TRUE(Edit::clipboard_has_clip());
    const unsigned int paper = doc->paper_color & 0x00FFFFFFu;
    EXPECT_EQ(Colours(doc, 5, 5, 10, 10), std::vector<unsigned int>(100, paper));
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Colours(doc, 0, 0, 40, 40), original);

    ASSERT_EQ(Play("rectangle_selection top 20 left 20 bottom 30 right 30\nclear\n"), "");
    EXPECT_EQ(Colours(doc, 20, 20, 10, 10), std::vector<unsigned int>(100, paper));
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Colours(doc, 0, 0, 40, 40), original);
}

TEST_F(ProgramClipboard, PasteIntoNewPictureMakesDocumentOfTheClip) {
    ASSERT_EQ(Play("rectangle_selection top 10 left 20 bottom 30 right 50\ncopy\n"), "");
    const auto expected = Colours(doc, 10, 20, 20, 30);
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Paste_In_New_Image"}), "");
    Picture::canvas* made = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(made, doc);
    EXPECT_EQ(made->width, 30);
    EXPECT_EQ(made->height, 20);
    EXPECT_EQ(Colours(made, 0, 0, 20, 30), expected);
    EXPECT_TRUE(made->changes);
}

TEST_F(ProgramClipboard, PasteLinesAreRangeCheckedAndWrittenBack) {
    // Without a clip a paste line is skipped and changes nothing (the
    // first script played also makes the script tables).
    const auto before = Layers(doc).size();
    ASSERT_EQ(Play("paste left 3 top 4\n"), "");
    EXPECT_EQ(Layers(doc).size(), before);
    bool ok = false;
    const auto bytes = orvella_test::session_from_text("paste left -32500 top 10\n", &ok);
    ASSERT_TRUE(ok);
    EXPECT_NE(orvella_test::session_to_text(bytes).find("paste left -32000 top 10"), std::string::npos);
    // A place whose first word is not "left" is refused, not taken for a
    // paste at the centre.
    for (const char* line : {"paste left 5\n", "paste left 5 top\n", "paste left 5 top 6 more\n", "copy now\n",
                             "copy_merged 1\n", "clear x\n", "paste top 4 left 3\n", "paste lft 3 top 4\n",
                             "paste 3 4\n"}) {
        orvella_test::session_from_text(line, &ok);
        EXPECT_FALSE(ok) << line;
    }
    for (const char* line : {"cut\n", "copy\n", "copy_merged\n", "clear\n", "paste\n", "paste_into_new_picture\n"}) {
        const auto round = orvella_test::session_from_text(line, &ok);
        EXPECT_TRUE(ok) << line;
        EXPECT_NE(orvella_test::session_to_text(round).find(line), std::string::npos) << line;
    }
}

TEST_F(ProgramClipboard, OwnClipSurvivesAnotherApplicationPastingAndIsNotRebuiltOnRefresh) {
    ASSERT_EQ(Play("rectangle_selection top 10 left 20 bottom 30 right 50\ncopy\n"), "");
    Picture::cruiser* clip = Edit::get_scrap_holder().clip;
    ASSERT_NE(clip, nullptr);
    // Another application pastes: the offer is rendered as a PNG.
    ASSERT_TRUE(board.render);
    const std::vector<uint8_t> png = board.render(PasteboardFlavour::png);
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png[1], 'P');
    for (int i = 0; i < 3; ++i) Edit::update_private_scrap();
    EXPECT_EQ(Edit::get_scrap_holder().clip, clip) << "the program keeps its own layered clip";
    EXPECT_EQ(board.reads, 0) << "nothing read while the private clip is current";

    // Another application copies something we cannot read: the clip goes,
    // the clipboard is read once, and not again until it changes again.
    board.changed = true;
    Edit::update_private_scrap();
    EXPECT_FALSE(Edit::clipboard_has_clip());
    const int reads = board.reads;
    EXPECT_GT(reads, 0);
    for (int i = 0; i < 3; ++i) Edit::update_private_scrap();
    EXPECT_EQ(board.reads, reads) << "an unchanged clipboard is not read on every refresh";
    EXPECT_FALSE(Edit::paste_enabled().getValue());
}

} // namespace program_clipboard_test
