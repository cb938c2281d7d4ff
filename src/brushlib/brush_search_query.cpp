#include "brushlib/brush_search_query.h"

#include "brushlib/brush_library_state.h"
#include "brushlib/brush_paths.h"
#include "brushlib/brush_search_metadata.h"
#include "content/content_paths.h"
#include "platform/strings/string_conversions.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utf8proc.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <set>

namespace Zantiq::Orvella::BrushLib::Search {

namespace {

namespace fs = std::filesystem;

bool sq_IsSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The whole file when it is at most kMaxSearchedFileBytes long.
bool sq_ReadSmall(const char* path, std::string& text) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size >= 0 &&
              size_t(info.st_size) <= kMaxSearchedFileBytes;
    if (ok) {
        text.resize(size_t(info.st_size));
        size_t done = 0;
        while (ok && done < text.size()) {
            const ssize_t n = ::read(fd, text.data() + done, text.size() - done);
            if (n < 0 && errno == EINTR) continue;
            ok = n > 0;
            if (ok) done += size_t(n);
        }
    }
    ::close(fd);
    return ok;
}

} // namespace

bool FoldForSearch(const std::string& utf8, std::u32string& out) {
    // Plain ASCII (the metadata files are, mostly) folds by lowering letters.
    if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return (unsigned char)c < 0x80; })) {
        out.resize(utf8.size());
        std::transform(utf8.begin(), utf8.end(), out.begin(),
                       [](char c) { return char32_t(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
        return true;
    }
    utf8proc_uint8_t* folded = nullptr;
    const auto options = utf8proc_option_t(UTF8PROC_STABLE | UTF8PROC_DECOMPOSE | UTF8PROC_CASEFOLD |
                                           UTF8PROC_STRIPMARK | UTF8PROC_IGNORE);
    const utf8proc_ssize_t length = utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(utf8.data()),
                                                 utf8proc_ssize_t(utf8.size()), &folded, options);
    if (length < 0) return false;
    std::u32string text;
    text.reserve(size_t(length));
    for (utf8proc_ssize_t i = 0; i < length;) {
        utf8proc_int32_t c = 0;
        const utf8proc_ssize_t n = utf8proc_iterate(folded + i, length - i, &c);
        if (n <= 0) break; // not reached: the map gives valid UTF-8
        text.push_back(char32_t(c));
        i += n;
    }
    std::free(folded);
    out = std::move(text);
    return true;
}

KeywordPattern::KeywordPattern(const std::string& utf8Keyword) {
    std::u32string folded;
    if (!FoldForSearch(utf8Keyword, folded)) folded.clear();
    mPieces.push_back({0, Piece::kAnyRun});
    for (size_t i = 0; i < folded.size(); ++i) {
        const char32_t c = folded[i];
        if (c == U'\\' && i + 1 < folded.size()) mPieces.push_back({folded[++i], Piece::kLiteral});
        else if (c == U'*') {
            if (mPieces.back().kind != Piece::kAnyRun) mPieces.push_back({0, Piece::kAnyRun});
        } else if (c == U'?') mPieces.push_back({0, Piece::kAnyOne});
        else mPieces.push_back({c, Piece::kLiteral});
    }
    if (mPieces.back().kind != Piece::kAnyRun) mPieces.push_back({0, Piece::kAnyRun});
}

bool KeywordPattern::matches(const std::u32string& text) const {
    // The usual star matcher: on a mismatch go back to the last run and let it
    // take one more character. Quadratic at worst, no recursion.
    size_t t = 0, p = 0, starP = std::string::npos, starT = 0;
    while (t < text.size()) {
        if (p < mPieces.size() && mPieces[p].kind == Piece::kAnyRun) {
            starP = p++;
            starT = t;
        } else if (p < mPieces.size() && (mPieces[p].kind == Piece::kAnyOne || mPieces[p].c == text[t])) {
            ++p;
            ++t;
        } else if (starP != std::string::npos) {
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    while (p < mPieces.size() && mPieces[p].kind == Piece::kAnyRun) ++p;
    return p == mPieces.size();
}

std::vector<std::string> SplitKeywords(const std::string& query) {
    std::vector<std::string> words(1);
    for (unsigned char c : query) {
        if (sq_IsSpace(c)) words.emplace_back();
        else words.back().push_back(char(c));
    }
    return words;
}

bool TextMatchesKeywords(const std::string& text, const std::vector<KeywordPattern>& keywords) {
    if (text.size() > kMaxSearchedFileBytes) return false;
    std::u32string folded;
    const bool bom = text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0;
    if (!FoldForSearch(bom ? text.substr(3) : text, folded)) return false; // not text
    return std::all_of(keywords.begin(), keywords.end(),
                       [&folded](const KeywordPattern& k) { return k.matches(folded); });
}

std::vector<std::wstring> RunMetadataQuery(const std::vector<std::wstring>& scopes, const std::string& query) {
    std::vector<KeywordPattern> keywords;
    for (const std::string& word : SplitKeywords(query)) keywords.emplace_back(word);
    std::set<std::string> seen;
    struct Found {
        std::u32string name;
        std::wstring path;
    };
    std::vector<Found> found;
    std::string text;
    for (const std::wstring& scope : scopes) {
        std::error_code ec;
        if (scope.empty()) continue;
        // From a canonical root the walk gives canonical paths (it does not
        // follow links to folders), so overlapping scopes give each file once.
        const fs::path root = fs::canonical(Content::Paths::FsPath(scope), ec);
        if (ec || !fs::is_directory(root, ec)) continue;
        for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec), end;
             !ec && it != end; it.increment(ec)) {
            std::error_code kind;
            if (!it->is_regular_file(kind)) continue;
            const std::string name = it->path().filename().string();
            if (name.size() < 3) continue;
            std::string tail = name.substr(name.size() - 3);
            std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return char(std::tolower(c)); });
            if (tail != "txt" || !seen.insert(it->path().string()).second) continue;
            if (!sq_ReadSmall(it->path().c_str(), text) || !TextMatchesKeywords(text, keywords)) continue;
            Found f;
            if (!FoldForSearch(name, f.name)) f.name.assign(name.begin(), name.end());
            f.path = utf8_to_w(it->path().string());
            found.push_back(std::move(f));
        }
    }
    std::sort(found.begin(), found.end(),
              [](const Found& a, const Found& b) { return a.name != b.name ? a.name < b.name : a.path < b.path; });
    std::vector<std::wstring> paths;
    paths.reserve(found.size());
    for (Found& f : found) paths.push_back(std::move(f.path));
    return paths;
}

