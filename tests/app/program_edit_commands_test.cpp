// The edit commands in the started program: the "delete" script line clears
// the selected pixels of the canvas or of the current layer and drops the
// selection, or takes the selected layers out when nothing is selected (one
// undo step each); Edit > Clear and Cut on a layer keep its pixels opaque
// in the paper colour with Preserve Transparency on; a plug-in layer read
// from a document commits and reverts from the Layers menu and its script
// lines; a key of the current key set runs its command.
#include "layerops/layer_picking.h"
#include "layers/layers_model.h"
#include "picture/picture_create.h"
#include "platform/classic/memory.h"
#include "app/file_commands.h"
#include "app/image_plugin_menus.h"
#include "databinding/data_source_registry.h"
#include "databinding/list_data_source.h"
#include "commands/command_table.h"
#include "plugins/host/image_plugin_install.h"
#include "plugins/host/plugin_commit.h"
#include "plugins/host/plugin_layer_save.h"
#include "plugins/host/plugin_registry.h"
#include "masks/channel_list.h"
#include "picture/canvas.h"
#include "picture/picture.h"
#include "picture/tile_store.h"
#include "program_fixture.h"
#include "selection/selection_state.h"
#include "document/key_entry.h"
#include "platform/classic/events.h"
#include "support/test_support.h"
#include "workspace/key_sets.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;
namespace Selection = Zantiq::Orvella::Selection;
namespace Layers = Zantiq::Orvella::Layers;

