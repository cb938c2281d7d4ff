/*
 * Takes a snapshot of the program's brush libraries, content libraries, menu commands and custom
 * palettes, with palette icons encoded as PNG. copy_program_state does the whole walk and hands
 * out a shared pointer to const, so a reader keeps plain strings and bytes and touches no live
 * library object. Names and keys are turned from wide text to UTF-8 on the way. Nothing is cached
 * between calls: a change in the program appears only in the next snapshot.
 */
#include "remote/live_state.h"
#include "app/platform_environment.h"
#include "brushlib/brush_library_state.h"
#include "commands/command_table.h"
#include "commands/ui_item_strings.h"
#include "content/library.h"
#include "content/library_collection.h"
#include "content/library_item.h"
#include "content/types/script_item.h"
#include "content/types/stored_libraries.h"
#include "content/types/typed_libraries.h"
#include "platform/core/main_thread.h"
#include "platform/strings/string_conversions.h"
#include "platform/image/image_buffer.h"
#include "workspace/custom_palettes.h"

#include <algorithm>
#include <set>
#include <sstream>

namespace Zantiq::Orvella::Remote {

namespace {

// Keeps the library's own iteration order and skips null items, so the result can be shorter than
// the library.
std::vector<ApiState::Named> libraryItems(const Content::Library& library) {
    std::vector<ApiState::Named> items;
    library.ForEachItem([&](Content::LibraryItem* item) {
        if (item) items.push_back({w_to_utf8(item->GetDisplayName()), w_to_utf8(item->GetKey())});
    });
    return items;
}

// The null Traits pointer only selects the CollectionOf overload by its type; no Traits object is
// needed. The type string is stored as the content's identifier.
template <class Traits> ApiState::ContentType contentOf(const char* type) {
    ApiState::ContentType content{type, {}};
    Content::LibraryCollection& collection = Content::CollectionOf(static_cast<const Traits*>(nullptr));
    for (const std::wstring& key : collection.GetAllKeys()) {
        ApiState::ContentLibrary library{w_to_utf8(key), {}};
        // A key whose library cannot be found still gets an entry, with an empty item list.
        if (Content::Library* found = collection.GetLibraryByKey(key)) library.items = libraryItems(*found);
        content.libraries.push_back(std::move(library));
    }
    return content;
}

} // namespace

std::string icon_png(const Platform::ImageBuffer& icon) {
    if (!icon.pixels || icon.width == 0 || icon.height == 0) return {};
    Platform::ImageBuffer small;
    const Platform::ImageBuffer* sent = &icon;
    // A 512 by 256 icon has larger = 512 and becomes 128 by 64. One of exactly 256 is sent at its
    // own size.
    const unsigned long larger = std::max(icon.width, icon.height);
    if (larger > 256) {
        // The products come before the division to keep precision. The floor of 1 keeps a thin
        // icon from vanishing: 1000 by 2 gives 2 * 128 / 1000 = 0 for the height, raised to 1.
        const unsigned long w = std::max(1ul, icon.width * 128 / larger), h = std::max(1ul, icon.height * 128 / larger);
        small.makeBlankPicture(w, h);
        // When the small picture gets no pixels, sent still points at the full-size icon, so the
        // reply carries that instead of nothing.
        if (small.pixels) {
            for (unsigned long y = 0; y < h; ++y)
                for (unsigned long x = 0; x < w; ++x)
                    small.pixels[y * w + x] = icon.pixels[(y * icon.height / h) * icon.width + x * icon.width / w];
            sent = &small;
        }
    }
    unsigned char* png = nullptr;
    unsigned long length = 0;
    // The encoder allocates the buffer and this function owns it; the bytes are copied into the
    // string before delete[] releases it.
    if (!sent->saveToPNG(&png, &length) || !png) return {};
    std::string bytes(reinterpret_cast<const char*>(png), length);
    delete[] png;
    return bytes;
}

namespace {

void copyCustomPalettes(ApiState& state) {
    Workspace::CustomPalettes& palettes = Workspace::CustomPalettes::instance();
    for (const auto& palette : palettes.palettes()) {
        if (!palette) continue;
        std::ostringstream xml;
        Workspace::CustomPalettes::WriteCustomPaletteData(*palette, xml, true);
        state.palettes.push_back({w_to_utf8(palette->title), palette->id, xml.str()});
        // Icons are keyed by item id, so an item that sits in two palettes has one entry. Items
        // without an icon, or whose icon cannot be encoded, get none.
        for (const std::string& id : palette->items)
            if (Platform::ImageBuffer* icon = palettes.getIcon(id))
                if (std::string png = icon_png(*icon); !png.empty()) state.iconPngs[id] = std::move(png);
    }
}

} // namespace

std::shared_ptr<const ApiState> copy_program_state() {
    ORVELLA_ASSERT_MAIN_THREAD();
    auto state = std::make_shared<ApiState>();
    state->productName = App::getEnvVariable("GeneralProductName");
    // The host version: its dotted file version (nothing else fills the
    // entry the replies once read).
    state->version = App::getEnvVariable("QuilletVersion");
    if (state->version.empty()) state->version = App::getEnvVariable("FileVersionStr");
    BrushLib::BrushLibraryState& brushes = BrushLib::State();
    for (const std::wstring& key : brushes.categories.GetAllKeys()) {
        ApiState::BrushLibrary library{w_to_utf8(key), {}};
        if (Content::Library* categories = brushes.categories.GetLibraryByKey(key)) {
            categories->ForEachItem([&](Content::LibraryItem* item) {
                if (!item) return;
                ApiState::Category category{w_to_utf8(item->GetDisplayName()), w_to_utf8(item->GetKey()), {}};
                // A category's key is also the key of its library of variants. Without such a
                // library the category is still listed, with no variants.
                if (Content::Library* variants = brushes.variants.GetLibraryByKey(item->GetKey()))
                    category.variants = libraryItems(*variants);
                library.categories.push_back(std::move(category));
            });
        }
        state->brushes.push_back(std::move(library));
    }
    state->content.push_back(contentOf<Content::PaperLibraryTraits>("CCmdSetPaper"));
    state->content.push_back(contentOf<Content::FlowMapLibraryTraits>("CCmdSetFlowmap"));
    state->content.push_back(contentOf<Content::PatternLibraryTraits>("CCmdSetPattern"));
    state->content.push_back(contentOf<Content::GradientLibraryTraits>("CCmdSetGrad"));
    state->content.push_back(contentOf<Content::WeaveLibraryTraits>("CCmdSetWeave"));
    state->content.push_back(contentOf<Content::NozzleLibraryTraits>("CCmdSetNozzle"));
    state->content.push_back(contentOf<Content::LookLibraryTraits>("CCmdSetBrushLook"));
    state->content.push_back(contentOf<Content::ScriptLibraryTraits>("CCmdDoScript"));
    size_t count = 0;
    UIITEM_DATA* rows = command_table_rows(&count);
    // The set drops repeated identifiers and sorts them, so a command that several rows name is
    // listed once and the order does not depend on the table.
    std::set<std::string> guids;
    for (size_t i = 0; i < count; ++i)
        if (rows[i].guid && *rows[i].guid && rows[i].handler && rows[i].handler != &CMDNotAvailable)
            guids.insert(rows[i].guid);
    // Commands a row only names (not built) are left out; the caption is the
    // text the menus show for the identifier (no update function is run).
    for (const std::string& guid : guids) state->commands.push_back({w_to_utf8(UIItemCaption(guid)), guid});
    copyCustomPalettes(*state);
    return state;
}

} // namespace Zantiq::Orvella::Remote
