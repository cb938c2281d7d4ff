// Writing and reading the category data file.
#include "brushlib/category_data.h"

#include "brushlib/brush_files.h"
#include "brushlib/brush_library_state.h"
#include "platform/strings/string_conversions.h"
#include "platform/xml/xml_document.h"

#include <cstdlib>
#include <expat.h>

namespace Zantiq::Orvella::BrushLib {

namespace {

// Where the category parser stands (see category_start).
enum CategoryParseState : int8_t {
    // The state before the root's start tag and again after its end tag.
    kOutside = 0,
    kInRoot = 1,
    kInStatus = 2,
    kInHidden = 3,
    kInHiddenVariant = 4,
    kInGroup = 5,
    kInContent = 6,
    kInLink = 7,
    kInFirstUse = 8,
};

// Expat hands this to both handlers as user data. Values gather in `read`, apart from the caller's
// data, so that a parse error halfway leaves the caller's data unchanged. `skipDepth` counts
// unrecognised start tags whose end tags are still to come.
struct TCategoryParserState {
    int32_t skipDepth = 0;
    int8_t state = kOutside;
    // Kept apart from the text because an empty current-variant attribute still counts as present;
    // the writer produces one when no variant is chosen.
    bool sawCurrentVariant = false;
    CategoryData read;
};

// Expat delivers attribute values in UTF-8; a null one becomes the empty string.
std::wstring AttributeText(const XML_Char* value) { return utf8_to_w(value ? value : ""); }

// A decimal signed 64-bit number, as written: leading spaces and a sign,
// then digits up to the first other character; 0 without digits, the
// nearest end of the range beyond it.
int64_t ReadFirstUseTime(const char* text) { return std::strtoll(text, nullptr, 10); }

// Acts on an element by the state it is met in: a known name moves the state one level down and
// its attributes are read at once, since Expat passes them with the start tag. An unrecognised
// name leaves the state alone and raises `skipDepth`. Attributes with other names are ignored.
void XMLCALL category_start(void* userData, const XML_Char* name, const XML_Char** atts) {
    auto* s = static_cast<TCategoryParserState*>(userData);
    const std::string element = name ? name : "";
    auto each = [&](auto&& take) {
        // Expat's array alternates name and value and ends with a null name, hence the step of
        // two.
        for (int i = 0; atts && atts[i] && atts[i + 1]; i += 2) take(std::string(atts[i]), atts[i + 1]);
    };
    switch (s->state) {
    case kOutside:
        // A well-formed document without this element never leaves kOutside, so it ends as
        // kNoCurrentVariant and not as kMalformed.
        if (element == "orvella-brush-category-data") s->state = kInRoot;
        else ++s->skipDepth;
        return;
    case kInRoot:
        if (element == "status-parameters") {
            s->state = kInStatus;
            each([&](const std::string& key, const char* value) {
                if (key == "current-variant") {
                    s->read.currentVariant = AttributeText(value);
                    s->sawCurrentVariant = true;
                } else if (key == "name-override") {
                    s->read.nameOverride = AttributeText(value);
                } else if (key == "visible") {
                    // The comparison is exact: "TRUE" or "1" hides the category. Without the
                    // attribute the default set by parse_category_data stays.
                    s->read.visible = std::string(value) == "true";
                }
            });
        } else if (element == "hidden-variants") {
            s->state = kInHidden;
        } else if (element == "group") {
            s->state = kInGroup;
            each([&](const std::string& key, const char* value) {
                // Groups stand directly under the root, one element per key; the set folds
                // repeated keys into one.
                if (key == "key") s->read.groupKeys.insert(AttributeText(value));
            });
        } else if (element == "first-use") {
            s->state = kInFirstUse;
            each([&](const std::string& key, const char* value) {
                if (key == "time") s->read.firstUseTime = ReadFirstUseTime(value);
            });
        } else if (element == "content") {
            s->state = kInContent;
        } else {
            ++s->skipDepth;
        }
        return;
    case kInHidden:
        if (element == "variant") {
            s->state = kInHiddenVariant;
            each([&](const std::string& key, const char* value) {
                // Hidden keys keep the file's order, and repeated ones are kept too.
                if (key == "id") s->read.hiddenKeys.push_back(AttributeText(value));
            });
        } else {
            ++s->skipDepth;
        }
        return;
    case kInContent:
        if (element == "link") {
            s->state = kInLink;
            // Collected first, because the attributes may come in any order and the fallback below
            // needs all three.
            std::wstring variant, defaultId, currentId;
            each([&](const std::string& key, const char* value) {
                if (key == "variant-key") variant = AttributeText(value);
                else if (key == "default-id") defaultId = AttributeText(value);
                else if (key == "current-id") currentId = AttributeText(value);
            });
            // A link that names no variant is dropped, though its state is still entered so that
            // the end tag matches.
            if (!variant.empty()) {
                // A missing or empty current-id means the default is in use: default-id="A" alone
                // gives the pair ("A", "A").
                if (currentId.empty()) currentId = defaultId;
                // Several links of one variant add up in document order.
                s->read.contentLinks[variant].emplace_back(defaultId, currentId);
            }
        } else {
            ++s->skipDepth;
        }
        return;
    default:
        return; // inside a leaf element
    }
}

// Undoes what category_start did for the element: it takes back one skipped start first, else
// moves the state up to the parent. A new state needs its case here as well, or the state would
// stay put after its end tag.
void XMLCALL category_end(void* userData, const XML_Char*) {
    auto* s = static_cast<TCategoryParserState*>(userData);
    if (s->skipDepth > 0) {
        --s->skipDepth;
        return;
    }
    switch (s->state) {
    case kInRoot: s->state = kOutside; break;
    case kInHiddenVariant: s->state = kInHidden; break;
    case kInLink: s->state = kInContent; break;
    case kInStatus:
    case kInHidden:
    case kInGroup:
    case kInContent:
    case kInFirstUse: s->state = kInRoot; break;
    default: break;
    }
}

void ReportCategoryDataError(const std::wstring& categoryName, unsigned long line,
                             unsigned long column, const std::string& detail) {
    Host().report("The brush category data of \"" + w_to_utf8(categoryName) +
                  "\" cannot be read (line " + std::to_string(line) + ", column " +
                  std::to_string(column) + ").\n\n" + detail);
}

} // namespace

std::string MakeXMLAttributeSafe(const std::wstring& value) {
    return Platform::XML::escapeXMLText(w_to_utf8(value), true);
}

// Builds the whole text in memory in a layout category_start can read back. Groups and links come
// out sorted by key, as their containers hold them, so equal data gives equal text.
std::string category_data_text(const CategoryData& data) {
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"
                       "<!-- Orvella 12 Brush Category Data -->\n"
                       "<orvella-brush-category-data>\n"
                       "\t<status-parameters\n";
    // Written even when empty, since the reader refuses a file without this attribute.
    text += "\t\tcurrent-variant=\"" + MakeXMLAttributeSafe(data.currentVariant) + "\"\n";
    text += "\t\tname-override=\"" + MakeXMLAttributeSafe(data.nameOverride) + "\"\n";
    text += std::string("\t\tvisible=\"") + (data.visible ? "true" : "false") + "\">\n";
    text += "\t</status-parameters>\n";
    if (data.hiddenKeys.empty()) {
        text += "\t<hidden-variants/>\n";
    } else {
        text += "\t<hidden-variants>\n";
        for (const std::wstring& key : data.hiddenKeys)
            text += "\t\t<variant id=\"" + MakeXMLAttributeSafe(key) + "\" />\n";
        text += "\t</hidden-variants>\n";
    }
    for (const std::wstring& key : data.groupKeys)
        text += "\t<group key=\"" + MakeXMLAttributeSafe(key) + "\" />\n";
    bool anyLink = false;
    // The map may hold variants whose link list is empty; `<content>` is opened when at least one
    // list has an entry.
    for (const auto& [variant, links] : data.contentLinks) anyLink = anyLink || !links.empty();
    if (anyLink) {
        text += "\t<content>\n";
        for (const auto& [variant, links] : data.contentLinks)
            for (const auto& [defaultId, currentId] : links)
                text += "\t\t<link variant-key=\"" + MakeXMLAttributeSafe(variant) +
                        "\" default-id=\"" + MakeXMLAttributeSafe(defaultId) + "\" current-id=\"" +
                        MakeXMLAttributeSafe(currentId) + "\" />\n";
        text += "\t</content>\n";
    }
    text += "\t<first-use time=\"" + std::to_string(data.firstUseTime) + "\" />\n";
    text += "</orvella-brush-category-data>\n";
    return text;
}

bool save_category_data(const std::wstring& path, const CategoryData& data) {
    return ReplaceBrushFile(path, category_data_text(data));
}

// Runs the handlers over the text, then copies the results out in two steps around the
// current-variant check. The order of these copies decides what a caller gets from a refused file.
CategoryDataResult parse_category_data(const std::string& text, CategoryData& data,
                                       unsigned long& line, unsigned long& column) {
    line = column = 0;
    const Platform::XML::DocumentParser document;
    XML_Parser parser = document.get();
    // Without a parser the result is kMalformed too, with line and column left at 0.
    if (!parser) return CategoryDataResult::kMalformed;
    TCategoryParserState state;
    // Visibility is the one field seeded from the caller. The others start empty, so elements
    // absent from the file clear the caller's hidden keys, groups and links, and set the first-use
    // time to 0.
    state.read.visible = data.visible;
    XML_SetUserData(parser, &state);
    XML_SetElementHandler(parser, category_start, category_end);
    // Whole, so that a long attribute is scanned once.
    const bool good = Platform::XML::parseWhole(parser, text);
    if (!good) {
        line = XML_GetCurrentLineNumber(parser);
        column = XML_GetCurrentColumnNumber(parser);
    }
    if (!good) return CategoryDataResult::kMalformed;
    // Taken before the check below, so that these two survive a file without a current variant.
    data.firstUseTime = state.read.firstUseTime;
    data.groupKeys = state.read.groupKeys;
    if (!state.sawCurrentVariant) return CategoryDataResult::kNoCurrentVariant;
    data.visible = state.read.visible;
    data.contentLinks = state.read.contentLinks;
    // An empty override leaves the caller's name as it was, unlike the other fields, which are
    // replaced even by empty values.
    if (!state.read.nameOverride.empty()) data.nameOverride = state.read.nameOverride;
    data.hiddenKeys = state.read.hiddenKeys;
    data.currentVariant = state.read.currentVariant;
    return CategoryDataResult::kRead;
}

// A file that cannot be read gives false without a report; the two parse failures are reported.
// After false, `data` may still have changed: a file without a current variant has already
// delivered its first-use time and group keys.
bool open_category_data_from_XML(const std::wstring& path, CategoryData& data,
                                 const std::wstring& categoryName) {
    std::string text;
    if (!ReadBrushFile(path, text)) return false;
    unsigned long line = 0, column = 0;
    switch (parse_category_data(text, data, line, column)) {
    case CategoryDataResult::kRead: return true;
    case CategoryDataResult::kMalformed:
        ReportCategoryDataError(categoryName, line, column, "The file is not well-formed XML.");
        return false;
    case CategoryDataResult::kNoCurrentVariant:
        ReportCategoryDataError(categoryName, line, column, "The file names no current variant.");
        return false;
    }
    // Every enumerator returns above; this ends the function for any other value.
    return false;
}

} // namespace Zantiq::Orvella::BrushLib
