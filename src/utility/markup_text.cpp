// Escaping text for markup files.
#include "utility/markup_text.h"

namespace Zantiq::Orvella::Utility {

std::string EscapeMarkup(std::string_view text, std::initializer_list<MarkupEntity> also) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; continue;
        case '<': out += "&lt;"; continue;
        case '>': out += "&gt;"; continue;
        case '"': out += "&quot;"; continue;
        default: break;
        }
        const char* entity = nullptr;
        for (const MarkupEntity& row : also)
            if (row.character == c) entity = row.entity;
        if (entity != nullptr)
            out += entity;
        else
            out += c;
    }
    return out;
}

} // namespace Zantiq::Orvella::Utility
