#include "remote/live_state.h"
#include "app/platform_environment.h"
#include "brushlib/brush_library_state.h"
#include "commands/command_table.h"
#include "content/library.h"
#include "content/library_collection.h"
#include "content/library_item.h"
#include "content/types/script_item.h"
#include "content/types/stored_libraries.h"
#include "content/types/typed_libraries.h"
#include "platform/core/main_thread.h"
#include "platform/strings/string_conversions.h"
#include "platform/strings/string_table.h"

#include <set>

namespace Zantiq::Orvella::Connect {

namespace {

std::vector<ApiState::Named> libraryItems(const Content::Library& library) {
    std::vector<ApiState::Named> items;
    library.ForEachItem([&](Content::LibraryItem* item) {
        if (item) items.push_back({w_to_utf8(item->GetDisplayName()), w_to_utf8(item->GetKey())});
    });
    return items;
}

template <class Traits> ApiState::ContentType contentOf(const char* type) {
    ApiState::ContentType content{type, {}};
    Content::LibraryCollection& collection = Content::CollectionOf(static_cast<const Traits*>(nullptr));
    for (const std::wstring& key : collection.GetAllKeys()) {
        ApiState::ContentLibrary library{w_to_utf8(key), {}};
        if (Content::Library* found = collection.GetLibraryByKey(key)) library.items = libraryItems(*found);
        content.libraries.push_back(std::move(library));
    }
    return content;
}

} // namespace

std::shared_ptr<const ApiState> copy_program_state() {
    ORVELLA_ASSERT_MAIN_THREAD();
    auto state = std::make_shared<ApiState>();
    state->productName = getEnvVariable("GeneralProductName");
    // The host version: its dotted file version (nothing else fills the
    // entry the replies once read).
    state->version = getEnvVariable("QuilletVersion");
    if (state->version.empty()) state->version = getEnvVariable("FileVersionStr");
    BrushLibrary::BrushLibraryState& brushes = BrushLibrary::State();
    for (const std::wstring& key : brushes.categories.GetAllKeys()) {
        ApiState::BrushLibrary library{w_to_utf8(key), {}};
        if (Content::Library* categories = brushes.categories.GetLibraryByKey(key)) {
            categories->ForEachItem([&](Content::LibraryItem* item) {
                if (!item) return;
                ApiState::Category category{w_to_utf8(item->GetDisplayName()), w_to_utf8(item->GetKey()), {}};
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
    std::set<std::string> guids;
    for (size_t i = 0; i < count; ++i)
        if (rows[i].guid && *rows[i].guid && rows[i].handler && rows[i].handler != &CMDNotAvailable)
            guids.insert(rows[i].guid);
    // Commands a row only names (not built) are left out; the caption is the
    // string table's text of the identifier.
    Utility::String::Table* strings = Utility::String::Table::instance();
    for (const std::string& guid : guids) {
        std::wstring caption = get_command_caption(guid, "");
        if (caption.empty()) caption = strings->getString(guid);
        state->commands.push_back({w_to_utf8(caption), guid});
    }
    return state;
}

} // namespace Zantiq::Orvella::Connect
