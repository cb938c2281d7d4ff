// The localised string table: reading string-table XML files (categories of
// keyed texts, with product-name placeholders and menu ampersands handled as
// the file asks) and the lookups by key, by index and by "category|key".
#include "platform/strings/string_table.h"

#include "platform/services/app_services.h"
#include "platform/strings/kvo_string.h"
#include "platform/strings/string_conversions.h"
#include "platform/xml/xml_document.h"

#include <sys/stat.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Zantiq::Orvella::Platform::String {

Table* Table::mpInstance = nullptr;

namespace {

const std::string kFlurrinFeature = "FlurrinPlugin_ui";

// The files of the process-wide table, in loading order; a later file
// overrides an earlier one for the same category and key.
struct TableFile {
    const char* name;
    bool needsFeature;
    bool brandAll;
};
constexpr TableFile kFirstFiles[] = {
    {"Framework/NTS_StringData.xml", false, false},
    {"OrvellaStrings.xml", false, false},
    {"BrandedStrings.xml", false, true},
    {"StringData.xml", false, false},
};
constexpr TableFile kPluginStringFiles[] = {
    {"StringData_qt.xml", true, false},
    {"StringData_plugin.xml", true, false},
};
constexpr TableFile kSubstitutionFiles[] = {
    {"SubstitutionTables.xml", false, false},
};
constexpr TableFile kPluginSubstitutionFiles[] = {
    {"SubstitutionTables_plugin.xml", true, false},
};
constexpr TableFile kLastFiles[] = {
    {"LocalizableConfig.xml", false, false},
};

// Placeholders of branded texts and the brand service that replaces each.
struct Placeholder {
    const wchar_t* text;
    std::wstring (Framework::IBrandServices::*value)() const;
};
const Placeholder kPlaceholders[] = {
    {L"{ShortProductName}", &Framework::IBrandServices::getShortProductName},
    {L"{SimpleProductName}", &Framework::IBrandServices::getSimpleProductName},
    {L"{FullProductName}", &Framework::IBrandServices::getFullProductName},
    {L"{CopyrightYear}", &Framework::IBrandServices::getCopyrightYear},
    {L"{betatag}", &Framework::IBrandServices::getBetaTag},
};

using BrandAsked = std::vector<std::pair<int, std::wstring>>;

// Replaces the first occurrence of each placeholder, asking the brand
// services only for the placeholders that occur; notes each text asked for
// in `asked` when given.
void substituteBrand(std::wstring& text, BrandAsked* asked) {
    for (int i = 0; i < int(std::size(kPlaceholders)); ++i) {
        const Placeholder& p = kPlaceholders[i];
        const std::wstring placeholder = p.text;
        const std::size_t at = text.find(placeholder);
        if (at == std::wstring::npos) continue;
        const Framework::IBrandServices& brand = *_AppServices();
        const std::wstring value = (brand.*p.value)();
        if (asked) asked->emplace_back(i, value);
        text.replace(at, placeholder.size(), value);
    }
}

// Whether the brand services still answer what a fill was given.
bool sameBrandAnswers(const BrandAsked& asked) {
    const Framework::IBrandServices& brand = *_AppServices();
    for (const auto& [i, value] : asked)
        if ((brand.*kPlaceholders[i].value)() != value) return false;
    return true;
}

const std::wstring* attribute(const std::map<std::wstring, std::wstring>& attributes,
                              const wchar_t* name) {
    const auto found = attributes.find(name);
    return found == attributes.end() ? nullptr : &found->second;
}

// "category<separator>key" split at the first separator; false without one.
bool splitCategoryAndKey(const std::wstring& text, wchar_t separator, std::wstring& category,
                         std::wstring& key) {
    const std::size_t at = text.find(separator);
    if (at == std::wstring::npos) return false;
    category = text.substr(0, at);
    key = text.substr(at + 1);
    return true;
}

wchar_t widen(char c) {
    return static_cast<wchar_t>(static_cast<unsigned char>(c));
}

std::wstring missing(const std::wstring& key) {
    return L"?" + key + L"?";
}

// One table file as found: its resolved path (empty when unresolved) and
// what tells a rewritten or replaced file from the one read before.
struct FileStamp {
    std::string path;
    bool brandAll = false;
    bool found = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    long long modified = 0, changed = 0; // nanoseconds
    bool operator==(const FileStamp&) const = default;
};

FileStamp stampOf(const TKvoStringUTF8& resourceName, bool brandAll) {
    FileStamp stamp;
    stamp.brandAll = brandAll;
    TKvoStringUTF8 path;
    if (!_AppServices()->getLocalizedResource(resourceName, path, false)) return stamp;
    stamp.path = std::string(path);
    struct stat st {};
    if (::stat(stamp.path.c_str(), &st) != 0) return stamp;
    stamp.found = true;
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    stamp.size = st.st_size;
    stamp.modified = (long long)st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
    stamp.changed = (long long)st.st_ctim.tv_sec * 1000000000LL + st.st_ctim.tv_nsec;
    return stamp;
}

} // namespace

