// The process-wide table of the program's texts: captions, messages, indexed
// string lists and fixed names, looked up by category and key. It fills itself
// from the localised string-table XML files on first use; further files of the
// same format may be loaded into it or into tables of their own.
#pragma once

#include <cstdint>
#include <expat.h>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class TKvoStringUTF8;

namespace Zantiq::Orvella::Platform::String {

class Table {
public:
    // One text and its position within the category element that defined it.
    struct Entry {
        uint32_t index = 0;
        std::wstring value;
    };
    using Category = std::map<std::wstring, Entry>;

    // What the start-element handler needs while one file is read.
    struct ParseState {
        Table* table = nullptr;
        Category* category = nullptr; // none until a keyed category element
        int32_t counter = 0;
        bool brandAll = false;       // every text of the file is branded
        bool stripAmpersand = false; // drop the first "&" of every text
        // When set, each brand text asked for: its placeholder's number and value.
        std::vector<std::pair<int, std::wstring>>* brandAsked = nullptr;
    };

    Table() = default;
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    // The process-wide table, created and filled on first use.
    static Table* instance();
    // Loads the fixed list of table files into the process-wide table.
    static void initialize();
    // Destroys the process-wide table; a later instance() makes a fresh one.
    static void finalize();

    // Reads the file at the full path into this table; true when the file
    // existed and parsed.
    bool load(const TKvoStringUTF8& path, bool brandAll, bool stripAmpersand);
    // Resolves a resource name and reads the file into the process-wide
    // table, whichever object it is called on; an unresolved name is skipped.
    void initTable(const TKvoStringUTF8& resourceName, bool brandAll, bool stripAmpersand);

    static void XMLCALL XMLTagStart(void* userData, const XML_Char* name, const XML_Char** atts);

    // The text, or "?" + key + "?" when it is missing.
    std::wstring getString(const std::wstring& category, const std::wstring& key) const;
    std::wstring getString(const std::wstring& category, const std::wstring& key,
                           bool& found) const;
    // "category<separator>key"; without the separator, the argument itself.
    std::wstring getString(const std::wstring& categoryAndKey, char separator) const;
    // "category|key" in the system encoding; without "|", the argument converted.
    std::wstring getString(const std::string& categoryAndKey) const;
    // The first entry in key order with that index; empty when none.
    std::wstring getString(const std::wstring& category, uint32_t index) const;
    std::wstring getKey(const std::wstring& category, uint32_t index) const;
    // The entry's index; 0 when the text is missing.
    uint32_t getIndex(const std::wstring& category, const std::wstring& key) const;

    // Enters the text under the key where the table has no entry of it, after
    // the category's entries (its index one past theirs); false when it has one.
    bool addMissing(const std::wstring& category, const std::wstring& key, const std::wstring& value);

    bool stringExists(const std::wstring& category, const std::wstring& key) const;
    bool stringExists(const std::wstring& categoryAndKey, char separator) const;
    bool stringExists(const std::string& categoryAndKey, char separator) const;

    // Appends every value of the category, in key order, in the system
    // encoding; the list is not cleared first.
    void getNTSCategory(const std::string& category, std::vector<std::string>& list) const;

    static Table* mpInstance;

    // Moves on whenever a text any table gives may have changed: a table
    // written to, the process-wide table made or destroyed. Whoever keeps a
    // text it read compares this to know whether to read it again.
    static uint64_t revision() { return sRevision; }

private:
    const Entry* find(const std::wstring& category, const std::wstring& key) const;
    const Category::value_type* findIndex(const std::wstring& category, uint32_t index) const;
    bool parseFile(const TKvoStringUTF8& path, bool brandAll, bool stripAmpersand);

    using Categories = std::map<std::wstring, Category>;
    // Written through this, which first copies categories shared with the
    // filled-table cache.
    Categories& editableCategories();

    // Where a fill from the fixed file list notes the brand texts it asked for.
    std::vector<std::pair<int, std::wstring>>* mBrandAsked = nullptr;
    // Shared with the cache below until the table is written to.
    std::shared_ptr<Categories> mCategories = std::make_shared<Categories>();

    // The last fill of a fresh process-wide table from the fixed file list,
    // with what it depended on (each file's identity and stamps, the brand
    // texts it asked for): a fresh table filled from the same files takes its categories
    // instead of reading the files again.
    struct FilledTable;
    static FilledTable& lastFill();

    static inline uint64_t sRevision = 1;
};

} // namespace Zantiq::Orvella::Platform::String
