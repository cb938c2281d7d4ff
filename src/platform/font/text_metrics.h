// Measuring text in the system's interface font, for code that fits names
// into a fixed width.
#pragma once

#include "platform/ui/ui_geometry.h"

#include <string>

namespace Zantiq::Orvella::Platform::Mac {

class TextMetrics {
public:
    // Point size of the interface font; at 72 dots per inch one point is one pixel.
    static constexpr float kInterfaceFontSize = 13.0f;

    // Width and height of the string in whole pixels (truncated): the widest
    // line, and the line height times the number of lines ("\n", "\r" and
    // "\r\n" break lines; an empty string is one empty line). 0 x 0 when no
    // font can be opened.
    static Size measureString(const std::wstring& text);
};

} // namespace Zantiq::Orvella::Platform::Mac
