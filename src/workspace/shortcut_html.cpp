/*
 * Builds an HTML list of the menu commands and tools with their shortcuts, and writes such a text
 * to a file. The markup comes from numbered entries of a string list, loaded once per export,
 * while the code supplies titles and key names and fixes the order. Menu pages are written as
 * nested rows and the other pages as flat ones, both ending in the same row writer. Entry numbers
 * here and the list's contents must therefore change together.
 */
#include "workspace/shortcut_html.h"

#include "formats/image_maps.h"
#include "platform/strings/string_conversions.h"

#include <fstream>

namespace Zantiq::Orvella::Workspace {

namespace {

constexpr short kList = 298;
constexpr const char* kIndent = "&nbsp;&nbsp;&nbsp;";

// The fragments of one export, read from the string list once.
class Fragments {
public:
    Fragments() {
        for (short i = 0; i < kCount; ++i) mTexts[i] = w_to_utf8(ShortcutText(kList, short(kFirst + i)));
    }
    // Takes the list's own entry number, so F(21) reads slot 14. The range is not checked: only 7
    // to 37 are valid.
    const std::string& operator()(short index) const { return mTexts[index - kFirst]; }

private:
    static constexpr short kFirst = 7;
    static constexpr short kCount = 31; // entries 7 to 37
    std::string mTexts[kCount];
};

// A row whose title is not found is still written, with an empty title. The indent is added after
// escaping, since escaping it would turn its entities into visible text.
std::string Title(const CustomizeKeysRow& row, bool noMnemonic) {
    std::wstring title;
    if (!ShortcutMenus::get().itemTitle(row.guid, noMnemonic, title)) title.clear();
    return (row.isIndent ? kIndent : "") + Formats::EscapeHtml(w_to_utf8(title));
}

// A command row: the shortcut the item holds in the active table now.
void Command(const Fragments& F, std::string& out, const CustomizeKeysRow& row, const std::string& title, short open, short between,
             short openBare, short closeBare) {
    // A key code of 0 means no shortcut, and the row then uses the bare pair of entries with no
    // key column text.
    const ShortcutKeyCode key = ShortcutService::instance().ShortcutForItem(row.guid);
    if (key != 0)
        out += F(open) + title + F(between) + Formats::EscapeHtml(GetKeyString(key)) + F(21);
    else
        out += F(openBare) + title + F(closeBare);
}

// Goes three levels deep: a top row, its children and their children. A child without children is
// a command, and one with children becomes a heading over them. Anything deeper is not visited.
void MenuForm(const Fragments& F, std::string& out, const CustomizeKeysRows& page) {
    for (const auto& top : page) {
        out += F(20) + Title(*top, true) + F(21);
        for (const auto& child : top->children) {
            if (child->children.empty()) {
                Command(F, out, *child, Title(*child, true), 22, 32, 22, 23);
                continue;
            }
            out += F(24) + Title(*child, true) + F(25);
            for (const auto& grandchild : child->children)
                Command(F, out, *grandchild, Title(*grandchild, true), 28, 29, 26, 27);
        }
    }
}

// Writes only the page's own rows, not their children, and asks for titles with the mnemonic flag
// off, unlike MenuForm.
void FlatForm(const Fragments& F, std::string& out, const CustomizeKeysRows& page) {
    for (const auto& row : page) Command(F, out, *row, Title(*row, false), 22, 32, 22, 23);
}

} // namespace

std::string ShortcutListHtml(const CustomizeKeysRows (&pages)[CustomizeKeysController::kPageCount], bool lightEdition) {
    const Fragments F;
    std::string out;
    // Entries 7 to 17 open the page, and 17 comes again before each later section. Entries 34 to
    // 37 are used once each, one per section.
    for (short i = 7; i <= 17; ++i) out += F(i);
    out += F(34) + F(18) + F(19);
    MenuForm(F, out, pages[CustomizeKeysController::kApplicationMenus]);
    // The light edition gets the application menus only, followed by the same closing entry.
    if (!lightEdition) {
        out += F(17) + F(35) + F(18) + F(19);
        MenuForm(F, out, pages[CustomizeKeysController::kPaletteMenus]);
        out += F(17) + F(36) + F(18) + F(33);
        FlatForm(F, out, pages[CustomizeKeysController::kTools]);
        out += F(17) + F(37) + F(18) + F(19);
        FlatForm(F, out, pages[CustomizeKeysController::kOther]);
    }
    out += F(31);
    return out;
}

// Binary mode keeps line ends as they are in the text, and an existing file is replaced. The error
// text is set only on failure.
bool WriteShortcutListHtml(const std::string& path, const std::string& text, std::string& error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        error = "the file cannot be created";
        return false;
    }
    out.write(text.data(), std::streamsize(text.size()));
    // Closing flushes what is still buffered, so the test after it also catches a write that fails
    // only at that point, such as on a full disk.
    out.close();
    if (!out) {
        error = "the file cannot be written";
        return false;
    }
    return true;
}

} // namespace Zantiq::Orvella::Workspace
