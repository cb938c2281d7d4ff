// The string substitution service: resolving substitution tags and (list,
// index) pairs to display strings with their fixed order of fallbacks,
// searching a string list for a legacy name, the override table, and the
// substitution pair of brush variant files.
#include "resources/substitution.h"

#include "platform/strings/kvo_string.h"
#include "platform/strings/string_conversions.h"
#include "platform/strings/string_table.h"
#include "platform/xml/xml_document.h"
#include "resources/localized_resources.h"
#include "resources/pstrings.h"
#include "resources/resource_files.h"
#include "resources/resource_helper.h"
#include "resources/resource_manager.h"
#include "resources/reverse_lookup.h"
#include "resources/string_encodings.h"
#include "resources/string_lists.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

using Zantiq::Orvella::Platform::String::Table;

const char kTagOpening[] = "<str t=";
const char kTagFormat[] = "<str t=%05hd i=%03hd>";
const char kBrushElement[] = "format-control-parameters";

// The stored text of a widened tag: characters 20 to length - 6 (1-based),
// empty for a tag of 25 characters or fewer.
std::wstring storedText(const std::wstring& tag) {
    if (tag.size() <= 25) return {};
    return tag.substr(19, tag.size() - 25);
}

struct FileClose {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

} // namespace

CStringSubstitution* CStringSubstitution::mypInstance = nullptr;

// ---- lifetime ----

CStringSubstitution* CStringSubstitution::getInstance() {
    if (!mypInstance) mypInstance = new CStringSubstitution;
    return mypInstance;
}

bool CStringSubstitution::initInstance() {
    return getInstance()->mResFile != -1;
}

void CStringSubstitution::shutdown() {
    delete mypInstance;
    mypInstance = nullptr;
}

CStringSubstitution::~CStringSubstitution() {
    if (mResFile != -1) CloseResFile(mResFile);
}

void CStringSubstitution::openResourceFile() {
    if (mResFile != -1) return;
    TKvoStringUTF8 name;
    GetIndexString(name, 4000, 3);
    const short previous = CurResFile();
    TKvoStringUTF8 path;
    if (getLocalizedResource(name, path, false)) mResFile = open_resource_file_fork(path, false);
    UseResFile(previous);
}

// ---- pair lookup ----

bool CStringSubstitution::pairLookup(short list, short index, const std::wstring* legacy,
                                     std::wstring& display) {
    const ResourceHelper scope(mResFile, true);
    if (legacy) {
        const auto found = mOverrides.find(*legacy);
        if (found != mOverrides.end()) {
            display = found->second;
            return true;
        }
    }
    const std::wstring key = IndexStringKey(list, index);
    const Table* table = Table::instance();
    const bool found = table->stringExists(L"Str#", key);
    display = table->getString(L"Str#", key);
    return found;
}

bool CStringSubstitution::getDisplayString(short list, short index, const std::string& legacyUTF8,
                                           std::wstring& out) {
    const std::wstring legacy = utf8_to_w(legacyUTF8);
    std::wstring display;
    const bool found = pairLookup(list, index, &legacy, display);
    if (!display.empty()) out = display;
    return found;
}

bool CStringSubstitution::getDisplayString(short list, short index, const unsigned char* legacy,
                                           unsigned char* out) {
    std::wstring wideLegacy;
    if (legacy) wideLegacy = p2wstring(legacy);
    std::wstring display;
    const bool found = pairLookup(list, index, legacy ? &wideLegacy : nullptr, display);
    if (!display.empty() && out) w2pstrcpy(out, display.c_str());
    return found;
}

bool CStringSubstitution::getDisplayString(short list, short index, const std::string& legacyUTF8,
                                           std::string& out) {
    const std::wstring legacy = utf8_to_w(legacyUTF8);
    std::wstring display;
    const bool found = pairLookup(list, index, &legacy, display);
    if (found && !display.empty()) out = w_to_mb(display);
    return found;
}

// ---- tag lookup ----

