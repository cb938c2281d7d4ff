// A custom palette as XML text: one "palette" element with one "command"
// element per button, the form the remote connection answers with. A whole
// document is WriteHeader, one palette after another, then WriteFooter.
#pragma once

#include <ostream>
#include <string>

namespace Zantiq::Orvella::Workspace {

struct CustomPalette;

// Appends the palette element (buttons in the palette's order; buttons whose
// command is of no written kind are left out). A failed write leaves the
// stream's error state set and writes nothing more.
std::ostream& operator<<(std::ostream& out, const CustomPalette& palette);

class CustomPalSerializer {
public:
    // The declaration line and the root's opening line.
    static void WriteHeader(std::ostream& out);
    // The root's closing line.
    static void WriteFooter(std::ostream& out);
};

// The palette element alone, as text.
std::string PaletteXML(const CustomPalette& palette);

} // namespace Zantiq::Orvella::Workspace
