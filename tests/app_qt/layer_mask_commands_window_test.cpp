// The layer-mask commands of the Layers menu in the started program: add a
// mask, switch it off and on, apply it, delete it (also as Delete Channel on
// its channel entry), make one from the layer's transparency, each taken back
// with Edit > Undo where it has an entry; recorded as script lines, played
// back from text and run by the request socket's "command"; the enable flag
// kept by the document file. The screen equals the document after each step.
#include "window_fixture.h"

#include "app/file_commands.h"
#include "app/headless_documents.h"
#include "masks/channel_list.h"
#include "masks/layer_mask.h"
#include "picture/document_windows_neighbour.h"
#include "picture/tile_store.h"
#include "script/recording.h"
#include "script/script_commands.h"
#include "support/test_support.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;
namespace Layers = Zantiq::Orvella::Layers;

namespace layer_mask_commands_window_test {

using window_test::WindowTest;
using Zantiq::Orvella::App::FilePanels;
using Zantiq::Orvella::App::HistoryLength;
using Zantiq::Orvella::App::IFilePanels;

class MaskCommandFiles : public IFilePanels, public Zantiq::Orvella::Script::IScriptCommandHost {
public:
    std::string chooseFileToOpen(const std::string&) override { return path; }
    std::string chooseFileToSave(const std::string&) override { return path; }
    std::string AskSaveFile(short, const std::string&) override { return path; }
    void tell(const std::string& message) override { told.push_back(message); }
    std::string path;
    std::vector<std::string> told;
};

class LayerMaskMenus : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        MakeTwoLayers();
        sky = document->selected_cruiser;
        ASSERT_NE(sky, nullptr);
        ASSERT_STREQ(sky->name.GetUTF8(), "Sky");
    }
    // The window and the layers panel show the document.
    std::string Shown() {
        Registered<Picture::IDocumentWindows>::get().invalidate(document->GetEditArea());
        screen_check::Settle();
        return Mismatch();
    }
    // Hides the left half of the canvas through the current mask.
    void HideLeftHalf() {
        layer_mask* m = sky->mask;
        const Rect full = m->GetFullRect();
        std::vector<uint8_t> row(static_cast<size_t>(document->width));
        for (int x = 0; x < document->width; ++x) row[size_t(x)] = x < document->width / 2 ? 0 : 255;
        for (int y = 0; y < document->height; ++y)
            ASSERT_EQ(m->database->pb_put_mask_packed(short(y - full.top), short(-full.left), short(document->width),
                                                      row.data()),
                      RIP::PixelStatus::done);
        sky->cache_dirty = true;
    }
    std::vector<uint8_t> MaskValues() {
        std::vector<uint8_t> all(size_t(document->width) * size_t(document->height));
        for (int y = 0; y < document->height; ++y)
            EXPECT_TRUE(layer_mask_row(sky->mask, y, 0, document->width, all.data() + size_t(y) * document->width));
        return all;
    }
    static std::vector<uint32_t> Pixels(Picture::cruiser* l) { return screen_check::PixelsOf(dynamic_cast<Picture::picture*>(l)); }
    std::string Play(const std::string& lines) {
        return shell->handle(
            {"play", scratch.write("masks.txt", "is_orvella_3\nscript_version_number version 15\n" + lines)});
    }
    static void FinishWindowScript() {
        for (int turn = 0; turn < 100000 && Zantiq::Orvella::App::WindowScriptBusy(); ++turn)
            QCoreApplication::processEvents();
        EXPECT_FALSE(Zantiq::Orvella::App::WindowScriptBusy());
    }
    static size_t Count(const std::string& text, const std::string& line) {
        size_t n = 0;
        for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
        return n;
    }

    Picture::cruiser* sky = nullptr;
};