std::vector<std::wstring> SearchClient::CurrentScopes() {
    using namespace BrushLib;
    std::vector<std::wstring> scopes;
    const std::wstring index = BrushMetadata::GetCurrentBrushLibraryInstalledSearchIndexPath();
    if (!index.empty()) scopes.push_back(index);
    std::wstring user;
    if (compute_library_path(GetCurrentBrushLibraryName(), user, kUserDomain)) scopes.push_back(user);
    return scopes;
}

bool SearchClient::UpdateSearchQuery(const std::wstring& query) {
    if (mDelegate == nullptr) return false;
    return UpdateSearchQuery(CurrentScopes(), query, mDelegate);
}

bool SearchClient::UpdateSearchQuery(const std::vector<std::wstring>& scopes, const std::wstring& query,
                                     SearchDelegate* delegate) {
    if (scopes.empty() || delegate == nullptr) return false;
    // A quote reaches the like operator escaped, so it stands for itself.
    std::string text;
    for (char c : w_to_utf8(query)) {
        if (c == '\'') text += '\\';
        text += c;
    }
    delegate->SearchBegan();
    delegate->SearchResultSetFound(RunMetadataQuery(scopes, text));
    delegate->SearchEnded();
    return true;
}

} // namespace Zantiq::Orvella::BrushLib::Search
