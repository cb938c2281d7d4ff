// The brush search's query: the words the user types, matched against the
// text of the brush metadata files under the search folders of the current
// library (every word, case and accents ignored), and the client that runs
// a search and reports its start, its results and its end to a delegate.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace Zantiq::Orvella::BrushLib::Search {

// Told about one search: its start, the set of files found, its end.
class SearchDelegate {
public:
    virtual ~SearchDelegate() = default;
    virtual bool WantsIndividualResults() = 0;
    virtual void SearchBegan() = 0;
    virtual void IndividualSearchResultFound(const std::wstring& path) = 0;
    virtual void SearchResultSetFound(const std::vector<std::wstring>& paths) = 0;
    virtual void SearchEnded() = 0;
};

// One keyword as a pattern of the like operator: "*" any run of characters,
// "?" any one, a backslash takes the next character literally. Text and
// pattern are compared with case and diacritics folded away; the pattern may
// stand anywhere in the text.
class KeywordPattern {
public:
    explicit KeywordPattern(const std::string& utf8Keyword);
    bool matches(const std::u32string& foldedText) const;
    // The same answer for ASCII text whose letters are lowered: the bytes
    // are the folded text's code points.
    bool matchesLoweredAscii(std::string_view text) const;

private:
    struct Piece {
        char32_t c;
        enum Kind : unsigned char { kLiteral, kAnyOne, kAnyRun } kind;
    };
    template <typename Char> bool matchesPieces(const Char* text, std::size_t size) const;
    std::vector<Piece> mPieces;
    // A pattern that is one run of ASCII literals between two any-runs is a
    // substring search.
    std::string mAsciiLiteral;
    bool mIsAsciiLiteral = false;
    // A literal beyond ASCII never matches ASCII text.
    bool mHasWideLiteral = false;
};

// The text with case folded and diacritics removed, as code points; invalid
// UTF-8 gives false and leaves out untouched.
bool FoldForSearch(const std::string& utf8, std::u32string& out);

// The query split at every white-space character (two in a row give an
// empty keyword between them; an empty query is one empty keyword).
std::vector<std::string> SplitKeywords(const std::string& utf8Query);

// Metadata files larger than this are not searched.
inline constexpr std::size_t kMaxSearchedFileBytes = 256 * 1024;

// Whether a file's text (UTF-8, a byte-order mark allowed) holds every keyword.
bool TextMatchesKeywords(const std::string& text, const std::vector<KeywordPattern>& keywords);

// The metadata query over folders and their sub-folders: the files whose
// names end in "txt" (any case) and whose UTF-8 text holds every keyword,
// each once, as full paths sorted by file name (case folded), then path.
std::vector<std::wstring> RunMetadataQuery(const std::vector<std::wstring>& scopes, const std::string& utf8Query);

class SearchClient {
public:
    SearchClient() = default;
    explicit SearchClient(SearchDelegate* delegate) : mDelegate(delegate) {}
    virtual ~SearchClient() = default;
    void SetDelegate(SearchDelegate* delegate) { mDelegate = delegate; }

    // Searches the current library's two search folders: the delegate hears
    // SearchBegan, then the result set, then SearchEnded. False, with
    // nothing started, without a delegate or without folders to search.
    bool UpdateSearchQuery(const std::wstring& query);
    // Searching in the background is not offered: false.
    bool UpdateSearchQueryAsync(const std::wstring&) { return false; }
    // The same search over the given folders.
    static bool UpdateSearchQuery(const std::vector<std::wstring>& scopes, const std::wstring& query,
                                  SearchDelegate* delegate);

    // The files are read when searched: there is no index to prepare.
    static bool IndexFolderAtPath(const std::wstring&) { return true; }
    static bool StartupInitialize() { return true; }

    // The current library's search folders: its index of application
    // variants, then its folder in the user's brushes.
    static std::vector<std::wstring> CurrentScopes();

private:
    SearchDelegate* mDelegate = nullptr;
};

} // namespace Zantiq::Orvella::BrushLib::Search
