// The display-name-to-key table of lists that show names in place of the keys
// their records are stored under.
#include "resources/reverse_lookup.h"

#include <cstring>

CReverseLookup::~CReverseLookup() {
    mTable.clear();
}

void CReverseLookup::add(const unsigned char* name, const unsigned char* key) {
    mTable.insert_or_assign(TKvoStringUTF8(name), TKvoStringUTF8(key));
}

bool CReverseLookup::findKey(const unsigned char* name, unsigned char* key) const {
    const auto found = mTable.find(TKvoStringUTF8(name));
    if (found == mTable.end()) return false;
    // A key without a length-prefixed form comes out as the empty string.
    unsigned char converted[256];
    found->second.ToPPtr(converted);
    std::memcpy(key, converted, size_t(converted[0]) + 1);
    return true;
}

void CReverseLookup::getKey(const unsigned char* name, unsigned char* key) const {
    if (findKey(name, key)) return;
    std::memmove(key, name, size_t(name[0]) + 1);
}

void CReverseLookup::convertToKey(unsigned char (&buffer)[256]) const {
    findKey(buffer, buffer);
}
