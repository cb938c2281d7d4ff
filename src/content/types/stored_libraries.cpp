// The start-up default library of the lightings, which the string table names.
#include "content/types/stored_libraries.h"

#include "platform/strings/string_table.h"

namespace Zantiq::Orvella::Content {

template <> std::wstring StartupDefaultKey<LightingLibraryTraits>() {
    return Platform::String::Table::instance()->getString(L"NTS_General", L"DefaultLightingLibrary");
}

} // namespace Zantiq::Orvella::Content
