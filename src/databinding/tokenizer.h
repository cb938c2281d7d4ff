// The token rule of data-source declarations: the text after a key up to the
// next delimiter character, with spaces trimmed at both ends; for narrow and
// wide strings alike.
#pragma once

#include <string>

namespace Zantiq::Orvella::Utility::String {

template <class CharT> class Tokenizer {
public:
    using Text = std::basic_string<CharT>;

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
};

} // namespace Zantiq::Orvella::Utility::String
