// The brush search's keyword matcher: the first line of the input is the
// query, the rest a metadata file's text. Matching must end, and a query
// made of the text's own words must find it.
#include "brushlib/brush_search_query.h"

#include "fuzz_support.h"

#include <cstdint>
#include <cstdlib>

using namespace Zantiq::Orvella::BrushLib::Search;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input = orvella_fuzz::Text(data, size);
    const size_t newline = input.find('\n');
    const std::string query = input.substr(0, newline);
    const std::string text = newline == std::string::npos ? std::string() : input.substr(newline + 1);
    std::vector<KeywordPattern> keywords;
    for (const std::string& word : SplitKeywords(query)) keywords.emplace_back(word);
    (void)TextMatchesKeywords(text, keywords);
    // Every word of a text without pattern characters finds the text.
    if (text.size() <= kMaxSearchedFileBytes && text.find_first_of("*?\\") == std::string::npos) {
        std::u32string folded;
        if (FoldForSearch(text, folded)) {
            std::vector<KeywordPattern> own;
            for (const std::string& word : SplitKeywords(text)) own.emplace_back(word);
            if (!TextMatchesKeywords(text, own)) std::abort();
        }
    }
    return 0;
}
