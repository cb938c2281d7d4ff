// Writing and reading the variant header file.
#include "brushlib/variant_header.h"

#include "brushlib/brush_files.h"
#include "brushlib/category_data.h"
#include "platform/strings/string_conversions.h"
#include "platform/xml/xml_document.h"

#include <algorithm>
#include <cstring>
#include <expat.h>

namespace Zantiq::Orvella::BrushLib {

namespace {

// Writes and reads a small XML file that holds an optional display name for a variant. Save and
// Load build the path and go through toXML and fromXML, which move the text between the file and
// text or fromText. For reading, expat calls header_start at each start tag with the record as
// user data; elements of another name are passed over.
void XMLCALL header_start(void* userData, const XML_Char* name, const XML_Char** atts) {
    auto* header = static_cast<BrushVariantHeader*>(userData);
    if (!name || std::strcmp(name, "orvella-brush-variant-header") != 0) return;
    // Expat hands over names and values in turn, ended by null. Only the first pair is looked at,
    // so name-override has to come first, as text writes it.
    if (!atts || !atts[0] || !atts[1] || std::strcmp(atts[0], "name-override") != 0) return;
    header->nameOverride = utf8_to_w(atts[1]);
    header->hasNameOverride = true;
}

std::wstring HeaderPath(const std::wstring& folder, const std::wstring& variantName) {
    std::wstring path = folder;
    // The separator is added only when missing: "a/b" and "a/b/" both lead to "a/b/v.header" for
    // the variant v. An empty folder gives the bare file name.
    if (!path.empty() && path.back() != L'/') path += L'/';
    return path + variantName + L".header";
}

} // namespace

std::string BrushVariantHeader::text() const {
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"
                       "<!-- Orvella 12 Brush Variant Header -->\n";
    // The flag decides, not the string: an empty name with the flag set is still written as an
    // override.
    if (hasNameOverride)
        text += "<orvella-brush-variant-header\n\tname-override=\"" + MakeXMLAttributeSafe(nameOverride) +
                "\"/>\n";
    else
        text += "<orvella-brush-variant-header/>\n";
    return text;
}

bool BrushVariantHeader::toXML(const std::wstring& path) const {
    return ReplaceBrushFile(path, text());
}

bool BrushVariantHeader::fromText(const std::string& text) {
    if (text.empty()) return false;
    const Platform::XML::DocumentParser document;
    XML_Parser parser = document.get();
    if (!parser) return false;
    // Read into a copy: a malformed file changes nothing.
    BrushVariantHeader read = *this;
    XML_SetUserData(parser, &read);
    XML_SetElementHandler(parser, header_start, nullptr);
    // Whole, so that a long attribute is scanned once.
    const bool good = Platform::XML::parseWhole(parser, text);
    if (good) *this = read;
    return good;
}

bool BrushVariantHeader::fromXML(const std::wstring& path) {
    std::string text;
    if (!ReadBrushFile(path, text)) return false;
    return fromText(text);
}

bool BrushVariantHeader::Save(const std::wstring& folder, const std::wstring& variantName) const {
    return toXML(HeaderPath(folder, variantName));
}

bool BrushVariantHeader::Load(const std::wstring& folder, const std::wstring& variantName) {
    return fromXML(HeaderPath(folder, variantName));
}

} // namespace Zantiq::Orvella::BrushLib
