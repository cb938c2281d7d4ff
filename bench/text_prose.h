// The prose the text benchmarks lay out and draw: the same words in lines of
// 80 characters (a carriage return ends each line), cut to a length.
#pragma once

#include <cstddef>
#include <string>

namespace text_bench {

inline std::string Prose(size_t length) {
    static const char* const words[] = {"painting", "brush", "canvas", "the", "of", "watercolour", "grain",
                                        "layer", "light", "a", "stroke", "colour", "soft", "edge", "ink"};
    std::string text;
    size_t line = 0;
    for (size_t w = 0; text.size() < length; ++w) {
        std::string word = words[(w * 7 + w / 3) % 15];
        if (line + word.size() + 1 > 80) {
            text += '\n';
            line = 0;
        }
        text += word + ' ';
        line += word.size() + 1;
    }
    text.resize(length);
    return text;
}

} // namespace text_bench
