// The library item base: names, ids, visibility, icon, header and links.
#include "content/library_item.h"

#include "content/library.h"
#include "platform/prefvalues/qzv_pref.h"
#include "platform/strings/string_conversions.h"
#include "platform/xml/xml_document.h"
#include "resources/substitution.h"

#include <algorithm>
#include <string_view>

namespace Zantiq::Orvella::Content {

namespace {

// The token starting at or after pos (delimiters skipped, spaces trimmed);
// pos moves past it.
std::wstring NextIdToken(const std::wstring& text, std::size_t& pos) {
    while (pos < text.size() && text[pos] == L'|')
        ++pos;
    const std::size_t start = pos;
    while (pos < text.size() && text[pos] != L'|')
        ++pos;
    std::wstring token = text.substr(start, pos - start);
    const std::size_t first = token.find_first_not_of(L' ');
    if (first == std::wstring::npos) return {};
    const std::size_t last = token.find_last_not_of(L' ');
    return token.substr(first, last - first + 1);
}

} // namespace

std::vector<std::wstring> SplitIdTokens(const std::wstring& text) {
    std::vector<std::wstring> tokens;
    std::size_t pos = 0;
    for (;;) {
        std::wstring token = NextIdToken(text, pos);
        if (token.empty()) break;
        tokens.push_back(std::move(token));
    }
    return tokens;
}

std::wstring FirstIdToken(const std::wstring& text) {
    std::size_t pos = 0;
    return NextIdToken(text, pos);
}

LibraryItem& LibraryItem::operator=(LibraryItem& other) {
    Attributes attributes;
    other.SaveAttributes(attributes);
    LoadAttributes(attributes);
    if (!other.mIcon.empty()) mIcon = other.mIcon;
    mHeaderChanged = true;
    mReadLocation.clear();
    mWriteLocation.clear();
    return *this;
}

std::wstring LibraryItem::GetDisplayName() const {
    if (!mDisplayName.empty()) return mDisplayName;
    return GetNameFromKey();
}

std::wstring LibraryItem::GetNameFromKey() const {
    std::wstring shown;
    CStringSubstitution::getInstance()->getDisplayString(w_to_utf8(mKey), shown);
    return shown;
}

const unsigned char* LibraryItem::GetIcon(unsigned long& size) const {
    size = static_cast<unsigned long>(mIcon.size());
    return mIcon.empty() ? nullptr : mIcon.data();
}

void LibraryItem::SetKey(const std::wstring& key) {
    if (key == mKey) return;
    const std::wstring use = mLibrary ? mLibrary->GetUniqueKeySimilarTo(key) : key;
    if (use == mKey) return;
    if (mLibrary) mLibrary->KeyChanged(mKey, use);
    mKey = use;
    mHeaderChanged = true;
}

void LibraryItem::SetVisible(bool visible) {
    if (visible == mVisible || !mLibrary) return;
    if (!visible && mLibrary->CountVisible() <= 1) return;
    mVisible = visible;
    Library::ItemList& list = mLibrary->List();
    list.setIsEnabledAtIndex(list.getIndexOfKey(this), visible);
    mHeaderChanged = true;
}

void LibraryItem::SaveAttributes(Attributes& attributes) const {
    attributes["key"] = w_to_utf8(mKey);
    attributes["wsm-visible"] = mVisible ? "1" : "0";
}

void LibraryItem::LoadAttributes(Attributes& attributes) {
    SetKey(utf8_to_w(attributes["key"]));
    const bool visible = QzvPref::FromString<bool>(utf8_to_w(attributes["wsm-visible"]));
    SetVisible(visible);
    mHeaderChanged = false;
}

void LibraryItem::Save() {
    if (mFileName.empty() && mLibrary) mFileName = L"Default." + mLibrary->getDefaultExt();
    Save(mFileName);
}

void LibraryItem::Save(const std::wstring& folder, const std::wstring& fileName) {
    mReadLocation = folder;
    mWriteLocation = folder;
    Save(fileName);
}

bool LibraryItem::InitDisplayName_nosave(const std::wstring& name) {
    if (name == mDisplayName) return false;
    mDisplayName = name;
    mDisplayNameEdited = false;
    return true;
}

bool LibraryItem::ReplaceDisplayName(const std::wstring& name) {
    SetKey(name);
    mDisplayName.clear();
    return true;
}

void LibraryItem::replaceContentLink(const std::wstring& link) {
    const std::wstring field = FirstIdToken(link);
    if (field.empty()) return;
    for (auto& pair : mContentLinks)
        if (FirstIdToken(pair.second) == field) pair.second = link;
}

std::wstring LibraryItem::GenerateUniqueId(int n) const {
    // Joined directly: a loading asks for every item's id, and a stream per id
    // costs more than the id. The number as the classic locale prints it.
    std::wstring id;
    if (mLibrary) id = mLibrary->getDefaultExt() + L'|' + mLibrary->GetKey() + L'|';
    id += mFileName;
    id += L'|';
    id += std::to_wstring(n);
    return id;
}

std::wstring LibraryItem::GetReadPath() const {
    if (!mReadLocation.empty()) return mReadLocation;
    return mLibrary ? mLibrary->GetReadPath() : std::wstring();
}

std::wstring LibraryItem::GetWritePath() const {
    if (!mWriteLocation.empty()) return mWriteLocation;
    return mLibrary ? mLibrary->GetWritePath() : std::wstring();
}

std::wstring LibraryItem::GetWritePathMade() const {
    if (mWriteLocation.empty() && mLibrary) mLibrary->Validate();
    return GetWritePath();
}

void LibraryItem::SetIcon(const unsigned char* bytes, unsigned long size) {
    if (!bytes || size == 0)
        mIcon.clear();
    else
        mIcon.assign(bytes, bytes + size);
}

void LibraryItem::AssignIcon(unsigned char* bytes, unsigned long size) {
    SetIcon(bytes, size);
    delete[] bytes;
}

namespace {

// A field whose name could not be an element's is written as this element,
// the name percent-encoded in its attribute.
constexpr const char* kNamedField = "field";
constexpr const char* kFieldName = "name";

bool SimpleNameStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':';
}
bool SimpleNameCharacter(char c) {
    return SimpleNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// Whether the header reader takes name as an element's name: plain ASCII
// names at once, any other as the parser finds it.
bool IsElementName(const std::string& name) {
    if (name.empty()) return false;
    if (SimpleNameStart(name[0]) && std::all_of(name.begin(), name.end(), SimpleNameCharacter)) return true;
    Platform::XML::Document probe;
    return probe.loadFromMemory("<" + name + "/>") && probe.root && probe.root->name == name;
}

// A header as MakeHeader writes plain fields: the declaration, a root and
// one element per field holding printable ASCII text with no reference or
// markup, layout (line feeds, tabs, spaces) between the elements. Read
// without the XML parser into `out`, as the parser reads it; false, with
// nothing decided, for any other text, which goes to the parser.
bool ReadPlainHeader(std::string_view text, LibraryItem::Attributes& out) {
    constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";
    if (text.substr(0, kDeclaration.size()) != kDeclaration) return false;
    std::size_t at = kDeclaration.size();
    const auto layout = [&] {
        while (at < text.size() && (text[at] == '\n' || text[at] == '\t' || text[at] == ' ')) ++at;
    };
    const auto take = [&](char c) {
        if (at >= text.size() || text[at] != c) return false;
        ++at;
        return true;
    };
    // A name of letters, digits, '_', '-' and '.' that starts with a letter or '_'.
    const auto name = [&](std::string_view& found) {
        const std::size_t start = at;
        if (at >= text.size() || !(SimpleNameStart(text[at]) && text[at] != ':')) return false;
        while (++at < text.size() && SimpleNameCharacter(text[at]) && text[at] != ':') {
        }
        found = text.substr(start, at - start);
        return true;
    };
    const auto endTag = [&](std::string_view named) {
        if (!take('<') || !take('/') || text.substr(at, named.size()) != named) return false;
        at += named.size();
        return take('>');
    };
    std::string_view root;
    layout();
    if (!take('<') || !name(root) || !take('>')) return false;
    LibraryItem::Attributes fields;
    for (;;) {
        layout();
        if (text.substr(at, 2) == "</") break;
        std::string_view field;
        if (!take('<') || !name(field)) return false;
        std::string_view value;
        if (take('/')) {
            if (!take('>')) return false;
        } else {
            if (!take('>')) return false;
            const std::size_t start = at;
            while (at < text.size() && text[at] >= 0x20 && text[at] < 0x7F && text[at] != '<' && text[at] != '&' &&
                   text[at] != '>')
                ++at;
            value = text.substr(start, at - start);
            if (!endTag(field)) return false;
        }
        fields[std::string(field)] = std::string(value);
    }
    if (!endTag(root)) return false;
    layout();
    if (at != text.size()) return false;
    out = std::move(fields);
    return true;
}

} // namespace

bool LibraryItem::MakeHeader(const Attributes& attributes, std::string& text) {
    Platform::XML::Document document;
    Platform::XML::Node* root = document.create("header");
    for (const auto& [name, value] : attributes) {
        Platform::XML::Node* child = nullptr;
        if (IsElementName(name)) {
            child = root->children.create(name);
        } else {
            child = root->children.create(kNamedField);
            child->attributes.set(kFieldName, Platform::XML::percentEncodeBytes(name));
        }
        child->value = value;
    }
    text.clear();
    document.saveToMemory(text);
    return true;
}

bool LibraryItem::ReadHeader(const std::string& text, Attributes& attributes) {
    // Most headers are plain fields, read at once; the parser reads the rest.
    if (ReadPlainHeader(text, attributes)) return !attributes.empty();
    Platform::XML::Document document;
    if (!document.loadFromMemory(text) || !document.root) return false;
    attributes.clear();
    for (const Platform::XML::Node* child : document.root->children) {
        std::string name = child->name;
        // Only a name MakeHeader could not have written as an element is
        // taken from the attribute, so headers of elements read as they did.
        std::string named;
        if (name == kNamedField && child->attributes.contains(kFieldName) &&
            Platform::XML::percentDecodeBytes(child->attributes[kFieldName], named) && !IsElementName(named))
            name = std::move(named);
        attributes[name] = child->value;
    }
    return !attributes.empty();
}

void LibraryItem::fillContentLinks(ContentLinks& links) const {
    links.insert(links.end(), mContentLinks.begin(), mContentLinks.end());
}

void LibraryItem::addContentLinks(const ContentLinks& links) {
    mContentLinks.insert(mContentLinks.end(), links.begin(), links.end());
}

void LibraryItem::resetContentLinks() {
    for (auto& pair : mContentLinks)
        pair.second = pair.first;
    installContentLinks();
}

} // namespace Zantiq::Orvella::Content
