/*
 * Turns a custom palette into XML text on a stream. The output operator walks the palette's item
 * ids, finds each button in the shared CustomPalettes model and picks the element's form from the
 * dynamic type of its command. The CommandToXML overloads write what is particular to a kind first
 * and then hand over to the overload for the common base. PaletteXML runs the same operator on a
 * string stream.
 */
#include "workspace/palette_xml.h"

#include "platform/strings/string_conversions.h"
#include "platform/xml/xml_document.h"
#include "workspace/custom_palettes.h"

#include <sstream>

namespace Zantiq::Orvella::Workspace {
namespace {

using Commands::CCmdMenuCmd;
using Commands::CCmdSetBrush;
using Commands::CCustomPalCommand;
using Commands::CCustomPalLibCommand;
using Platform::XML::toSafeXML;

// Writes the value as it is, so text that may hold markup characters must be escaped by the
// caller. The trailing blank separates it from the next attribute: row and 3 give row="3" and a
// space.
void Attribute(std::ostream& out, const char* name, const std::string& value) {
    out << name << "=\"" << value << "\" ";
}

void CommandToXML(std::ostream& out, CCustomPalCommand& command) {
    Attribute(out, "name", toSafeXML(command.getCaption()));
    Attribute(out, "row", std::to_string(command.getGridRow()));
    Attribute(out, "col", std::to_string(command.getGridCol()));
    Attribute(out, "span", std::to_string(command.getColSpan()));
    Attribute(out, "text-mode", command.getButtonMode() == Workspace::kTextButton ? "true" : "false");
    Attribute(out, "image-guid", command.getItemId());
}

// The cast to the base class at the end selects the overload with the common attributes; without
// it the call would choose this same function again and never end.
void CommandToXML(std::ostream& out, CCmdSetBrush& command) {
    Attribute(out, "type", "CCmdSetBrush");
    Attribute(out, "library", toSafeXML(command.getLibraryKey()));
    Attribute(out, "category", toSafeXML(command.GetKey()));
    Attribute(out, "variant", toSafeXML(command.getVariant()));
    CommandToXML(out, static_cast<CCustomPalCommand&>(command));
}

// The type is the command's own name, not a fixed word as for brushes. The closing cast is needed
// here for the same reason as there.
void CommandToXML(std::ostream& out, CCustomPalLibCommand& command) {
    Attribute(out, "type", toSafeXML(command.GetCommandName()));
    Attribute(out, "library", toSafeXML(command.getLibraryKey()));
    Attribute(out, "key", toSafeXML(command.GetKey()));
    CommandToXML(out, static_cast<CCustomPalCommand&>(command));
}

// One line, ended and flushed.
template <class Write> void Line(std::ostream& out, Write write) {
    write();
    out << '\n';
    out.flush();
}

} // namespace

std::ostream& operator<<(std::ostream& out, const CustomPalette& palette) {
    Line(out, [&] {
        std::ostringstream id;
        id << palette.id;
        std::string word;
        // Keeps the id's text only up to the first white space after any leading blanks, so "AB
        // CD" would give "AB".
        std::istringstream(id.str()) >> word;
        out << "<palette ";
        Attribute(out, "id", word);
        // Written by hand rather than through Attribute because the tag closes right after the
        // quote.
        out << "caption=\"" << toSafeXML(w_to_utf8(palette.title)) << "\">";
    });
    CustomPalettes& model = CustomPalettes::instance();
    for (const std::string& itemId : palette.items) {
        CustomPalettes::CustomItem* item = model.item(itemId);
        CCustomPalCommand* command = item ? item->command() : nullptr;
        // An id without a button in the model, or a button without a command, is passed over and
        // the rest still get written.
        if (command == nullptr) continue;
        // The first matching kind wins, so a class derived from another kind tested here must be
        // tested before it.
        if (auto* menu = dynamic_cast<CCmdMenuCmd*>(command)) {
            Line(out, [&] {
                out << "\t<command ";
                Attribute(out, "type", "MenuCommand");
                Attribute(out, "guid", toSafeXML(menu->getMenuCommand()));
                CommandToXML(out, *static_cast<CCustomPalCommand*>(menu));
                out << "/>";
            });
        } else if (auto* brush = dynamic_cast<CCmdSetBrush*>(command)) {
            Line(out, [&] {
                out << "\t<command ";
                CommandToXML(out, *brush);
                out << "/>";
            });
        } else if (auto* library = dynamic_cast<CCustomPalLibCommand*>(command)) {
            Line(out, [&] {
                out << "\t<command ";
                CommandToXML(out, *library);
                out << "/>";
            });
        }
    }
    Line(out, [&] { out << "</palette>"; });
    return out;
}

void CustomPalSerializer::WriteHeader(std::ostream& out) {
    Line(out, [&] { out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"; });
    Line(out, [&] { out << "<custompalettes>"; });
}

void CustomPalSerializer::WriteFooter(std::ostream& out) {
    Line(out, [&] { out << "</custompalettes>"; });
}

// Each line ends in a newline, the closing one included, so the results can be joined as they are.
std::string PaletteXML(const CustomPalette& palette) {
    std::ostringstream out;
    out << palette;
    return out.str();
}

} // namespace Zantiq::Orvella::Workspace