namespace program_edit_commands_test {

constexpr uint32_t kInk = 0x00123456u;
constexpr uint32_t kLayerInk = 0x00C02010u; // opaque: top byte 0

std::vector<Picture::cruiser*> TopLayers(Picture::canvas* c) {
    std::vector<Picture::cruiser*> out;
    for (Utility::queue* q = c->children.next; q != &c->children; q = q->next)
        out.push_back(Picture::cruiser::FromLink(q));
    return out;
}

void FillPicture(Picture::picture* p, uint32_t value) {
    std::vector<uint32_t> row(size_t(p->width), value);
    for (int y = 0; y < p->height; ++y) ASSERT_TRUE(tile_store::put_row(p->pixel_db.get(), y, 0, p->width, row.data()));
}

uint32_t PixelOf(Picture::picture* p, int x, int y) {
    uint32_t v = 0;
    EXPECT_TRUE(tile_store::get_row(p->pixel_db.get(), y, x, 1, &v));
    return v;
}

class ProgramEditCommands : public app_test::DocumentProgramTest {
protected:
    void TearDown() override {
        Zantiq::Orvella::LayerOps::Picking().set_preserve_transparency(false, false);
        DocumentProgramTest::TearDown();
    }
    // A new layer, current, covered with opaque ink.
    Picture::layer* InkedLayer() {
        const size_t before = TopLayers(doc).size();
        EXPECT_EQ(shell->handle({"command", "MenuLayers|New_Layer"}), "");
        EXPECT_EQ(TopLayers(doc).size(), before + 1);
        auto* l = dynamic_cast<Picture::layer*>(doc->selected_cruiser);
        if (l != nullptr) FillPicture(l, kLayerInk);
        return l;
    }
    std::string Command(const std::string& name) { return shell->handle({"command", name}); }
};

// Delete with a rectangle on the canvas: paper inside, ink outside, no
// selection left, and Undo gives the ink back.
TEST_F(ProgramEditCommands, DeleteLineClearsTheSelectedCanvasPixelsToPaper) {
    FillPicture(doc, kInk);
    doc->changes = false;
    ASSERT_EQ(Play("rectangle_selection top 10 left 20 bottom 30 right 50\ndelete\n"), "");
    EXPECT_EQ(PixelOf(doc, 25, 15) & 0xFFFFFFu, doc->paper_color & 0xFFFFFFu) << "inside the selection";
    EXPECT_EQ(PixelOf(doc, 49, 29) & 0xFFFFFFu, doc->paper_color & 0xFFFFFFu) << "its last pixel";
    EXPECT_EQ(PixelOf(doc, 50, 15) & 0xFFFFFFu, kInk) << "right of it";
    EXPECT_EQ(PixelOf(doc, 25, 30) & 0xFFFFFFu, kInk) << "below it";
    EXPECT_FALSE(Selection::is_selection(doc)) << "the selection goes";
    EXPECT_TRUE(doc->changes);

    ASSERT_EQ(Command("MenuEdit|Undo"), "");
    EXPECT_EQ(PixelOf(doc, 25, 15) & 0xFFFFFFu, kInk);
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

// Delete with a selection over the current layer clears the layer's pixels
// there: transparent, or opaque paper with Preserve Transparency on (set by
// its script line); the canvas under the layer is left alone.
TEST_F(ProgramEditCommands, DeleteLineClearsTheSelectedPixelsOfTheCurrentLayer) {
    struct Case {
        const char* preserve;
        uint32_t inside;
    };
    const Case cases[] = {{"unchecked", 0xFF000000u}, {"checked", 0u}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.preserve);
        FillPicture(doc, kInk);
        Picture::layer* l = InkedLayer();
        ASSERT_NE(l, nullptr);
        const uint32_t paper = doc->paper_color & 0xFFFFFFu;
        ASSERT_EQ(Play(std::string("preserve_transparency ") + k.preserve +
                       "\nrectangle_selection top 10 left 20 bottom 30 right 50\ndelete\n"),
                  "");
        const int x = 25 - l->h, y = 15 - l->v;
        const uint32_t inside = PixelOf(l, x, y);
        if (k.inside == 0xFF000000u)
            EXPECT_EQ(inside >> 24, 0xFFu) << "transparent inside";
        else
            EXPECT_EQ(inside, paper) << "opaque paper inside";
        EXPECT_EQ(PixelOf(l, 60 - l->h, 15 - l->v), kLayerInk) << "outside the selection";
        EXPECT_EQ(PixelOf(doc, 25, 15) & 0xFFFFFFu, kInk) << "the canvas under the layer";
        EXPECT_FALSE(Selection::is_selection(doc));
    }
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

// Without a selection, delete takes the selected layer out; Undo puts it
// back. With nothing selected at all, nothing changes.
TEST_F(ProgramEditCommands, DeleteLineWithoutSelectionRemovesTheSelectedLayer) {
    ASSERT_EQ(Play("delete\n"), "");
    EXPECT_FALSE(doc->changes) << "nothing selected: nothing to delete";

    const size_t before = TopLayers(doc).size();
    Picture::layer* l = InkedLayer();
    ASSERT_NE(l, nullptr);
    ASSERT_TRUE(l->selected);
    ASSERT_EQ(Play("delete\n"), "");
    EXPECT_EQ(TopLayers(doc).size(), before) << "the layer goes";
    EXPECT_NE(doc->selected_cruiser, static_cast<Picture::cruiser*>(l));

    ASSERT_EQ(Command("MenuEdit|Undo"), "");
    ASSERT_EQ(TopLayers(doc).size(), before + 1) << "Undo brings it back";
    EXPECT_EQ(PixelOf(static_cast<Picture::layer*>(TopLayers(doc).front()), 5, 5), kLayerInk);
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

// With a channel current, delete clears the channel's selected part and
// Edit > Clear (with a selection) the whole channel; the canvas pixels stay.
TEST_F(ProgramEditCommands, DeleteAndClearWithAChannelCurrentClearTheChannel) {
    FillPicture(doc, kInk);
    ASSERT_EQ(Command("MenuMasksPal|New"), "");
    ASSERT_NE(doc->current_mask, nullptr);
    ASSERT_EQ(doc->current_mask->type, mask_channel);
    const auto value = [&](int x, int y) {
        uint8_t v = 0;
        EXPECT_TRUE(get_mask_span_packed(doc->current_mask->mask, short(y), short(x), 1, &v));
        return int(v);
    };
    const int before = value(25, 15);
    ASSERT_EQ(Play("rectangle_selection top 10 left 20 bottom 30 right 50\ndelete\n"), "");
    EXPECT_NE(value(25, 15), before) << "the channel's selected part is cleared";
    EXPECT_EQ(value(60, 15), before) << "outside the selection";
    EXPECT_EQ(PixelOf(doc, 25, 15) & 0xFFFFFFu, kInk) << "the canvas pixels stay";

    ASSERT_EQ(Play("rectangle_selection top 10 left 20 bottom 30 right 50\n"), "");
    ASSERT_EQ(Command("MenuEdit|Clear"), "");
    EXPECT_EQ(value(60, 15), value(25, 15)) << "Clear clears the whole channel";
    EXPECT_EQ(PixelOf(doc, 60, 15) & 0xFFFFFFu, kInk);
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

// Edit > Clear and Edit > Cut through the menu with a selection over a
// layer and Preserve Transparency on: the layer keeps opaque paper there.
TEST_F(ProgramEditCommands, ClearAndCutOfALayerPreserveItsTransparency) {
    for (const char* command : {"MenuEdit|Clear", "MenuEdit|Cut"}) {
        SCOPED_TRACE(command);
        Picture::layer* l = InkedLayer();
        ASSERT_NE(l, nullptr);
        ASSERT_EQ(Play("preserve_transparency checked\nrectangle_selection top 10 left 20 bottom 30 right 50\n"), "");
        ASSERT_TRUE(Selection::is_selection(doc));
        ASSERT_EQ(Command(command), "");
        EXPECT_EQ(PixelOf(l, 25 - l->h, 15 - l->v), doc->paper_color & 0xFFFFFFu) << "opaque paper";
        EXPECT_EQ(PixelOf(l, 60 - l->h, 15 - l->v), kLayerInk) << "outside the selection";
    }
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

} // namespace program_edit_commands_test

namespace program_plugin_commit_test {

namespace PluginHost = Zantiq::Orvella::Plugins::Host;

int32_t GlowEntry(const char* selector, void*) {
    if (std::string(selector) == kXqzStartupSelector)
        PluginHost::add_AIplugin(PluginHost::kPluginLayerKind, U"Glow", "glow", 6, 0, nullptr, 0);
    return kXqzNoError;
}

Handle NoMemory(Size) { return nullptr; }

std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A current plug-in layer of `kind` in `doc`, built on a layer, with pack
// data.
Picture::cruiser_plugin* PluginLayer(Picture::canvas* doc, PluginHost::AI_plugin_instance* kind) {
    auto* p = new Picture::cruiser_plugin;
    EXPECT_NE(make_picture_scrap(p, 10, 12, 0xFF000000u, false), nullptr);
    program_edit_commands_test::FillPicture(p, 0x00336699u);
    p->kind = Picture::kCruiserPlugin;
    p->opacity = 0xFFFF;
    p->bounds = Rect{4, 5, 14, 17};
    p->h = 5;
    p->v = 4;
    p->plugin_flags = 0x01;
    p->plugin_instance = kind;
    p->plugin_data = NewHandle(3);
    std::memcpy(*p->plugin_data, "\x01\x00\x02", 3);
    Picture::layer* base = Picture::make_picture_scrap(10, 12, 0xFF000000u, false);
    program_edit_commands_test::FillPicture(base, program_edit_commands_test::kLayerInk);
    base->kind = Picture::kCruiserImage;
    p->plugin_object = base;
    append_cruiser(&doc->children, p);
    return p;
}

// The registry holds the glow kind while it lives.
struct GlowKind {
    GlowKind() {
        auto module = std::make_unique<PluginHost::AI_code_module>();
        module->entry = GlowEntry;
        if (PluginHost::start_module(std::move(module)))
            kind = PluginHost::find_PCP_for_floater(int16_t(PluginHost::registry().floater_kinds.size() - 1));
    }
    ~GlowKind() {
        PluginHost::set_commit_question_skipped(false);
        PluginHost::before_install_plugins();
    }
    PluginHost::AI_plugin_instance* kind = nullptr;
};

} // namespace program_plugin_commit_test

namespace program_edit_commands_test {

using namespace program_plugin_commit_test;

// A plug-in layer read from a document commits from the Layers menu (the
// question not shown once its box was ticked) and from the script line,
// reverts to its base picture from the menu and the script line, each
// undone by Undo; a save that cannot store it fails and keeps the file.
TEST_F(ProgramEditCommands, APluginLayerReadFromADocumentCommitsAndRevertsFromMenuAndScript) {
    GlowKind glow;
    ASSERT_NE(glow.kind, nullptr);
    PluginLayer(doc, glow.kind);
    const std::string path = scratch.path() + "/glow.rif";
    ASSERT_EQ(shell->handleRemote({"save", path}), "");
    ASSERT_EQ(shell->handle({"open", path}), "");
    Picture::canvas* opened = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(opened, doc);
    auto* p = dynamic_cast<Picture::cruiser_plugin*>(TopLayers(opened).empty() ? nullptr : TopLayers(opened)[0]);
    ASSERT_NE(p, nullptr) << "read as a plug-in layer";
    EXPECT_EQ(p->plugin_instance, glow.kind);
    ASSERT_NE(p->plugin_data, nullptr);
    EXPECT_EQ(std::string(*p->plugin_data, size_t(GetHandleSize(p->plugin_data))), std::string("\x01\x00\x02", 3));
    Layers::installed_model()->set_floating_picture(opened, p, false, false);
    p->selected = true;
    PluginHost::set_commit_question_skipped(true);
    struct Case {
        bool menu, revert;
        uint32_t shown;
    } cases[] = {{true, false, 0x00336699u}, {false, false, 0x00336699u},
                 {true, true, kLayerInk}, {false, true, kLayerInk}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.menu ? "menu " : "script ") + (k.revert ? "revert" : "commit"));
        if (k.menu)
            ASSERT_EQ(Command(k.revert ? "MenuLayers|Revert_to_Original" : "MenuUnknown|CommitPluginFloater"), "");
        else
            ASSERT_EQ(Play(k.revert ? "revert_to_original\n" : "commit_to_floater\n"), "");
        std::vector<Picture::cruiser*> now = TopLayers(opened);
        ASSERT_EQ(now.size(), 1u);
        ASSERT_NE(now[0], p);
        EXPECT_EQ(now[0]->kind, Picture::kCruiserImage);
        EXPECT_EQ(PixelOf(static_cast<Picture::picture*>(now[0]), 3, 3) & 0xFFFFFFu, k.shown);
        EXPECT_EQ(now[0]->bounds.top, 4);
        EXPECT_EQ(now[0]->bounds.left, 5);
        ASSERT_EQ(Command("MenuEdit|Undo"), "");
        EXPECT_EQ(TopLayers(opened), std::vector<Picture::cruiser*>{p});
    }

    const std::string saved = FileBytes(path);
    const PluginHost::SaveObjectAllocator was = PluginHost::set_save_object_allocator(&NoMemory);
    const std::string refused = shell->handleRemote({"save", path});
    PluginHost::set_save_object_allocator(was);
    EXPECT_NE(refused.find("memory"), std::string::npos) << refused;
    EXPECT_EQ(FileBytes(path), saved) << "the file stays as it was";
    alerts.texts.clear();
}

// The image plug-ins' menu items in the started program: the sample filter,
// picked in its category's submenu of Effects as the window does, makes the
// negative of the canvas in one undo step; the one that cannot be opened is
// an alert that changes nothing; File > Acquire opens the gradient as a new
// "Untitled-N" document; File > Export lists the hosted export plug-in
// before the program's own formats and runs either; a pick past the end of
// a list runs nothing.
TEST_F(ProgramEditCommands, ImagePluginsRunFromTheirMenuItems) {
    namespace App = Zantiq::Orvella::App;
    namespace DB = Zantiq::Orvella::DataBinding;
    PluginHost::before_install_plugins();
    ASSERT_GE(PluginHost::load_plugin_folders({ORVELLA_TEST_PLUGIN_FOLDER}), 1);
    (void)Zantiq::Orvella::Plugins::Host::install_image_plugins({ORVELLA_TEST_IMAGE_PLUGIN_FOLDER});
    App::attach_image_plugin_menus();
    const auto list = [](const std::string& name) {
        return dynamic_cast<DB::ListDataSource<short>*>(DB::DataSourceRegistry::instance()->find(name, false));
    };
    const auto pick = [](const std::string& command, int item) {
        CMDParams params;
        params.itemIndex = short(item);
        return execute_command(command, params);
    };
    // Effects > category > filter: the category's key names its list, whose
    // item command takes the filter's number.
    const auto pick_filter = [&](const std::wstring& category, const std::wstring& name) {
        DB::ListDataSource<short>* categories = list(App::kImageFilterCategoryList);
        if (categories == nullptr || categories->getIndexOfValue(category) >= categories->count()) return false;
        const short group = categories->getKeyAtIndex(categories->getIndexOfValue(category));
        DB::ListDataSource<short>* filters = list(categories->getItemCommand() + std::to_string(group));
        if (filters == nullptr || filters->getIndexOfValue(name) >= filters->count()) return false;
        return pick(filters->getItemCommand(), int(filters->getIndexOfValue(name)) + 1);
    };
    FillPicture(doc, kInk);
    const std::vector<uint32_t> before = Read(doc);
    ASSERT_TRUE(pick_filter(L"Samples", L"Sample Negative"));
    std::vector<uint32_t> negative = before;
    for (uint32_t& p : negative) p ^= 0x00FFFFFFu;
    EXPECT_EQ(Read(doc), negative);
    ASSERT_EQ(Command("MenuEdit|Undo"), "");
    EXPECT_EQ(Read(doc), before) << "one undo step";
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();

    ASSERT_TRUE(pick_filter(L"Samples", L"Wrong Header"));
    EXPECT_EQ(Read(doc), before);
    ASSERT_EQ(alerts.texts.size(), 1u);
    EXPECT_NE(alerts.texts.front().find("Wrong Header"), std::string::npos) << alerts.texts.front();
    alerts.texts.clear();

    (void)pick(App::kImageAcquireCommand, 2);
    EXPECT_EQ(Picture::canvas::GetCanvasMainBuffer(), doc) << "past the end of the list";
    (void)pick(App::kImageAcquireCommand, 1);
    Picture::canvas* acquired = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(acquired, doc);
    EXPECT_EQ(acquired->width, 96);
    EXPECT_EQ(acquired->height, 64);
    EXPECT_EQ(std::string(acquired->name.GetUTF8()).rfind("Untitled-", 0), 0u) << acquired->name.GetUTF8();

    DB::ListDataSource<short>* exports = list(App::kImageExportList);
    ASSERT_NE(exports, nullptr);
    ASSERT_EQ(exports->count(), 2u);
    EXPECT_EQ(exports->getValueAtIndex(0), L"Sample Writer");
    EXPECT_EQ(exports->getValueAtIndex(1), L"Sample PPM");
    const std::string exported = scratch.path() + "/exported.ppm";
    ASSERT_EQ(setenv("ORVELLA_SAMPLE_EXPORT_FILE", exported.c_str(), 1), 0);
    (void)pick(App::kImageExportCommand, 1);
    unsetenv("ORVELLA_SAMPLE_EXPORT_FILE");
    const std::string bytes = FileBytes(exported);
    EXPECT_EQ(bytes.substr(0, 13), "P6\n96 64\n255\n");
    EXPECT_EQ(bytes.size(), 13u + 96u * 64u * 3u);
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();

    // The program's own format asks for its file in the save panel.
    struct Panel final : App::IFilePanels {
        std::string suggested, answer;
        std::string chooseFileToSave(const std::string& s) override {
            suggested = s;
            return answer;
        }
    } panel;
    App::IFilePanels* was = App::FilePanels::set(&panel);
    (void)pick(App::kImageExportCommand, 2); // cancelled: nothing written, nothing said
    panel.answer = scratch.path() + "/own.ppm";
    (void)pick(App::kImageExportCommand, 2);
    App::FilePanels::set(was);
    EXPECT_EQ(panel.suggested.substr(panel.suggested.size() - 4), ".ppm") << panel.suggested;
    EXPECT_EQ(FileBytes(panel.answer).substr(0, 2), "P6");
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
    PluginHost::before_install_plugins();
    App::attach_image_plugin_menus(); // the own formats are gone from the Export menu too
}

// A key of the current key set runs its command when pressed in the
// document; switching to a set without it leaves the key doing nothing, and
// switching back brings it again.
TEST_F(ProgramEditCommands, AKeyOfTheCurrentKeySetRunsItsCommand) {
    using namespace Zantiq::Orvella::Workspace;
    orvella_test::ScratchFolder scratch{"orvella-program-keys-"};
    struct Answers : IKeySetDialogs {
        std::string path;
        bool savePath(const std::wstring&, const std::wstring&, uint32_t, std::string& out) override {
            out = path;
            return true;
        }
        void report(const std::wstring& text) override { reports.push_back(text); }
        std::vector<std::wstring> reports;
    } answers;
    answers.path = scratch.path() + "/Second.ssk";
    orvella_test::ScopedSlot<KeySetDialogs> answersSlot(&answers);
    ShortcutService& service = ShortcutService::instance();
    const ShortcutKeyCode code = kShortcutCommand | 'g';
    const auto press = [&] {
        // As the document window passes a key: the character, the key's own
        // code in the second byte, the modifiers.
        EventRecord key{};
        key.what = 3;
        key.message = 'g' | ('g' << 8);
        key.modifiers = uint16_t(Zantiq::Orvella::Document::kCommandKey);
        Zantiq::Orvella::Document::handleKeyDownEvent(key);
    };

    KeySets sets;
    sets.list();
    service.AssignShortcut(code, "MenuLayers|New_Layer");
    ASSERT_TRUE(service.StoreKeySet(sets.currentId()));
    size_t layers = TopLayers(doc).size();
    press();
    EXPECT_EQ(TopLayers(doc).size(), ++layers) << "the key runs New Layer";

    ASSERT_TRUE(sets.makeNew());
    service.RemoveShortcut(code);
    ASSERT_TRUE(sets.switchTo(0));
    press();
    EXPECT_EQ(TopLayers(doc).size(), ++layers) << "the first set still has the key";
    ASSERT_TRUE(sets.switchTo(1));
    press();
    EXPECT_EQ(TopLayers(doc).size(), layers) << "the second set has no such key";
    EXPECT_TRUE(answers.reports.empty());

    ASSERT_TRUE(sets.remove());
    service.RemoveShortcut(code);
    EXPECT_TRUE(service.StoreKeySet(sets.currentId()));
}

} // namespace program_edit_commands_test