TEST_F(LayerMaskMenus, AddSwitchApplyAndDeleteFromTheLayersMenuWithUndo) {
    const std::vector<uint32_t> unmasked = screen_check::Composite(document);
    const std::vector<uint32_t> skyPixels = Pixels(sky);
    const int history = HistoryLength(document);

    // Add: a mask that shows the whole layer, its entry current and hidden.
    Menu("MenuLayers|Create_Layer_Mask");
    ASSERT_NE(sky->mask, nullptr);
    EXPECT_TRUE(sky->mask->enabled);
    const std::vector<uint8_t> fresh = MaskValues();
    EXPECT_TRUE(std::all_of(fresh.begin(), fresh.end(), [](uint8_t v) { return v == 255; }));
    ASSERT_NE(document->current_mask, nullptr);
    EXPECT_EQ(document->current_mask->type, mask_layer_mask);
    EXPECT_FALSE(sky->mask->visible);
    EXPECT_EQ(HistoryLength(document), history + 1);
    EXPECT_EQ(Shown(), "");

    HideLeftHalf();
    ASSERT_EQ(Shown(), "");
    const std::vector<uint32_t> masked = screen_check::Composite(document);
    ASSERT_NE(masked, unmasked);

    // The switch: no undo entry; off shows the whole layer, on masks again.
    Menu("MenuLayers|Enable_Layer_Mask");
    EXPECT_FALSE(sky->mask->enabled);
    EXPECT_EQ(screen_check::Composite(document), unmasked);
    EXPECT_EQ(Shown(), "");
    Menu("MenuLayers|Enable_Layer_Mask");
    EXPECT_TRUE(sky->mask->enabled);
    EXPECT_EQ(screen_check::Composite(document), masked);
    EXPECT_EQ(HistoryLength(document), history + 1);
    EXPECT_EQ(Shown(), "");

    // Apply: the pixels take the mask's effect and the mask goes; undo brings
    // both back exactly.
    const std::vector<uint8_t> values = MaskValues();
    Menu("MenuLayers|Apply_Layer_Mask");
    EXPECT_EQ(sky->mask, nullptr);
    EXPECT_EQ(screen_check::Composite(document), masked);
    EXPECT_NE(Pixels(sky), skyPixels);
    EXPECT_EQ(Shown(), "");
    Menu("MenuEdit|Undo");
    ASSERT_NE(sky->mask, nullptr);
    EXPECT_EQ(Pixels(sky), skyPixels);
    EXPECT_EQ(MaskValues(), values);
    EXPECT_EQ(screen_check::Composite(document), masked);
    EXPECT_EQ(Shown(), "");

    // Delete: the layer shows whole; undo gives the same mask back.
    Menu("MenuLayers|Delete_Layer_Mask");
    EXPECT_EQ(sky->mask, nullptr);
    EXPECT_EQ(document->current_mask, get_nth_mask(document, 0)) << "the composite is current";
    EXPECT_EQ(screen_check::Composite(document), unmasked);
    EXPECT_EQ(Shown(), "");
    Menu("MenuEdit|Undo");
    ASSERT_NE(sky->mask, nullptr);
    EXPECT_EQ(MaskValues(), values);
    EXPECT_EQ(Shown(), "");

    // Delete Channel on the mask's entry deletes the mask, undoably.
    mask_entry* entry = nullptr;
    for (int i = 0; i < num_masks(document); ++i)
        if (get_nth_mask(document, i)->type == mask_layer_mask) entry = get_nth_mask(document, i);
    ASSERT_NE(entry, nullptr);
    select_mask(document, entry, false);
    Menu("MenuMasksPal|Delete");
    EXPECT_EQ(sky->mask, nullptr);
    EXPECT_EQ(Shown(), "");
    Menu("MenuEdit|Undo");
    ASSERT_NE(sky->mask, nullptr);

    // Undoing the addition takes the mask off again.
    Menu("MenuEdit|Undo");
    EXPECT_EQ(sky->mask, nullptr);
    EXPECT_EQ(screen_check::Composite(document), unmasked);
    EXPECT_EQ(Shown(), "");
}

