// The process-wide table between brush-category keys (their stored names) and the
// display names shown for them, with run-time override names; filled from a
// brush-category lookup file or entry by entry.
#pragma once

#include "platform/strings/kvo_string.h"

#include <map>
#include <string>

class CCategoryNameLookupTable {
public:
    // The one instance, created empty on first use and never destroyed.
    static CCategoryNameLookupTable* getInstance();

    // Empties the names (not the overrides) and reads "<path>.xml" (a trailing
    // separator of path is dropped first).
    void load(const TKvoStringUTF8& path);
    // names[key] = the display string of (list, index) with key as the legacy text, or
    // key itself when there is none.
    void add(short list, short index, const char* key);
    // overrides[key] = name; both length-prefixed.
    void setName(const unsigned char* key, const unsigned char* name);
    // The override or name of key into name (256 bytes); false, with key copied into
    // name, when neither table holds it.
    bool getName(const unsigned char* key, unsigned char* name);
    // The first key in key order whose name is exactly name into key (256 bytes; may be
    // the same buffer); false with an empty key when none matches.
    bool getKey(const unsigned char* name, unsigned char* key);
    bool isOverrideKey(const std::string& key) const;
    void clear();
    void clearOverrides();

private:
    CCategoryNameLookupTable() = default;

    std::map<std::string, std::string> mNames;
    std::map<std::string, std::string> mOverrides;
};