bool CStringSubstitution::tagLookup(const std::string& keyUTF8, std::wstring& out) {
    out = utf8_to_w(keyUTF8);
    short list = -1, index = -1;
    if (!getTags(keyUTF8, list, index)) return false;
    std::wstring display;
    if (!getDisplayString(list, index, keyUTF8, display)) {
        const std::wstring tag = utf8_to_w(keyUTF8);
        if (tag.size() >= 26) display = storedText(tag);
        if (display.empty()) display = tag;
    }
    out = display;
    return true;
}

bool CStringSubstitution::getDisplayString(const std::string& keyUTF8, std::wstring& out) {
    return tagLookup(keyUTF8, out);
}

bool CStringSubstitution::getDisplayString(const std::string& keyUTF8, std::string& out) {
    std::wstring display;
    const bool found = tagLookup(keyUTF8, display);
    out = w_to_mb(display);
    return found;
}

bool CStringSubstitution::getDisplayString(const unsigned char* key, unsigned char* out) {
    const TKvoStringUTF8 keyText(key); // null or unconvertible: the empty key
    std::wstring display;
    const bool found = tagLookup(keyText.GetUTF8(), display);
    if (out) TKvoStringUTF8(display).ToPPtr(out);
    return found;
}

bool CStringSubstitution::getDisplayString(const unsigned char* key, unsigned char* out,
                                           CReverseLookup& lookup) {
    const bool found = getDisplayString(key, out);
    if (out && key) lookup.add(out, key);
    return found;
}

bool CStringSubstitution::getDisplayString(const unsigned char* key, std::wstring& out,
                                           CReverseLookup& lookup) {
    unsigned char buffer[256] = {0};
    const bool found = getDisplayString(key, buffer, lookup);
    out = p2wstring(buffer);
    return found;
}

bool CStringSubstitution::getDisplayString(const TKvoStringUTF8& key, unsigned char* out) {
    std::wstring display;
    const bool found = tagLookup(key.GetUTF8(), display);
    if (out) {
        const std::string bytes = w_to_mb(display);
        const std::size_t count = std::min<std::size_t>(bytes.size(), 255);
        out[0] = static_cast<unsigned char>(count);
        std::memcpy(out + 1, bytes.data(), count);
    }
    return found;
}

// ---- tags and legacy names ----

std::string CStringSubstitution::formatTag(short list, short index) {
    char tag[64];
    std::snprintf(tag, sizeof tag, kTagFormat, list, index);
    return tag;
}

bool CStringSubstitution::getTags(const std::string& key, short& list, short& index) {
    if (key.compare(0, sizeof kTagOpening - 1, kTagOpening) != 0) return false;
    return std::sscanf(key.c_str(), kTagFormat, &list, &index) == 2;
}

bool CStringSubstitution::getEmbeddedString(const char* textUTF8, std::wstring& out) {
    if (textUTF8) {
        const std::wstring text = utf8_to_w(textUTF8);
        if (text.size() > 25) out = storedText(text);
    }
    return !out.empty();
}

bool CStringSubstitution::findLegacyName(const unsigned char* legacy, short list,
                                         unsigned char* tag) {
    if (!legacy) return false;
    const ResourceHelper scope(mResFile, true);
    unsigned char candidate[256] = {0};
    if (IndexStringExists(list, 1)) GetIndexString(candidate, list, 1);
    // The list ends at its first missing or empty entry; the index stays a
    // 16-bit number.
    for (int i = 1; candidate[0] != 0; ++i) {
        if (pcomp(candidate, legacy)) {
            const std::string text = formatTag(list, static_cast<short>(i));
            const std::size_t count = std::min<std::size_t>(text.size(), 255);
            tag[0] = static_cast<unsigned char>(count);
            std::memcpy(tag + 1, text.data(), count);
            return true;
        }
        if (i == 32767) break;
        candidate[0] = 0;
        if (IndexStringExists(list, static_cast<short>(i + 1)))
            GetIndexString(candidate, list, static_cast<short>(i + 1));
    }
    return false;
}

bool CStringSubstitution::ConvertLegacyName(TKvoStringUTF8& name, StringSubtitutionTableIDs list) {
    CStringSubstitution* service = getInstance();
    unsigned char legacy[256] = {0};
    // A name with no length-prefixed form matches no entry.
    if (!name.ToPPtr(legacy)) return false;
    unsigned char tag[256] = {0};
    if (!service->findLegacyName(legacy, list, tag)) return false;
    name.FromPPtr(tag);
    return true;
}