// From transparency: the opacity moves into the mask, the look stays (up to
// the mask rule's rounding); a half-transparent pixel gives mask 127; undo
// and redo are exact.
TEST_F(LayerMaskMenus, AMaskFromTheLayersTransparencyKeepsItsLook) {
    auto* p = dynamic_cast<Picture::picture*>(sky);
    ASSERT_NE(p, nullptr);
    std::vector<uint32_t> before = Pixels(sky);
    ASSERT_FALSE(before.empty());
    // One half-transparent pixel at the layer's first stroke pixel.
    size_t at = 0;
    while (at < before.size() && (before[at] >> 24) != 0) ++at;
    ASSERT_LT(at, before.size()) << "the stroke has an opaque pixel";
    before[at] = (before[at] & 0xFFFFFFu) | 128u << 24;
    const int x = int(at % size_t(p->width)), y = int(at / size_t(p->width));
    ASSERT_TRUE(tile_store::put_row(p->pixel_db.get(), y, x, 1, &before[at]));
    sky->cache_dirty = true;
    ASSERT_EQ(Shown(), "");
    const std::vector<uint32_t> look = screen_check::Composite(document);

    Menu("MenuLayers|Create_LM_From_Transp");
    ASSERT_NE(sky->mask, nullptr);
    const std::vector<uint32_t> after = Pixels(sky);
    EXPECT_EQ(after[at] >> 24, 0u) << "the pixel is opaque";
    uint8_t value = 0;
    ASSERT_TRUE(layer_mask_row(sky->mask, y + p->v, x + p->h, 1, &value));
    EXPECT_EQ(value, 127);
    for (size_t i = 0; i < before.size(); ++i)
        if ((before[i] >> 24) == 255) ASSERT_EQ(after[i], before[i]) << "a transparent pixel stays";
    const std::vector<uint32_t> now = screen_check::Composite(document);
    ASSERT_EQ(now.size(), look.size());
    for (size_t i = 0; i < now.size(); ++i)
        for (int shift : {0, 8, 16})
            ASSERT_LE(std::abs(int((now[i] >> shift) & 255) - int((look[i] >> shift) & 255)), 2) << i;
    EXPECT_EQ(Shown(), "");
    // Undo gives the pixels back exactly, and the layer has no mask again.
    Menu("MenuEdit|Undo");
    EXPECT_EQ(sky->mask, nullptr);
    EXPECT_EQ(Pixels(sky), before);
    EXPECT_EQ(screen_check::Composite(document), look);
    EXPECT_EQ(Shown(), "");
    Menu("MenuEdit|Redo");
    ASSERT_NE(sky->mask, nullptr);
    EXPECT_EQ(Pixels(sky), after);
    EXPECT_EQ(Shown(), "");
}

// Recorded: the adding and deleting lines and the channel choice, never the
// switch; the text lines play back as the commands, a line with more after
// the keyword is refused, and the socket's "command" runs the menu items.
TEST_F(LayerMaskMenus, TheCommandsAreRecordedPlayedBackAndRunFromTheSocket) {
    Menu("MenuScriptsPal|Record_Script");
    ASSERT_TRUE(script_recording().full_recording);
    Menu("MenuLayers|Create_Layer_Mask");
    Menu("MenuLayers|Enable_Layer_Mask");
    Menu("MenuLayers|Enable_Layer_Mask");
    Menu("MenuLayers|Delete_Layer_Mask");
    Menu("MenuScriptsPal|Record_Script");
    MaskCommandFiles files;
    files.path = scratch.path() + "/masks-recorded.txt";
    Zantiq::Orvella::Script::ScriptCommandHostSlot::set(&files);
    FilePanels::set(&files);
    Menu("MenuScriptsPal|ExportScript");
    Zantiq::Orvella::Script::ScriptCommandHostSlot::set(nullptr);
    FilePanels::set(nullptr);
    const std::string text = orvella_test::ScratchFolder::read(files.path);
    EXPECT_EQ(Count(text, "new_layer_mask\n"), 1u) << text;
    EXPECT_EQ(Count(text, "delete_layer_mask\n"), 1u) << text;
    EXPECT_NE(text.find("select_mask"), std::string::npos) << text;
    EXPECT_LT(text.find("new_layer_mask\n"), text.find("select_mask")) << text;

    // Played back from text: the mask from transparency, then applied.
    const std::vector<uint32_t> look = screen_check::Composite(document);
    EXPECT_EQ(Play("new_layer_mask_from_trans\n"), "");
    FinishWindowScript();
    ASSERT_NE(sky->mask, nullptr);
    EXPECT_EQ(Shown(), "");
    EXPECT_EQ(Play("apply_layer_mask\n"), "");
    FinishWindowScript();
    EXPECT_EQ(sky->mask, nullptr);
    EXPECT_EQ(Shown(), "");
    // Made and deleted again by lines.
    EXPECT_EQ(Play("new_layer_mask\ndelete_layer_mask\nnew_layer_mask\n"), "");
    FinishWindowScript();
    ASSERT_NE(sky->mask, nullptr);
    EXPECT_EQ(Shown(), "");
    // Text after the keyword: the line is refused and nothing changes.
    layer_mask* kept = sky->mask;
    (void)Play("delete_layer_mask now\n");
    FinishWindowScript();
    EXPECT_EQ(sky->mask, kept);

    // The socket's command runs the menu items.
    EXPECT_EQ(shell->handle({"command", "MenuLayers|Delete_Layer_Mask"}), "");
    EXPECT_EQ(sky->mask, nullptr);
    EXPECT_EQ(shell->handle({"command", "MenuLayers|Create_Layer_Mask"}), "");
    EXPECT_NE(sky->mask, nullptr);
    EXPECT_EQ(Shown(), "");
    (void)look;
}

