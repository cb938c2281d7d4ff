// The look item: its choice, copy and command, and its session operations,
// which the script recorder behind ILookItems carries out.
#include "content/types/look_item.h"

#include "content/library.h"
#include "content/types/look_items.h"
#include "content/types/stored_libraries.h"
#include "databinding/data_source_names.h"
#include "databinding/data_source_registry.h"
#include "databinding/list_data_source.h"

namespace Zantiq::Orvella::Content {

void Look::Select() { OnItemChanged(); }

// release() gives up ownership, so the caller must delete the returned item.
LibraryItem* Look::Clone() {
    auto copy = std::make_unique<Look>();
    *copy = *this;
    return copy.release();
}

// Finds the looks list by name in the registry. With no registry, no such source or one that is
// not a list, the pointer stays null and the call does nothing.
void Look::OnItemChanged() {
    DataBinding::DataSourceRegistry* registry = DataBinding::DataSourceRegistry::instance();
    auto* list = dynamic_cast<DataBinding::IListDataSource*>(
        registry ? registry->find(std::string(DataBinding::DataSourceNames::kLooksList), false) : nullptr);
    if (list) list->notifyPropertyChanged(DataBinding::ListProperty::kSelection);
}

std::unique_ptr<IContentCommand> Look::GetCommand() const { return CommandFor<LookLibraryTraits>(*this); }

// An item outside a library skips the mark but is still played back. The mark comes first and
// stays when playback returns false; the reason text ends here, as callers get only the result.
bool Look::Install() {
    if (Library* library = GetLibrary()) library->onItemInstalledId(GetUniqueId());
    std::string error;
    return LookItems().install(*this, error);
}

bool Look::Capture(std::string& error) { return LookItems().capture(*this, error); }

bool Look::ExportToTextFile(const std::wstring& path, std::string& error) {
    return LookItems().exportToTextFile(*this, path, error);
}

// The work behind this call includes the save, whereas Capture leaves saving to its caller.
bool Look::ImportFromTextFile(const std::wstring& path, Picture::canvas* document, std::string& error) {
    return LookItems().importFromTextFile(*this, path, document, error);
}

} // namespace Zantiq::Orvella::Content
