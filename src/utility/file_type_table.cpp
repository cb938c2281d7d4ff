/*
 * Builds the lists, filters and message texts about file types from the constant table
 * kFileTypeRows. Most functions pick a list by a pointer to one of the row's place fields;
 * FileTypesIn turns that into an ordered set of rows, and the others turn each row into codes,
 * endings or patterns. Endings are gathered in one helper, so the panels and the messages agree on
 * them. Nothing here changes the table, so the functions can be called in any order.
 */
#include "utility/file_type_table.h"

#include <algorithm>
#include <sstream>

namespace Zantiq::Orvella::Utility {

namespace {

// The words of a space-separated list.
void addWords(std::vector<std::string>& words, const char* list) {
    std::istringstream in(list);
    for (std::string word; in >> word;) words.push_back(word);
}

// The saved ending comes first. alsoRead is left out in both modes, so ".jpe" and ".targa" appear
// in no list or filter built here.
std::vector<std::string> endingsOf(const FileTypeRow& row, bool shown) {
    std::vector<std::string> endings;
    addWords(endings, row.extension);
    addWords(endings, row.alsoNamed);
    if (shown) addWords(endings, row.alsoShown);
    return endings;
}

std::string joined(const std::vector<std::string>& parts, const char* between) {
    std::string text;
    for (const std::string& part : parts) text += (text.empty() ? "" : between) + part;
    return text;
}

} // namespace

// std::sort does not keep the order of equal elements, so the order is fixed only while no two
// rows share a nonzero place in the same list. The pointers refer to the static table and stay
// valid.
std::vector<const FileTypeRow*> FileTypesIn(short FileTypeRow::*place) {
    std::vector<const FileTypeRow*> rows;
    for (const FileTypeRow& row : kFileTypeRows)
        if (row.*place > 0) rows.push_back(&row);
    std::sort(rows.begin(), rows.end(), [&](const FileTypeRow* a, const FileTypeRow* b) { return a->*place < b->*place; });
    return rows;
}

// A row without features, such as the frame stack, gives an empty string.
std::string FileTypeFeature(const FileTypeRow& row) {
    std::vector<std::string> names;
    addWords(names, row.features);
    return names.empty() ? std::string() : names.front();
}

std::string FileTypeEndings(const FileTypeRow& row, bool shown) {
    return joined(endingsOf(row, shown), " ");
}

std::vector<std::string> FileTypeEndingList(const FileTypeRow& row, bool shown) {
    return endingsOf(row, shown);
}

// The comparison is exact, so an ending in capitals or without its dot does not match.
bool FileTypeHasEnding(const FileTypeRow& row, const std::string& ending, bool shown) {
    const std::vector<std::string> endings = endingsOf(row, shown);
    return std::find(endings.begin(), endings.end(), ending) != endings.end();
}

std::string FileTypePatterns(const FileTypeRow& row, bool shown) {
    std::vector<std::string> patterns;
    for (const std::string& ending : endingsOf(row, shown)) patterns.push_back("*" + ending);
    return joined(patterns, " ");
}

std::vector<uint32_t> FileTypeCodesIn(short FileTypeRow::*place) {
    std::vector<uint32_t> codes;
    for (const FileTypeRow* row : FileTypesIn(place)) codes.push_back(FileTypeCode(*row));
    return codes;
}

std::vector<uint32_t> OfferedFileTypeCodes() {
    return FileTypeCodesIn(&FileTypeRow::offered);
}

std::string DocumentOpenFilters() {
    std::vector<std::string> all, own;
    for (const FileTypeRow* row : FileTypesIn(&FileTypeRow::listed)) {
        all.push_back(FileTypePatterns(*row, true));
        // Only rows with filter text of their own get a separate entry; the other listed types are
        // reachable through the combined filter.
        if (*row->openFilter) own.push_back(std::string(row->openFilter) + " (" + FileTypePatterns(*row, true) + ")");
    }
    // The combined filter goes in front once the loop has gathered every row's patterns.
    own.insert(own.begin(), "Documents and pictures (" + joined(all, " ") + ")");
    return joined(own, ";;");
}

std::vector<SaveChoice> SaveChoices() {
    std::vector<SaveChoice> choices;
    for (const FileTypeRow* row : FileTypesIn(&FileTypeRow::saved))
        choices.push_back({std::string(row->saveFilter) + " (" + FileTypePatterns(*row, true) + ")", row->extension + 1});
    return choices;
}

// alsoShown is left out here and in the export filters, so the native type shows "*.rif" without
// "*.riff".
std::string BookImportFilter() {
    std::vector<std::string> patterns;
    for (const FileTypeRow* row : FileTypesIn(&FileTypeRow::bookImport)) patterns.push_back(FileTypePatterns(*row, false));
    return "Pictures (" + joined(patterns, " ") + ")";
}

std::string BookExportFilters() {
    std::vector<std::string> filters;
    for (const FileTypeRow* row : FileTypesIn(&FileTypeRow::bookExport))
        filters.push_back(std::string(row->saveFilter) + " (" + FileTypePatterns(*row, false) + ")");
    return joined(filters, ";;");
}

std::vector<std::string> SavedEndings() {
    std::vector<const FileTypeRow*> saved = FileTypesIn(&FileTypeRow::saved);
    // The saved field only chooses the rows; their order then comes from listed, so TIFF, fourth
    // in the Save As panel, follows JPEG here but still precedes GIF.
    std::stable_sort(saved.begin(), saved.end(),
                     [](const FileTypeRow* a, const FileTypeRow* b) { return a->listed < b->listed; });
    std::vector<std::string> endings;
    for (const FileTypeRow* row : saved)
        for (const std::string& ending : endingsOf(*row, false)) endings.push_back(ending);
    return endings;
}

std::string SavedEndingsText() {
    std::vector<std::string> endings = SavedEndings();
    // Fewer than two endings need no "or", and returning here also keeps back() from being called
    // on an empty list.
    if (endings.size() < 2) return joined(endings, "");
    const std::string last = endings.back();
    endings.pop_back();
    return joined(endings, ", ") + " or " + last;
}

std::vector<std::string> ReadTypeNames() {
    std::vector<std::string> names;
    for (const FileTypeRow* row : FileTypesIn(&FileTypeRow::listed))
        if (row->reads) names.push_back(row->name);
    return names;
}

// Names follow the table's row order, and a row may add several (TIFF gives three) or none.
std::vector<std::string> FileTypeFeatures() {
    std::vector<std::string> names;
    for (const FileTypeRow& row : kFileTypeRows) addWords(names, row.features);
    return names;
}

} // namespace Zantiq::Orvella::Utility
