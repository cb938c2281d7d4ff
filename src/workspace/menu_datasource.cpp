// Binding list-driven menus to their list data sources, and the tear-off
// backup that empties and refills them.
#include "workspace/menu_datasource.h"

#include "databinding/data_source_registry.h"
#include "platform/core/main_thread.h"
#include "platform/services/user_experience_facets.h"
#include "workspace/workspace_host.h"

#include <charconv>
#include <limits>

using Zantiq::Orvella::DataBinding::DataSourceRegistry;
using Zantiq::Orvella::DataBinding::IListDataSource;
using Zantiq::Orvella::DataBinding::ListDataSource;

namespace {

// Ends each field of the backup text.
constexpr wchar_t kSeparator = L'\xFFFF';
// Starts a text carried with its length: the marker, the length in decimal
// digits, ':', then exactly that many characters.
constexpr wchar_t kCountedText = L'\xFFFE';

// Whether a text can stand as a field of its own: the plain fields are what
// the backup has always held, and nothing in them can be mistaken.
bool isPlainText(const std::wstring& text) {
    return !text.empty() && text.front() != L' ' && text.back() != L' ' &&
           text.front() != kCountedText && text.find(kSeparator) == std::wstring::npos;
}

void appendText(std::wstring& out, const std::wstring& text) {
    if (!isPlainText(text)) {
        out += kCountedText;
        out += std::to_wstring(text.size());
        out += L':';
    }
    out += text;
    out += kSeparator;
}

// Reads an unsigned decimal number of the whole range [from, to).
bool readNumber(const std::wstring& text, std::size_t from, std::size_t to, unsigned long long& value) {
    if (from >= to || to - from > 20) return false;
    unsigned long long result = 0;
    for (std::size_t i = from; i < to; ++i) {
        const wchar_t c = text[i];
        if (c < L'0' || c > L'9') return false;
        const unsigned digit = unsigned(c - L'0');
        if (result > (std::numeric_limits<unsigned long long>::max() - digit) / 10) return false;
        result = result * 10 + digit;
    }
    value = result;
    return true;
}

struct BackupItem {
    std::wstring text;
    bool enabled;
};

// Reads a backup text whole; false when it is malformed.
bool parseBackup(const std::wstring& text, std::vector<BackupItem>& items, unsigned long long& selected) {
    std::size_t at = 0;
    for (;;) {
        std::wstring itemText;
        if (at < text.size() && text[at] == kCountedText) {
            const std::size_t colon = text.find(L':', at + 1);
            unsigned long long length = 0;
            if (colon == std::wstring::npos || !readNumber(text, at + 1, colon, length)) return false;
            const std::size_t start = colon + 1;
            if (length > text.size() - start) return false;
            const std::size_t end = start + std::size_t(length);
            if (end >= text.size() || text[end] != kSeparator) return false;
            itemText = text.substr(start, std::size_t(length));
            at = end + 1;
        } else {
            const std::size_t end = text.find(kSeparator, at);
            // The last field, without a separator, is the selected index.
            if (end == std::wstring::npos) return readNumber(text, at, text.size(), selected);
            itemText = text.substr(at, end - at);
            at = end + 1;
        }
        const std::size_t flagEnd = text.find(kSeparator, at);
        if (flagEnd == std::wstring::npos) return false;
        const std::wstring flag = text.substr(at, flagEnd - at);
        if (flag != L"true" && flag != L"false") return false;
        items.push_back({std::move(itemText), flag == L"true"});
        at = flagEnd + 1;
    }
}

// The legacy menu the framework keeps for a menu GUID; nothing here uses it.
void askForLegacyMenu(const std::string& menuGuid) {
    if (Zantiq::Orvella::Framework::IUserExperience* ux =
            Zantiq::Orvella::Workspace::WorkspaceHost::get().experience())
        (void)ux->menuService().legacyMenu(menuGuid);
}

} // namespace

std::map<std::string, std::unique_ptr<MenuHandleDatasource>>& MenuHandleDatasource::instances() {
    // mgInstances: the bindings live until clear, in practice until the end.
    static std::map<std::string, std::unique_ptr<MenuHandleDatasource>> mgInstances;
    return mgInstances;
}

MenuHandleDatasource::MenuHandleDatasource(IListDataSource* list)
    : listSource(nullptr) {
    watch(list);
}

void MenuHandleDatasource::watch(IListDataSource* list) {
    listSource = list;
    listGone = false;
    handler = std::make_unique<Zantiq::Orvella::DataBinding::EventHandler<MenuHandleDatasource>>(
        std::string(), this, &MenuHandleDatasource::onMenuChanged, &MenuHandleDatasource::onListGone);
    // Only to hear of the list's end: a binding must not outlive its list.
    if (list != nullptr) list->PropertyChanged()->registerForEvent(handler.get());
}

void MenuHandleDatasource::onListGone(Zantiq::Orvella::DataBinding::IEvent*) {
    listSource = nullptr;
    listGone = true;
    backupText.clear();
}

MenuHandleDatasource::~MenuHandleDatasource() = default;