// The buttons below the layers panel's list run the same commands.
TEST_F(LayerMaskMenus, TheLayersPanelsMaskButtonsRunTheCommands) {
    const std::vector<uint32_t> unmasked = screen_check::Composite(document);
    Button(QStringLiteral("Create Layer Mask"));
    ASSERT_NE(sky->mask, nullptr);
    HideLeftHalf();
    EXPECT_EQ(Shown(), "");
    const std::vector<uint32_t> masked = screen_check::Composite(document);
    Button(QStringLiteral("Enable Layer Mask"));
    EXPECT_FALSE(sky->mask->enabled);
    EXPECT_EQ(screen_check::Composite(document), unmasked);
    EXPECT_EQ(Shown(), "");
    Button(QStringLiteral("Enable Layer Mask"));
    Button(QStringLiteral("Apply Layer Mask"));
    EXPECT_EQ(sky->mask, nullptr);
    EXPECT_EQ(screen_check::Composite(document), masked);
    EXPECT_EQ(Shown(), "");
    Menu("MenuEdit|Undo");
    ASSERT_NE(sky->mask, nullptr);
    Button(QStringLiteral("Delete Layer Mask"));
    EXPECT_EQ(sky->mask, nullptr);
    EXPECT_EQ(screen_check::Composite(document), unmasked);
    EXPECT_EQ(Shown(), "");
}

// While the mask's channel is current, Delete Layer deletes the mask and
// keeps the layer; with the composite current it deletes the layer.
TEST_F(LayerMaskMenus, DeleteLayerTakesTheMaskWhileTheMaskIsBeingWorkedOn) {
    Menu("MenuLayers|Create_Layer_Mask");
    ASSERT_NE(sky->mask, nullptr);
    ASSERT_EQ(document->current_mask->type, mask_layer_mask);
    Menu("MenuLayers|Delete_Layer");
    EXPECT_EQ(document->selected_cruiser, sky) << "the layer stays";
    EXPECT_EQ(sky->mask, nullptr);
    EXPECT_EQ(Shown(), "");
    Menu("MenuEdit|Undo");
    ASSERT_NE(sky->mask, nullptr);
    select_mask(document, get_nth_mask(document, 0), false);
    int before = 0, after = 0;
    Layers::for_all_floaters_in_group(document, [&](Picture::cruiser*) { ++before; });
    Menu("MenuLayers|Delete_Layer");
    Layers::for_all_floaters_in_group(document, [&](Picture::cruiser*) { ++after; });
    EXPECT_EQ(after, before - 1);
    EXPECT_EQ(Shown(), "");
}

// "copy_mask_to_floater": the current channel's values become the layer's
// transparency bytes (a channel of 0 makes the layer opaque), undoably.
TEST_F(LayerMaskMenus, AChannelLinePlaysIntoTheLayersTransparency) {
    user_mask* channel = new_user_mask(document, document, TKvoStringUTF8("Clear"));
    ASSERT_NE(channel, nullptr);
    mask_list_reset();
    mask_entry* entry = find_mask_entry_from_user_mask(channel);
    ASSERT_NE(entry, nullptr);
    select_mask(document, entry, false);
    document->set_selected_cruiser(sky);
    const std::vector<uint32_t> before = Pixels(sky);
    ASSERT_TRUE(std::any_of(before.begin(), before.end(), [](uint32_t p) { return (p >> 24) != 0; }));
    EXPECT_EQ(Play("copy_mask_to_floater\n"), "");
    FinishWindowScript();
    const std::vector<uint32_t> after = Pixels(sky);
    ASSERT_EQ(after.size(), before.size());
    auto* p = dynamic_cast<Picture::picture*>(sky);
    for (int y = 0; y < p->height; ++y)
        for (int x = 0; x < p->width; ++x) {
            const size_t i = size_t(y) * size_t(p->width) + size_t(x);
            const int cy = y + p->v, cx = x + p->h;
            const bool inside = cy >= sky->bounds.top && cy < sky->bounds.bottom && cx >= sky->bounds.left &&
                                cx < sky->bounds.right && cy >= 0 && cx >= 0 && cy < document->height &&
                                cx < document->width;
            ASSERT_EQ(after[i], inside ? (before[i] & 0xFFFFFFu) : before[i]) << x << "," << y;
        }
    EXPECT_EQ(Shown(), "");
    Menu("MenuEdit|Undo");
    EXPECT_EQ(Pixels(sky), before);
    EXPECT_EQ(Shown(), "");
}

