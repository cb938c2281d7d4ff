// The libraries of 2,000 items a benchmark's workspace holds: one stored
// library per type, under the type's start-up default name, so the
// workspace's start-up steps open it.
#pragma once

#include "content/db_library_item.h"
#include "content/types/stored_libraries.h"
#include "content/types/typed_libraries.h"
#include "platform/strings/string_conversions.h"
#include "prefs/sqlite_wrapper.h"

#include <filesystem>
#include <string>

inline constexpr int kItemsPerLibrary = 2000;

// One type's library in the workspace, under its start-up default name:
// <workspace>/<folder>/<default key>/Bench.<ext> with kItemsPerLibrary rows.
inline void WriteStore(const std::string& workspace, const std::string& folder, const std::string& key,
                       const std::string& extension, const std::string& type) {
    using Zantiq::Orvella::Content::DBLibraryItem;
    using Zantiq::Orvella::Content::LibraryItem;
    const std::string library = workspace + "/" + folder + "/" + key;
    std::filesystem::create_directories(library);
    CppSQLite3DB db;
    db.open((library + "/Bench." + extension).c_str());
    db.execDML(DBLibraryItem::kCreateTable);
    CppSQLite3Transaction transaction(db);
    CppSQLite3Statement insert = db.compileStatement(("INSERT INTO items VALUES(?,0,'" + type + "',?,?,?);").c_str());
    const std::string icon(512, '\x7f');
    for (int i = 1; i <= kItemsPerLibrary; ++i) {
        std::string header;
        LibraryItem::MakeHeader({{"key", "Item " + std::to_string(i)}, {"wsm-visible", "1"}}, header);
        insert.bind(1, i);
        insert.bind(2, reinterpret_cast<const unsigned char*>(header.data()), int(header.size()));
        insert.bind(3, reinterpret_cast<const unsigned char*>(icon.data()), int(icon.size()));
        insert.bind(4, reinterpret_cast<const unsigned char*>(icon.data()), int(icon.size()));
        insert.execDML();
    }
    insert.finalize();
    transaction.commit();
}

template <class Traits> void WriteStoreOf(const std::string& workspace) {
    WriteStore(workspace, w_to_utf8(Traits::kFolder), w_to_utf8(Zantiq::Orvella::Content::StartupDefaultKey<Traits>()),
               w_to_utf8(Traits::kExtension), Traits::kItemType);
}

// Every stored-item type (lightings, looks, nozzles, both portfolios and
// patterns) with one library of kItemsPerLibrary items.
inline void WriteEveryStore(const std::string& workspace) {
    using namespace Zantiq::Orvella::Content;
    WriteStoreOf<LightingLibraryTraits>(workspace);
    WriteStoreOf<LookLibraryTraits>(workspace);
    WriteStoreOf<NozzleLibraryTraits>(workspace);
    WriteStoreOf<PortfolioSelectionLibraryTraits>(workspace);
    WriteStoreOf<PortfolioImageLibraryTraits>(workspace);
    WriteStoreOf<PatternLibraryTraits>(workspace);
}
