// The brush-category name table and its lookup-file reader. The file is line based:
// a first line with the root element, then one entry per line whose three quoted
// values are the string list number, the entry index and the key.
#include "resources/category_names.h"

#include "platform/file/kvo_file.h"
#include "resources/pstrings.h"
#include "resources/string_encodings.h"
#include "resources/substitution.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr size_t kLineBuffer = 512;
constexpr size_t kMaxPascal = 255;
constexpr const char* kMarker = "<brush-category-lookup>";

// Writes text up to its first zero byte, cut to 255 bytes, as a length-prefixed string.
void toPascal(const std::string& text, unsigned char* out) {
    size_t n = std::min(std::strlen(text.c_str()), kMaxPascal);
    std::memcpy(out + 1, text.data(), n);
    out[0] = static_cast<unsigned char>(n);
}

// Splits at double quotes: runs of quotes are one separator, empty pieces are skipped.
std::vector<std::string> quotedPieces(const char* line) {
    std::vector<std::string> pieces;
    const char* p = line;
    while (*p != '\0') {
        while (*p == '"')
            ++p;
        const char* start = p;
        while (*p != '\0' && *p != '"')
            ++p;
        if (p > start)
            pieces.emplace_back(start, p);
    }
    return pieces;
}

// A decimal number read as atoi reads it, then taken as a signed 16-bit value.
short readShort(const std::string& text) {
    const long v = std::strtol(text.c_str(), nullptr, 10);
    return static_cast<short>(static_cast<int>(v));
}

} // namespace

CCategoryNameLookupTable* CCategoryNameLookupTable::getInstance() {
    static CCategoryNameLookupTable* instance = new CCategoryNameLookupTable();
    return instance;
}

void CCategoryNameLookupTable::load(const TKvoStringUTF8& path) {
    mNames.clear();
    TKvoStringUTF8 file(path);
    const unsigned long length = file.Length();
    if (length > 0 && file.IsCharAt(length - 1, TKvoFile::GetSeparator()))
        file.EraseStr(length - 1, 1);
    file += TKvoStringUTF8(".xml");

    std::FILE* f = std::fopen(file.GetUTF8(), "r");
    if (f == nullptr)
        return;
    char line[kLineBuffer];
    if (std::fgets(line, sizeof line, f) == nullptr || std::feof(f) ||
        std::strstr(line, kMarker) == nullptr) {
        std::fclose(f);
        return;
    }
    while (std::fgets(line, sizeof line, f) != nullptr) {
        const std::vector<std::string> pieces = quotedPieces(line);
        if (pieces.size() < 6)
            break;
        const short list = readShort(pieces[1]);
        const short index = readShort(pieces[3]);
        const std::string key = pieces[5].substr(0, kMaxPascal);
        if (list < 1 || index < 1 || key.empty())
            break;
        add(list, index, key.c_str());
        if (std::feof(f))
            break;
    }
    std::fclose(f);
}

void CCategoryNameLookupTable::add(short list, short index, const char* key) {
    const std::string k = key != nullptr ? key : "";
    std::string display;
    if (!CStringSubstitution::getInstance()->getDisplayString(list, index, k, display))
        display = k;
    mNames[k] = display;
}

void CCategoryNameLookupTable::setName(const unsigned char* key, const unsigned char* name) {
    mOverrides[p2string(key)] = p2string(name);
}

bool CCategoryNameLookupTable::getName(const unsigned char* key, unsigned char* name) {
    const std::string k = p2string(key);
    auto it = mOverrides.find(k);
    if (it == mOverrides.end()) {
        it = mNames.find(k);
        if (it == mNames.end()) {
            pstrcpy(name, key);
            return false;
        }
    }
    toPascal(it->second, name);
    return true;
}

bool CCategoryNameLookupTable::getKey(const unsigned char* name, unsigned char* key) {
    const std::string n = p2string(name);
    for (const auto& [k, v] : mNames) {
        if (v == n) {
            toPascal(k, key);
            return true;
        }
    }
    key[0] = 0;
    return false;
}

bool CCategoryNameLookupTable::isOverrideKey(const std::string& key) const {
    return mOverrides.count(key) != 0;
}

void CCategoryNameLookupTable::clear() { mNames.clear(); }

void CCategoryNameLookupTable::clearOverrides() { mOverrides.clear(); }