// A switched-off mask is saved switched off and opens so.
TEST_F(LayerMaskMenus, TheDocumentFileKeepsTheEnableFlag) {
    Menu("MenuLayers|Create_Layer_Mask");
    ASSERT_NE(sky->mask, nullptr);
    HideLeftHalf();
    Menu("MenuLayers|Enable_Layer_Mask");
    ASSERT_FALSE(sky->mask->enabled);
    const std::vector<uint8_t> values = MaskValues();
    MaskCommandFiles files;
    files.path = scratch.path() + "/switched.rif";
    FilePanels::set(&files);
    Menu("MenuFile|Save_As");
    files.path = scratch.path() + "/copy.rif";
    std::filesystem::copy_file(scratch.path() + "/switched.rif", files.path);
    Picture::canvas* original = document;
    Menu("MenuFile|Open");
    screen_check::Settle();
    FilePanels::set(nullptr);
    EXPECT_TRUE(files.told.empty()) << files.told.front();
    document = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(document, original);
    Picture::cruiser* back = nullptr;
    Layers::for_all_floaters_in_group(document, [&](Picture::cruiser* item) {
        if (std::string(item->name.GetUTF8()) == "Sky") back = item;
    });
    ASSERT_NE(back, nullptr);
    ASSERT_NE(back->mask, nullptr);
    EXPECT_FALSE(back->mask->enabled);
    sky = back;
    EXPECT_EQ(MaskValues(), values);
    // Switched on in the reopened document, from its menu.
    document->set_selected_cruiser(back);
    Menu("MenuLayers|Enable_Layer_Mask");
    EXPECT_TRUE(back->mask->enabled);
    EXPECT_EQ(Shown(), "");
}


// A mask made from the menu is the channel being edited; New Layer then makes
// the new layer current, and a stroke paints into it, not into Sky's mask.
TEST_F(LayerMaskMenus, ANewLayerAfterAMaskTakesTheStroke) {
    for (const char* item : {"MenuLayers|Create_LM_From_Transp", "MenuLayers|Create_Layer_Mask"}) {
        SCOPED_TRACE(item);
        Menu(item);
        ASSERT_NE(sky->mask, nullptr);
        ASSERT_NE(document->current_mask, nullptr);
        ASSERT_EQ(document->current_mask->type, mask_layer_mask);
        const std::vector<uint8_t> values = MaskValues();
        const std::vector<uint32_t> skyPixels = Pixels(sky);

        Menu("MenuLayers|New_Layer");
        Picture::cruiser* made = document->selected_cruiser;
        ASSERT_NE(made, nullptr);
        ASSERT_NE(made, sky);
        Stroke({-60, 20}, {60, 20});
        const std::vector<uint32_t> painted = Pixels(made);
        EXPECT_GT(std::count_if(painted.begin(), painted.end(), [](uint32_t w) { return (w >> 24) != 0xFF; }), 0)
            << "the stroke went into the new layer";
        EXPECT_TRUE(MaskValues() == values) << "Sky's mask took nothing";
        EXPECT_EQ(Pixels(sky), skyPixels);
        EXPECT_EQ(Shown(), "");

        // Back to Sky for the second item: its mask goes first.
        Menu("MenuEdit|Undo");
        Menu("MenuEdit|Undo");
        ASSERT_EQ(document->selected_cruiser, sky);
        Menu("MenuEdit|Undo");
        ASSERT_EQ(sky->mask, nullptr);
    }
}

} // namespace layer_mask_commands_window_test