void MenuHandleDatasource::bridge(const std::string& dataSourceName, const std::string& menuGuid,
                                  const std::string& itemCommandGuid) {
    ORVELLA_ASSERT_MAIN_THREAD();
    askForLegacyMenu(menuGuid);
    auto& bindings = instances();
    const auto found = bindings.find(dataSourceName);
    // The first binding of a name stays, unless its list has gone since.
    if (found != bindings.end() && !found->second->listGone) return;
    auto* list = dynamic_cast<IListDataSource*>(DataSourceRegistry::instance()->find(dataSourceName, true));
    if (!itemCommandGuid.empty())
        if (auto* shortList = dynamic_cast<ListDataSource<short>*>(list)) shortList->setItemCommand(itemCommandGuid);
    if (found != bindings.end()) {
        found->second->watch(list);
        return;
    }
    bindings[dataSourceName].reset(new MenuHandleDatasource(list));
}

void MenuHandleDatasource::setType(const std::string& dataSourceName, buildType newType) {
    ORVELLA_ASSERT_MAIN_THREAD();
    const auto found = instances().find(dataSourceName);
    if (found != instances().end()) found->second->type = newType;
}

void MenuHandleDatasource::onCommand(const std::string& dataSourceName, std::int32_t item) {
    ORVELLA_ASSERT_MAIN_THREAD();
    const auto found = instances().find(dataSourceName);
    if (found == instances().end()) return;
    MenuHandleDatasource& binding = *found->second;
    const std::int64_t index = std::int64_t(item) - binding.mOffset - 1;
    if (binding.listSource == nullptr || index < 0) return;
    const unsigned long at = static_cast<unsigned long>(index);
    if (binding.type == buildToggle)
        binding.listSource->setIsEnabledAtIndex(at, !binding.listSource->getIsEnabledAtIndex(at));
    else
        binding.listSource->setSelectedIndex(at);
}

void MenuHandleDatasource::tearoff(bool start) {
    ORVELLA_ASSERT_MAIN_THREAD();
    // Name order; a binding made by a listener meanwhile joins the next tear-off.
    std::vector<MenuHandleDatasource*> bindings;
    for (const auto& [name, binding] : instances()) bindings.push_back(binding.get());
    for (MenuHandleDatasource* binding : bindings) {
        if (start)
            binding->backup();
        else
            binding->restore();
    }
}

std::int32_t MenuHandleDatasource::offset(const std::string& dataSourceName) {
    const auto found = instances().find(dataSourceName);
    return found == instances().end() ? 0 : found->second->mOffset;
}

void MenuHandleDatasource::clear(const std::string& dataSourceName) {
    ORVELLA_ASSERT_MAIN_THREAD();
    const auto found = instances().find(dataSourceName);
    if (found == instances().end()) return;
    std::unique_ptr<MenuHandleDatasource> binding = std::move(found->second);
    instances().erase(found);
    binding->handler.reset();
}

bool MenuHandleDatasource::isBound(const std::string& dataSourceName) {
    return instances().count(dataSourceName) != 0;
}

IListDataSource* MenuHandleDatasource::listOf(const std::string& dataSourceName) {
    const auto found = instances().find(dataSourceName);
    return found == instances().end() ? nullptr : found->second->listSource;
}

bool MenuHandleDatasource::isTornOff(const std::string& dataSourceName) {
    const auto found = instances().find(dataSourceName);
    return found != instances().end() && !found->second->backupText.empty();
}

std::wstring MenuHandleDatasource::backupTextOf(const IListDataSource& list) {
    std::wstring text;
    for (unsigned long i = 0; i < list.count(); ++i) {
        appendText(text, list.getValueAtIndex(i));
        text += list.getIsEnabledAtIndex(i) ? L"true" : L"false";
        text += kSeparator;
    }
    text += std::to_wstring(static_cast<unsigned long long>(list.getSelectedIndex()));
    return text;
}

bool MenuHandleDatasource::restoreFromText(const std::wstring& text, ListDataSource<short>& list) {
    std::vector<BackupItem> items;
    unsigned long long selected = 0;
    if (!parseBackup(text, items, selected)) return false;
    list.batchChange(true);
    list.clear();
    for (const BackupItem& item : items) {
        list.addBack(short(0), item.text);
        list.setIsEnabledAtIndex(list.count() - 1, item.enabled);
    }
    const unsigned long index = selected > std::numeric_limits<unsigned long>::max()
                                    ? Zantiq::Orvella::DataBinding::NoSelection
                                    : static_cast<unsigned long>(selected);
    list.setSelectedIndex(index);
    list.batchChange(false);
    return true;
}

void MenuHandleDatasource::backup() {
    if (type == buildKeep || listSource == nullptr) return;
    if (dynamic_cast<ListDataSource<short>*>(listSource) == nullptr) return;
    if (!backupText.empty()) return; // the first backup of a tear-off stays
    backupText = backupTextOf(*listSource);
    listSource->clear();
}

void MenuHandleDatasource::restore() {
    if (type == buildKeep || listSource == nullptr || backupText.empty()) return;
    auto* list = dynamic_cast<ListDataSource<short>*>(listSource);
    if (list == nullptr) return;
    // The text is this binding's own; a malformed one cannot arise, and
    // would leave the list as it is rather than half-filled.
    (void)restoreFromText(backupText, *list);
    backupText.clear();
}