bool CStringSubstitution::getKeyFromLegacyString(const TKvoStringUTF8& legacy, short list,
                                                 TKvoStringUTF8& key) {
    unsigned char name[256] = {0};
    unsigned char tag[256] = {0};
    if (legacy.ToPPtr(name) && findLegacyName(name, list, tag)) {
        key.FromPPtr(tag);
        return true;
    }
    key = TKvoStringUTF8();
    return false;
}

bool CStringSubstitution::getKeyFromLegacyString(const unsigned char* legacy, short list,
                                                 unsigned char* key) {
    if (!key) return false;
    key[0] = 0;
    return findLegacyName(legacy, list, key);
}

// ---- overrides ----

void CStringSubstitution::setDisplayString(const std::wstring& key, const std::wstring& display) {
    mOverrides[key] = display;
}

void CStringSubstitution::setDisplayString(const std::wstring& key, const std::wstring& display,
                                           CReverseLookup& lookup) {
    setDisplayString(key, display);
    unsigned char name[256] = {0};
    unsigned char keyText[256] = {0};
    w2pstrcpy(name, display.c_str());
    w2pstrcpy(keyText, key.c_str());
    lookup.add(name, keyText);
}

bool CStringSubstitution::isOverrideKey(const std::wstring& key) const {
    return mOverrides.count(key) != 0;
}

bool CStringSubstitution::getOverrideValue(const std::wstring& key, std::wstring& out) {
    const auto found = mOverrides.find(key);
    if (found == mOverrides.end()) return false;
    out = found->second;
    return true;
}

// ---- brush variant files ----

void XMLCALL CStringSubstitution::BrushXmlTagStart(void* state, const char* element,
                                                   const char** attributes) {
    ParseState* parse = static_cast<ParseState*>(state);
    if (!parse || !element || !attributes || parse->done) return;
    if (std::strcmp(element, kBrushElement) != 0) return;
    for (int i = 0; attributes[i]; i += 2) {
        const char* name = attributes[i];
        const char* value = attributes[i + 1];
        // As atoi reads it, without its undefined overflow.
        const auto number = [value] {
            return static_cast<short>(static_cast<int>(std::strtol(value, nullptr, 10)));
        };
        if (value && std::strcmp(name, "substitution-table") == 0)
            parse->list = number();
        else if (value && std::strcmp(name, "substitution-index") == 0)
            parse->index = number();
        parse->done = parse->list != -1 && parse->index != -1;
        if (parse->done) break;
    }
}

void XMLCALL CStringSubstitution::BrushXmlTagEnd(void* state, const char* element) {
    ParseState* parse = static_cast<ParseState*>(state);
    if (parse && element && std::strcmp(element, kBrushElement) == 0) parse->done = true;
}

bool CStringSubstitution::getSubstitutionIndex(const TKvoStringUTF8& path, short& list,
                                               short& index) {
    // The declared encoding is overridden: brush variant files are read as
    // ISO-8859-1 whatever they say.
    const Zantiq::Orvella::Platform::XML::DocumentParser parser("ISO-8859-1");
    if (!parser.get()) return false;
    ParseState state;
    XML_SetStartElementHandler(parser.get(), BrushXmlTagStart);
    XML_SetUserData(parser.get(), &state);

    std::unique_ptr<std::FILE, FileClose> file(std::fopen(path.GetUTF8(), "rb"));
    if (!file) return false;
    std::string text;
    char piece[4096];
    for (std::size_t got; (got = std::fread(piece, 1, sizeof piece, file.get())) > 0;)
        text.append(piece, got);
    if (std::ferror(file.get())) return false;

    // Handed to the parser whole, as one final piece, so that a long
    // attribute is scanned once: numbers found in a file that then turns out
    // malformed are stored, and the result is false.
    const bool parsed = Zantiq::Orvella::Platform::XML::parseWhole(parser.get(), text);
    if (state.list == -1 || state.index == -1) return false;
    list = state.list;
    index = state.index;
    return parsed;
}