struct Table::FilledTable {
    std::vector<FileStamp> files;
    BrandAsked brand;
    std::shared_ptr<Categories> categories;
};

Table::FilledTable& Table::lastFill() {
    static FilledTable fill;
    return fill;
}

Table::Categories& Table::editableCategories() {
    ++sRevision;
    if (mCategories.use_count() > 1) mCategories = std::make_shared<Categories>(*mCategories);
    return *mCategories;
}

// ---- the process-wide table ----

Table* Table::instance() {
    if (!mpInstance) {
        // Stored before loading, so that a call made while the files load
        // answers this table instead of making a second one.
        mpInstance = new Table;
        ++sRevision;
        initialize();
    }
    return mpInstance;
}

void Table::initialize() {
    if (!mpInstance) {
        instance(); // creates the table and comes back here
        return;
    }
    std::vector<FileStamp> files;
    const auto listAll = [&files](const auto& list) {
        for (const TableFile& file : list) files.push_back(stampOf(file.name, file.brandAll));
    };
    Framework::IFeatureServices& features = *_AppServices();
    listAll(kFirstFiles);
    if (features.FeatureEnabled(kFlurrinFeature)) listAll(kPluginStringFiles);
    listAll(kSubstitutionFiles);
    if (features.FeatureEnabled(kFlurrinFeature)) listAll(kPluginSubstitutionFiles);
    listAll(kLastFiles);

    // A fresh table filled from the same files as the last fresh one takes
    // its categories (tests and restarts of the shell make the table anew
    // many times over).
    const bool fresh = mpInstance->mCategories->empty();
    FilledTable& last = lastFill();
    if (fresh && last.categories && last.files == files && sameBrandAnswers(last.brand)) {
        mpInstance->mCategories = last.categories;
        ++sRevision;
        return;
    }
    BrandAsked brand;
    mpInstance->mBrandAsked = fresh ? &brand : nullptr;
    for (const FileStamp& file : files)
        if (!file.path.empty()) mpInstance->parseFile(TKvoStringUTF8(file.path.c_str()), file.brandAll, false);
    mpInstance->mBrandAsked = nullptr;
    if (fresh) last = FilledTable{std::move(files), std::move(brand), mpInstance->mCategories};
}

void Table::finalize() {
    delete mpInstance;
    mpInstance = nullptr;
    ++sRevision;
}

// ---- loading ----

bool Table::load(const TKvoStringUTF8& path, bool brandAll, bool stripAmpersand) {
    return parseFile(path, brandAll, stripAmpersand);
}

void Table::initTable(const TKvoStringUTF8& resourceName, bool brandAll, bool stripAmpersand) {
    // The process-wide table is the target whatever object this is; it is
    // made when nobody asked for it yet rather than written through null.
    Table* target = mpInstance ? mpInstance : instance();
    TKvoStringUTF8 path;
    if (!_AppServices()->getLocalizedResource(resourceName, path, false)) return;
    target->parseFile(path, brandAll, stripAmpersand);
}

bool Table::parseFile(const TKvoStringUTF8& path, bool brandAll, bool stripAmpersand) {
    // Table files are UTF-8 whatever their declaration says.
    const XML::DocumentParser parser("UTF-8");
    if (!parser.get()) return false;
    ParseState state;
    state.table = this;
    state.brandAll = brandAll;
    state.stripAmpersand = stripAmpersand;
    state.brandAsked = mBrandAsked;
    return XML::parseXML(parser.get(), path, XMLTagStart, nullptr, nullptr, &state);
}

