// Two further storage forms of library items: an item kept in a file of its
// own named after its key (XMLLibraryItem; its class reads and writes the
// file), and a store item whose data its class changes in place, so that
// releasing the data always writes it back (MutableDataDBLibraryItem).
#pragma once

#include "content/db_library_item.h"
#include "content/library_item.h"

#include <string>

namespace Zantiq::Orvella::Content {

class XMLLibraryItem : public LibraryItem {
public:
    XMLLibraryItem() = default;
    explicit XMLLibraryItem(const std::wstring& key) : LibraryItem(key) {}
    ~XMLLibraryItem() override = default;

    // In a library, the file name follows the requested key
    // ("<key>.<type word>"), even when the key itself is made unique.
    void SetKey(const std::wstring& key) override;
    // Changes the shown name only: the key, and with it the file, stay.
    bool ReplaceDisplayName(const std::wstring& name) override;
    bool IsLocked() override { return false; }
    using LibraryItem::Save;
    void Save() override { LibraryItem::Save(); }
};

class MutableDataDBLibraryItem : public DBLibraryItem {
public:
    MutableDataDBLibraryItem() = default;
    explicit MutableDataDBLibraryItem(const std::wstring& key) : DBLibraryItem(key) {}
    ~MutableDataDBLibraryItem() override = default;

    // Writes changed data back before dropping it, and then counts the data
    // as changed in every case: its class cannot tell reads from writes.
    void ReleaseData() override;
    // For the item's class: its data was (or may have been) changed in place.
    void MarkDataChanged() { SetDataChanged(true); }
};

} // namespace Zantiq::Orvella::Content
