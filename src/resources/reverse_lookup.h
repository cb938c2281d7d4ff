// The table that turns a display name shown in a list back into the key of
// the record it came from. A name that was never recorded is its own key.
#pragma once

#include "platform/strings/kvo_string.h"

#include <map>

class CReverseLookup {
public:
    CReverseLookup() = default;
    virtual ~CReverseLookup();

    // Records that name stands for key; the last add for a name wins.
    void add(const unsigned char* name, const unsigned char* key);
    // Writes into key (256 bytes) the key recorded for name, or name itself
    // when it was never added. name and key may be the same buffer.
    void getKey(const unsigned char* name, unsigned char* key) const;
    // Replaces the name held in buffer by its key when it was added.
    void convertToKey(unsigned char (&buffer)[256]) const;

private:
    // Looks the name up; false when it was never added.
    bool findKey(const unsigned char* name, unsigned char* key) const;

    std::map<TKvoStringUTF8, TKvoStringUTF8> mTable;
};
