// Reading and writing the grid description of a nozzle document's note.
// The note is outside input: every number is bounded as it is read and the
// grid's sizes are checked against the picture before anything is kept.
#include "brush/engine/nozzle_note.h"

#include <cctype>
#include <cstdio>

namespace Zantiq::Orvella::Brush {

// Turns the text of a nozzle note into an item grid and back. ReadNozzleNote walks the note once
// from left to right through a NoteCursor and fills a local grid; it then derives columns and rows
// from the picture size and compares their product with addressed(). The 64-bit product matters
// there, since three ranks of 32767 reach about 3.5e13. NozzleNoteText writes lower-case words
// that the reader accepts because the cursor upper-cases what it reads. PlainNozzleFileName shares
// no state with either.
int64_t NozzleGrid::addressed() const {
    int64_t n = 1;
    for (int r = 0; r < index_rank && r < 3; ++r) n *= rank_items[r];
    return n;
}

namespace {

// A cursor over the note's bytes (its first kNozzleNoteBytes - 1, up to a NUL).
class NoteCursor {
public:
    explicit NoteCursor(std::string_view note) {
        const std::size_t most = kNozzleNoteBytes - 1;
        mText = note.substr(0, note.size() < most ? note.size() : most);
        if (const std::size_t nul = mText.find('\0'); nul != std::string_view::npos) mText = mText.substr(0, nul);
    }

    void skipBlanks() {
        while (mAt < mText.size() && std::isspace(static_cast<unsigned char>(mText[mAt]))) ++mAt;
    }
    bool atEnd() {
        skipBlanks();
        return mAt == mText.size();
    }
    // The next identifier in upper case; empty when none stands next.
    std::string word() {
        skipBlanks();
        std::string w;
        // The casts to unsigned char are required: the character tests are undefined for a
        // negative char, which a byte above 127 can be.
        if (mAt >= mText.size() || !std::isalpha(static_cast<unsigned char>(mText[mAt]))) return w;
        while (mAt < mText.size() && (std::isalnum(static_cast<unsigned char>(mText[mAt])) || mText[mAt] == '_'))
            w += char(std::toupper(static_cast<unsigned char>(mText[mAt++])));
        return w;
    }
    // A mismatch puts the cursor back, so the caller can try another word at the same place. Whole
    // identifiers are compared: "4by 3" reads as 4, BY, 3, but "4by3" fails because BY3 is one
    // word.
    bool keyword(const char* expected) {
        const std::size_t at = mAt;
        if (word() == expected) return true;
        mAt = at;
        return false;
    }
    bool character(char c) {
        skipBlanks();
        if (mAt >= mText.size() || mText[mAt] != c) return false;
        ++mAt;
        return true;
    }
    // A decimal whole number of 1 to 32767; false for anything else.
    bool count(int16_t& out) {
        skipBlanks();
        int64_t v = 0;
        std::size_t digits = 0;
        while (mAt < mText.size() && std::isdigit(static_cast<unsigned char>(mText[mAt]))) {
            v = v * 10 + (mText[mAt++] - '0');
            // Testing after each digit keeps v small however long the digit run is: 40000 is
            // refused at its fifth digit.
            if (v > kMostRankItems) return false;
            ++digits;
        }
        if (digits == 0 || v < 1) return false;
        out = int16_t(v);
        return true;
    }

private:
    std::string_view mText;
    std::size_t mAt = 0;
};

} // namespace

bool ReadNozzleNote(std::string_view note, int width, int height, NozzleGrid& grid) {
    NozzleGrid g;
    NoteCursor in(note);
    if (!in.keyword("IMAGE") || !in.keyword("HOSE")) return false;
    if (!in.count(g.rank_items[0])) return false;
    g.index_rank = 1;
    // When no BY follows, the cursor still stands before the word, which the ITEMS test then
    // reads.
    while (g.index_rank < 3 && in.keyword("BY")) {
        if (!in.count(g.rank_items[g.index_rank])) return false;
        ++g.index_rank;
    }
    if (!in.keyword("ITEMS") || !in.character('(')) return false;
    if (!in.keyword("HEIGHT") || !in.count(g.item_height) || !in.character(',')) return false;
    if (!in.keyword("WIDTH") || !in.count(g.item_width) || !in.character(')')) return false;
    if (!in.atEnd()) return false;
    // This bound also makes the int16_t casts below lossless, as a quotient cannot exceed the
    // picture's side.
    if (width <= 0 || height <= 0 || width > 32767 || height > 32767) return false;
    // Partial cells at the edge are dropped. For 4 by 3 items of height 40 and width 30, a 120 x
    // 120 picture gives 4 x 3 = 12 cells and passes; at width 119 it gives 3 x 3 = 9 and is
    // refused.
    const int columns = width / g.item_width, rows = height / g.item_height;
    if (columns <= 0 || rows <= 0) return false;
    if (int64_t(columns) * rows < g.addressed()) return false;
    g.columns = int16_t(columns);
    g.rows = int16_t(rows);
    grid = g;
    return true;
}

std::string NozzleNoteText(const NozzleGrid& g) {
    char text[160];
    switch (g.index_rank) {
    case 2:
        std::snprintf(text, sizeof text, "image hose %d by %d items (height %d, width %d)", g.rank_items[0],
                      g.rank_items[1], g.item_height, g.item_width);
        break;
    case 3:
        std::snprintf(text, sizeof text, "image hose %d by %d by %d items (height %d, width %d)", g.rank_items[0],
                      g.rank_items[1], g.rank_items[2], g.item_height, g.item_width);
        break;
    default:
        std::snprintf(text, sizeof text, "image hose %d items (height %d, width %d)", g.rank_items[0],
                      g.item_height, g.item_width);
        break;
    }
    return text;
}

bool PlainNozzleFileName(std::string_view name) {
    // Two dots in a row are refused anywhere in the name, so "a..b" fails as well.
    if (name.empty() || name == "." || name.find("..") != std::string_view::npos) return false;
    for (const char c : name)
        if (c == '/' || c == '\\' || c == '\0') return false;
    return true;
}

} // namespace Zantiq::Orvella::Brush
