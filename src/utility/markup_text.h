// Text for markup files: the characters markup gives a meaning written as
// entities, with the extra ones each file form escapes besides.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace Zantiq::Orvella::Utility {

// A character and the entity it is written as.
struct MarkupEntity {
    char character;
    const char* entity;
};

// `text` with "&", "<", ">" and '"' written as their entities, and each
// character of `also` as the entity given for it.
std::string EscapeMarkup(std::string_view text, std::initializer_list<MarkupEntity> also = {});

} // namespace Zantiq::Orvella::Utility