void XMLCALL Table::XMLTagStart(void* userData, const XML_Char* name, const XML_Char** atts) {
    ParseState* state = static_cast<ParseState*>(userData);
    if (!state || !state->table || !name) return;
    const std::wstring element = utf8_to_w(name);
    if (element != L"category" && element != L"string") return;

    std::map<std::wstring, std::wstring> attributes;
    XML::NodeAttributes::getAttributes(atts, &attributes);
    const std::wstring* key = attribute(attributes, L"key");

    if (element == L"category") {
        // A category without a key leaves the current one and its count.
        if (!key || key->empty()) return;
        state->counter = 0;
        state->category = &state->table->editableCategories()[*key];
        return;
    }

    const std::wstring* value = attribute(attributes, L"value");
    const std::wstring* os = attribute(attributes, L"os");
    if (!key || key->empty() || !value) return;
    if (os && !os->empty() && *os != L"mac") return;
    // A text before the file's first keyed category has nowhere to go.
    if (!state->category) return;

    std::wstring text = *value;
    if (state->stripAmpersand) {
        const std::size_t amp = text.find(L'&');
        if (amp != std::wstring::npos) text.erase(amp, 1);
    }
    const std::wstring* branded = attribute(attributes, L"branded");
    if (state->brandAll || (branded && *branded == L"true")) substituteBrand(text, state->brandAsked);

    Entry& entry = (*state->category)[*key];
    entry.index = static_cast<uint32_t>(state->counter);
    state->counter = static_cast<int32_t>(static_cast<uint32_t>(state->counter) + 1u);
    entry.value = std::move(text);
}

// ---- lookups ----

const Table::Entry* Table::find(const std::wstring& category, const std::wstring& key) const {
    const auto c = mCategories->find(category);
    if (c == mCategories->end()) return nullptr;
    const auto e = c->second.find(key);
    return e == c->second.end() ? nullptr : &e->second;
}

const Table::Category::value_type* Table::findIndex(const std::wstring& category,
                                                    uint32_t index) const {
    const auto c = mCategories->find(category);
    if (c == mCategories->end()) return nullptr;
    for (const auto& item : c->second)
        if (item.second.index == index) return &item;
    return nullptr;
}

std::wstring Table::getString(const std::wstring& category, const std::wstring& key) const {
    const Entry* entry = find(category, key);
    return entry ? entry->value : missing(key);
}

std::wstring Table::getString(const std::wstring& category, const std::wstring& key,
                              bool& found) const {
    const Entry* entry = find(category, key);
    found = entry != nullptr;
    return entry ? entry->value : missing(key);
}

std::wstring Table::getString(const std::wstring& categoryAndKey, char separator) const {
    std::wstring category, key;
    if (!splitCategoryAndKey(categoryAndKey, widen(separator), category, key))
        return categoryAndKey;
    return getString(category, key);
}

std::wstring Table::getString(const std::string& categoryAndKey) const {
    const std::wstring wide = mb_to_w(categoryAndKey);
    std::wstring category, key;
    if (!splitCategoryAndKey(wide, L'|', category, key)) return wide;
    return getString(category, key);
}

std::wstring Table::getString(const std::wstring& category, uint32_t index) const {
    const auto* item = findIndex(category, index);
    return item ? item->second.value : std::wstring();
}

std::wstring Table::getKey(const std::wstring& category, uint32_t index) const {
    const auto* item = findIndex(category, index);
    return item ? item->first : std::wstring();
}

uint32_t Table::getIndex(const std::wstring& category, const std::wstring& key) const {
    const Entry* entry = find(category, key);
    return entry ? entry->index : 0;
}

bool Table::addMissing(const std::wstring& category, const std::wstring& key, const std::wstring& value) {
    if (find(category, key) != nullptr) return false;
    Category& entries = editableCategories()[category];
    uint32_t next = 0;
    for (const auto& item : entries) next = std::max(next, item.second.index + 1u);
    entries[key] = Entry{next, value};
    return true;
}

bool Table::stringExists(const std::wstring& category, const std::wstring& key) const {
    return find(category, key) != nullptr;
}

bool Table::stringExists(const std::wstring& categoryAndKey, char separator) const {
    std::wstring category, key;
    return splitCategoryAndKey(categoryAndKey, widen(separator), category, key) &&
           stringExists(category, key);
}

bool Table::stringExists(const std::string& categoryAndKey, char separator) const {
    return stringExists(mb_to_w(categoryAndKey), separator);
}

void Table::getNTSCategory(const std::string& category, std::vector<std::string>& list) const {
    const auto c = mCategories->find(mb_to_w(category));
    if (c == mCategories->end()) return;
    for (const auto& item : c->second)
        list.push_back(w_to_mb(item.second.value));
}

} // namespace Zantiq::Orvella::Platform::String
