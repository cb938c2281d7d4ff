// The clone-source panel's rename item, the clone colour switch, the two
// cloner variants and the panel's thumbnail-size items.
#include "app/clone_source_commands.h"

#include "app/framework_dialogs.h"
#include "brushlib/current_variant.h"
#include "brushparams/brush_options.h"
#include "commands/command_table.h"
#include "commands/menu_update_rules.h"
#include "databinding/data_source.h"
#include "palettes/clone_source_palette.h"
#include "picture/canvas.h"
#include "picture/clone_sources.h"
#include "platform/strings/kvo_string.h"
#include "platform/strings/string_conversions.h"
#include "platform/strings/string_table.h"
#include "tools/tool_numbers.h"

#include <string>

namespace Zantiq::Orvella::App {

namespace {

constexpr short kClonerTool = 26;
// The shipped cloner category and its hard- and soft-edged variants.
constexpr const wchar_t* kClonerCategory = L"Cloners";
constexpr const wchar_t* kHardEdgeCloner = L"Straight Cloner";
constexpr const wchar_t* kSoftEdgeCloner = L"Soft Cloner";

// Every "{1}" of the template becomes the name.
std::wstring WithName(std::wstring text, const std::wstring& name) {
    for (std::size_t at = text.find(L"{1}"); at != std::wstring::npos; at = text.find(L"{1}", at + name.size()))
        text.replace(at, 3, name);
    return text;
}

// Rename asks the new name in the library items' rename dialog; Cancel, an
// empty name or the same name change nothing.
void RenameSourceImage(const CMDParams&) {
    Picture::canvas* document = Picture::canvas::GetCanvasMainBuffer();
    if (document == nullptr) return;
    const Picture::CloneSourceImage* current = CloneSourceImageFind(*document);
    if (current == nullptr) return;
    const std::wstring old = utf8_to_w(current->name.GetUTF8());
    const std::wstring title =
        WithName(Platform::String::Table::instance()->getString(L"Rename Library Item Dialog", L"Title"), old);
    DataBinding::DataSource<std::wstring> titleSource("rename-library-item-dialog-title", title, false);
    DataBinding::DataSource<std::wstring> newName("rename-library-item-new-name", old, false);
    if (RunFrameworkDialog(L"Libraries/Rename Library Item") != 1) return;
    const std::wstring chosen = newName.getValue();
    if (chosen.empty() || chosen == old) return;
    // Refused (another source has that name): the list stays as it was.
    if (RenameCurrentCloneSource(*document, TKvoStringUTF8(w_to_utf8(chosen).c_str())) == 0) return;
    Palettes::SourceImagePalette::Instance()->reload(true);
}

void ToggleCloneColour(const CMDParams&) { toggle_use_clone_color(); }

template <const wchar_t* const* Variant> void SelectCloner(const CMDParams&) {
    (void)Tools::set_tool(kClonerTool);
    (void)BrushLib::goto_brush_by_key(kClonerCategory, *Variant);
}
constexpr const wchar_t* const* kHard = &kHardEdgeCloner;
constexpr const wchar_t* const* kSoft = &kSoftEdgeCloner;

// The clone-source list keeps its own thumbnail size: these items of its
// menu have nothing more to do.
void KeepThumbnailSize(const CMDParams&) {}

const CommandRow kCloneRows[] = {
    {"CloneSourceOptions|RenameSourceImage", &RenameSourceImage, &CMDNotACloneReferenceUpdate},
    {"CloneSourceOptions|NoThumbnail", &KeepThumbnailSize, nullptr},
    {"CloneSourceOptions|SmallThumbnail", &KeepThumbnailSize, nullptr},
    {"CloneSourceOptions|MediumThumbnail", &KeepThumbnailSize, nullptr},
    {"CloneSourceOptions|LargeThumbnail", &KeepThumbnailSize, nullptr},
    {"MenuColorsPal|Use_Clone_Color", &ToggleCloneColour, nullptr},
    {"MenuUnknown|ClonerHardEdge", &SelectCloner<kHard>, nullptr},
    {"MenuUnknown|ClonerSoftEdge", &SelectCloner<kSoft>, nullptr},
};

} // namespace

void attach_clone_source_commands() {
    attach_commands(kCloneRows);
}

} // namespace Zantiq::Orvella::App
