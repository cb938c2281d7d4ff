// The category data file ("Category.data"): the variant chosen last, the
// category's name override, its visibility, hidden variants, brush groups,
// first-use time and the variants' content links, as a small XML document.
// The reader takes the elements in any order and refuses a file without a
// current variant; the writer writes one fixed layout.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Zantiq::Orvella::BrushLib {

using ContentLinkList = std::list<std::pair<std::wstring, std::wstring>>;
using ContentLinkMap = std::map<std::wstring, ContentLinkList>;

struct CategoryData {
    std::wstring currentVariant;
    std::wstring nameOverride;
    bool visible = true;
    std::vector<std::wstring> hiddenKeys;
    std::set<std::wstring> groupKeys;
    int64_t firstUseTime = 0;
    ContentLinkMap contentLinks;
};

// The value in UTF-8 as an attribute carries it: "&", "<", ">" and the double
// quote as entities, tab, line feed and carriage return as character references (raw,
// a reader would turn them into spaces), other control characters dropped.
std::string MakeXMLAttributeSafe(const std::wstring& value);

// The file's text as the writer makes it.
std::string category_data_text(const CategoryData& data);
// Writes the file whole beside the old one and renames it over it; false
// (the old file untouched) when it cannot be written.
bool save_category_data(const std::wstring& path, const CategoryData& data);

// What reading a category data text gave.
enum class CategoryDataResult { kRead, kMalformed, kNoCurrentVariant };

// Parses the text. `data.visible` on entry is the default visibility. With
// kRead everything read is in `data`; with kNoCurrentVariant only the
// first-use time and the group keys are; with kMalformed nothing changes.
// `line` and `column` give the place of a parse error.
CategoryDataResult parse_category_data(const std::string& text, CategoryData& data,
                                       unsigned long& line, unsigned long& column);

// Reads the file at path; false without a file, or with a malformed file or
// one without a current variant, which is reported (naming the category).
bool open_category_data_from_XML(const std::wstring& path, CategoryData& data,
                                 const std::wstring& categoryName);

} // namespace Zantiq::Orvella::BrushLib
