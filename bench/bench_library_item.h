// A paper-typed library item with no behaviour of its own, for the benchmarks
// that fill, load and exchange item stores, and the writer of such a store.
#pragma once

#include "content/db_library_item.h"
#include "prefs/sqlite_wrapper.h"

#include <functional>
#include <string>

namespace bench_content {

class BenchItem : public Zantiq::Orvella::Content::DBLibraryItem {
public:
    std::string GetType() const override { return "PAPER"; }
    void Select() override {}
    Zantiq::Orvella::Content::LibraryItem* Clone() override { return new BenchItem(); }
};

// Writes an item store at path with rows 1..count of the type, each keyed
// "<prefix> <n>", visible, with the data block the function gives for its
// row and a 2,000-byte icon.
inline void WriteItemStore(const std::string& path, const char* type, int count, const std::string& prefix,
                           const std::function<std::string(int)>& data) {
    CppSQLite3DB db;
    db.open(path.c_str());
    db.execDML(Zantiq::Orvella::Content::DBLibraryItem::kCreateTable);
    CppSQLite3Transaction transaction(db);
    CppSQLite3Statement insert =
        db.compileStatement((std::string("INSERT INTO items VALUES(?,0,'") + type + "',?,?,?);").c_str());
    const std::string icon(2000, '\x7f');
    for (int i = 1; i <= count; ++i) {
        std::string header;
        Zantiq::Orvella::Content::LibraryItem::MakeHeader(
            {{"key", prefix + " " + std::to_string(i)}, {"wsm-visible", "1"}}, header);
        const std::string block = data(i);
        insert.bind(1, i);
        insert.bind(2, reinterpret_cast<const unsigned char*>(header.data()), int(header.size()));
        insert.bind(3, reinterpret_cast<const unsigned char*>(block.data()), int(block.size()));
        insert.bind(4, reinterpret_cast<const unsigned char*>(icon.data()), int(icon.size()));
        insert.execDML();
    }
    insert.finalize();
    transaction.commit();
}

} // namespace bench_content
