// The token rule of data-source declarations and delimited lists: the text
// after a key (or after a run of delimiters) up to the next delimiter
// character, with spaces trimmed at both ends; for narrow and wide strings
// alike.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace Zantiq::Orvella::Platform::String {

template <class CharT> class Tokenizer {
public:
    using Text = std::basic_string<CharT>;

    // A walk over its own copy of `text`, split at any character of
    // `delimiters`, from the start.
    Tokenizer(Text text, Text delimiters) : mText(std::move(text)), mDelimiters(std::move(delimiters)) {}

    // The next token: delimiters skipped, then the text up to the next
    // delimiter (the walk stops on it), trimmed. Empty when none is left; a
    // token of spaces only is empty as well.
    Text getNextToken() {
        const std::size_t start = mText.find_first_not_of(mDelimiters, mPosition);
        if (start == Text::npos) {
            mPosition = mText.size();
            return Text();
        }
        std::size_t end = mText.find_first_of(mDelimiters, start);
        if (end == Text::npos) end = mText.size();
        mPosition = end;
        Text token = mText.substr(start, end - start);
        trim(token);
        return token;
    }

    // Every token from the start up to the first empty one, into `out`
    // (emptied first); the walk's place is kept. The number of tokens.
    std::size_t getTokens(std::vector<Text>& out) {
        const std::size_t kept = mPosition;
        mPosition = 0;
        out.clear();
        for (Text token = getNextToken(); !token.empty(); token = getNextToken()) out.push_back(std::move(token));
        mPosition = kept;
        return out.size();
    }

    // True, with the token stored, when the key and a later delimiter are
    // found and the trimmed text between them is not empty; otherwise false
    // and token unchanged.
    static bool getToken(const Text& text, const Text& key, CharT delimiter, Text& token) {
        const std::size_t keyAt = text.find(key);
        if (keyAt == Text::npos) return false;
        const std::size_t start = keyAt + key.size();
        const std::size_t end = text.find(delimiter, start);
        if (end == Text::npos) return false;
        Text found = text.substr(start, end - start);
        trim(found);
        if (found.empty()) return false;
        token = std::move(found);
        return true;
    }

    // Removes leading and trailing spaces (code 32 only) in place.
    static void trim(Text& text) {
        const std::size_t first = text.find_first_not_of(CharT(' '));
        if (first == Text::npos) {
            text.clear();
            return;
        }
        const std::size_t last = text.find_last_not_of(CharT(' '));
        text = text.substr(first, last - first + 1);
    }

private:
    Text mText;
    Text mDelimiters;
    std::size_t mPosition = 0;
};

} // namespace Zantiq::Orvella::Platform::String
