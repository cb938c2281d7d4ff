// The file-per-item and mutable-data storage forms: the XML item's file name
// follows its requested key, its display name changes alone; the mutable item
// writes its data back when released and counts it changed afterwards.
#include "content/storage_items.h"
#include "content_test_support.h"

#include <gtest/gtest.h>

#include <cstring>

namespace content_test {
namespace {

// The least that makes the XML item concrete. Saving, loading and erasing do nothing, so the tests
// see only how key, file name and display name are kept in memory.
class FileItem : public XMLLibraryItem {
public:
    using XMLLibraryItem::XMLLibraryItem;
    std::string GetType() const override { return "FILE"; }
    void Select() override {}
    LibraryItem* Clone() override { return new FileItem(GetKey()); }
    using XMLLibraryItem::Save;
    void Save(const std::wstring&) override {}
    bool Erase() override { return false; }
    bool SaveHeader() override { return false; }
    bool Load() override { return false; }
};

// Keeps the base class's own storage, so saving and releasing really go to a store file.
class ScriptLikeItem : public MutableDataDBLibraryItem {
public:
    using MutableDataDBLibraryItem::MutableDataDBLibraryItem;
    std::string GetType() const override { return "SCRIPT"; }
    void Select() override {}
    LibraryItem* Clone() override { return new ScriptLikeItem(GetKey()); }
};

TEST(XmlItem, FileNameFollowsTheRequestedKey) {
    PaperLibrary library;
    auto* taken = new FileItem(L"Taken");
    library.Add(taken, false);
    auto* item = new FileItem(L"Mine");
    library.Add(item, false);
    item->SetFileName(L"Mine.paper");

    item->SetKey(L"Mine");
    EXPECT_EQ(item->GetFileName(), L"Mine.paper") << "the same key changes nothing";
    // The key is already held in this library. The file name follows the key asked for, while the
    // key itself gets a suffix, so the two differ afterwards.
    item->SetKey(L"Taken");
    EXPECT_EQ(item->GetFileName(), L"Taken.paper");
    EXPECT_NE(item->GetKey(), L"Taken") << "the key itself is made unique";
    // `rfind` with position 0 can match only at the start, so this tests for a prefix and leaves
    // the suffix open.
    EXPECT_EQ(item->GetKey().rfind(L"Taken-", 0), 0u) << std::string(item->GetKey().begin(), item->GetKey().end());

    FileItem loose(L"Loose");
    loose.SetFileName(L"Loose.x");
    // This item is in no library, and here a new key leaves the file name alone.
    loose.SetKey(L"Other");
    EXPECT_EQ(loose.GetKey(), L"Other");
    EXPECT_EQ(loose.GetFileName(), L"Loose.x");
    EXPECT_FALSE(loose.IsLocked());
}

TEST(XmlItem, DisplayNameChangesWithoutTheKey) {
    FileItem item(L"Key");
    // Setting the name it already has returns false and marks nothing as changed.
    EXPECT_FALSE(item.ReplaceDisplayName(item.GetDisplayName()));
    EXPECT_FALSE(item.HeaderChanged());
    EXPECT_FALSE(item.DisplayNameEdited());
    EXPECT_TRUE(item.ReplaceDisplayName(L"Shown"));
    EXPECT_EQ(item.GetDisplayName(), L"Shown");
    EXPECT_EQ(item.GetKey(), L"Key");
    EXPECT_TRUE(item.HeaderChanged());
    EXPECT_TRUE(item.DisplayNameEdited());
}

TEST(MutableItem, ReleasingWritesChangedDataBackAndStaysChanged) {
    ScriptLikeItem empty(L"empty");
    empty.ReleaseData();
    EXPECT_TRUE(empty.DataChanged()) << "released with nothing held, it still counts as changed";

    ScratchFolder scratch{"orvella-mutable-"};
    const std::wstring folder = W(scratch.folder("store") + "/");
    ScriptLikeItem item(L"script");
    const unsigned char bytes[4] = {1, 2, 3, 4};
    item.SetData(bytes, 4);
    // This is the only place the folder and file are named, so the release further down has to
    // write back to this same store.
    item.Save(folder, L"Default.script");
    // The item's class changes its bytes in place.
    unsigned long size = 0;
    auto* data = const_cast<unsigned char*>(item.GetData(size));
    ASSERT_EQ(size, 4u);
    data[2] = 99;
    // The write went through a raw pointer, which the item cannot notice; without this mark it
    // would not know that there is something to write back.
    item.MarkDataChanged();
    item.ReleaseData();
    EXPECT_FALSE(item.HasData());
    EXPECT_TRUE(item.DataChanged());
    // The bytes were dropped by the release, so this call has to read them from the store again.
    const unsigned char* reloaded = item.GetData(size);
    ASSERT_NE(reloaded, nullptr);
    EXPECT_EQ(reloaded[2], 99) << "the change was written before the bytes went";
}

} // namespace
} // namespace content_test
