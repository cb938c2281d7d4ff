// Reading the style folders and the custom style file, writing the custom
// style, and keeping the last selected style number in the settings store.
#include "autopaint/ap_style_files.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <locale>
#include <sstream>
#include <system_error>
#include <vector>

#include "brushdef/brush_definition.h"
#include "commands/update_dispatch.h"
#include "content/content_folders.h"
#include "content/content_paths.h"
#include "content/content_services.h"
#include "platform/classic/memory.h"
#include "platform/strings/string_conversions.h"
#include "platform/xml/xml_document.h"
#include "prefs/settings_store.h"
#include "utility/markup_text.h"

namespace Zantiq::Orvella::AutoPaint {

// Qualified: the area's other units name the document window's namespace.
namespace XML = Platform::XML;

// The text is copied into a stream of its own, so a null pointer has to be turned away first:
// building a string from null is undefined.
float _atof(const char* text) {
    if (text == nullptr) return 0.0f;
    std::istringstream in{std::string(text)};
    // Style files write a decimal point. A stream following the global locale could expect a comma
    // and stop at the 0 of "0.5".
    in.imbue(std::locale::classic());
    float value = 0.0f;
    // A text without a number reads as 0, one beyond the range as the
    // largest value of its sign.
    in >> value;
    return value;
}

int32_t ReadFixedText(const std::string& text) {
    // The added half rounds a positive value to the nearest 1/65536 when the cast below drops the
    // fraction: "0.3" scales to 19660.8, becomes 19661.3 and ends as 19661.
    const double scaled = double(_atof(text.c_str())) * 65536.0 + 0.5;
    // Beyond the 16.16 range the value stops at its ends rather than wrapping.
    if (!(scaled > -2147483648.0)) return INT32_MIN;
    // Both ends are tested before the cast, because converting a double that does not fit an
    // int32_t is undefined. "40000" would scale to 2621440000 and so returns INT32_MAX.
    if (scaled >= 2147483647.0) return INT32_MAX;
    return int32_t(scaled);
}

// The factor is 1143/65536, one degree in radians as a 16.16 number, so the result is again 16.16.
// "90" reads as 5898240 and gives 90 * 1143 = 102870, about 1.57 radians.
int32_t ReadDegreesText(const std::string& text) {
    return int32_t(double(ReadFixedText(text)) * 0.0174407958984375);
}

// Leading blanks and one sign are passed over, then digits are taken up to the first other
// character. Without digits the result is 0.
int16_t ReadWholeText(const std::string& text) {
    size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    long long value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        value = value * 10 + (text[at] - '0');
        if (value > 0xFFFFFFFFLL) value = 0xFFFFFFFFLL; // keeps the sum bounded
    }
    // Only the low 16 bits are kept, so a number outside the int16_t range wraps instead of
    // stopping at an end: "65535" becomes -1 and "70000" becomes 4464. Going through unsigned
    // types makes the wrap well defined for negative values too.
    return int16_t(uint16_t(uint64_t(negative ? -value : value)));
}

// The rule starts as SmartStrokeColor constructs it, and a text that is empty, has no leading hex
// digits or is too wide returns it unchanged. The two clone words set only value; a hex number
// sets value and also clears fromClone.
SmartStrokeColor ReadColorText(const std::string& text) {
    SmartStrokeColor rule;
    if (text.empty()) return rule;
    std::string lower = text;
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // bytes above 127 can be where char is signed.
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "clone-on") {
        rule.value = 1;
        return rule;
    }
    if (lower == "clone-off") {
        rule.value = 0;
        return rule;
    }
    size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    uint64_t value = 0;
    bool digits = false;
    for (; at < text.size() && std::isxdigit(static_cast<unsigned char>(text[at])); ++at) {
        // The digit comes from the lowered copy, which has the same length as text, so one index
        // serves both and only 'a' to 'f' need handling. "FF8000" gives 0xFF8000.
        const char c = lower[at];
        value = value * 16 + uint64_t(c <= '9' ? c - '0' : c - 'a' + 10);
        digits = true;
        if (value > 0xFFFFFFFFull) return rule; // too wide for 32 bits: not a colour
    }
    if (!digits) return rule;
    rule.fromClone = 0;
    rule.value = uint32_t(value);
    return rule;
}

namespace {

// The cut is made after conversion, so the limit counts wchar_t units and not the UTF-8 bytes of
// the file.
std::wstring cappedWide(const std::string& utf8) {
    std::wstring w = utf8_to_w(utf8);
    if (w.size() > kMaxStyleWideText) w.resize(kMaxStyleWideText);
    return w;
}

const std::string& attr(const XML::Node& n, const char* name) { return n.attributes[name]; }

// Taking the field as an array of exactly kTextFieldBytes lets the compiler refuse a pointer or a
// buffer of another size.
void setText(char (&field)[kTextFieldBytes], const XML::Node& n, const char* name) { SetTextField(field, attr(n, name)); }

} // namespace

std::wstring ReadStyleName(const std::string& value) {
    XML::Document fragment;
    // The declaration put in front lets a value that holds an element load as a small document of
    // its own. A plain name such as Oil Sketch gives no root element and falls through to the
    // return below.
    if (fragment.loadFromMemory("<?xml version=\"1.0\" encoding=\"utf-8\"?>" + value) && fragment.root)
        return cappedWide(fragment.root->value);
    return cappedWide(value);
}

// What is kept or replaced goes by element. A settings element that is present sets all its fields
// anew, while an absent one leaves its whole group in w as the caller passed it.
void ReadStyleElements(XML::Node& top, AutoPaintingStyle& w, bool withName) {
    if (withName)
        if (XML::Node* name = top.children.firstOf("auto-painting-style-name"))
            w.name = ReadStyleName(attr(*name, "style-name"));
    XML::Node* p = top.children.firstOf("auto-painting-style-parameters");
    // The smart and random stroke settings are children of this element, so without it they are
    // not looked for. A name read above stays changed.
    if (p == nullptr) return;
    w.smartBlur = ReadFixedText(attr(*p, "smart-blur"));
    w.edgeEffect = ReadWholeText(attr(*p, "edge-effect"));
    w.colorScheme = ReadWholeText(attr(*p, "color-scheme"));
    w.paper = cappedWide(attr(*p, "paper"));
    setText(w.brushCategory, *p, "brush-category");
    setText(w.brushVariant, *p, "brush-variant");
    w.customStrokeMode = ReadWholeText(attr(*p, "custom-stroke-mode"));
    if (XML::Node* s = p->children.firstOf("smart-strokes-settings")) {
        w.smartStrokeStyle = ReadWholeText(attr(*s, "smart-stroke-style"));
        w.smartStrokeDetail = ReadFixedText(attr(*s, "smart-stroke-detail"));
    }
    if (XML::Node* r = p->children.firstOf("random-strokes-settings")) {
        w.shape = ReadWholeText(attr(*r, "shape"));
        w.randomness = ReadFixedText(attr(*r, "randomness"));
        w.randomPressure = StringToBool(attr(*r, "random-pressure").c_str());
        w.pressure = ReadFixedText(attr(*r, "pressure"));
        w.randomLength = StringToBool(attr(*r, "random-length").c_str());
        w.length = ReadFixedText(attr(*r, "length"));
        w.randomRotation = StringToBool(attr(*r, "random-rotation").c_str());
        // The file holds this angle in degrees but the style holds radians; CustomStyleText turns
        // it back when writing.
        w.rotation = ReadDegreesText(attr(*r, "rotation"));
        w.brushSize = ReadFixedText(attr(*r, "brush-size"));
        w.numberOfStrokes = ReadFixedText(attr(*r, "number-of-strokes"));
    }
}

SmartStrokesStyle ReadSmartStrokesElements(XML::Node& top) {
    SmartStrokesStyle s;
    int pass = 0;
    // nextOf is given no node, so the walk's position lives in top.children; another firstOf on
    // the same children inside the loop would disturb it. The pass bound is checked before each
    // fill and keeps every index within the per-pass arrays.
    for (XML::Node* n = top.children.firstOf("smart-stroke-style-parameters");
         n != nullptr && pass < kMaxSmartStrokePasses; n = top.children.nextOf("smart-stroke-style-parameters"), ++pass) {
        s.cloneSourceSmoothing[pass] = ReadFixedText(attr(*n, "clone-source-smoothing"));
        s.avgStrokeLength[pass] = ReadFixedText(attr(*n, "avg-stroke-length"));
        s.minStrokeLength[pass] = ReadFixedText(attr(*n, "min-stroke-length"));
        s.maxStrokeLength[pass] = ReadFixedText(attr(*n, "max-stroke-length"));
        s.randStrokeLength[pass] = ReadFixedText(attr(*n, "rand-stroke-length"));
        s.strokeSampling[pass] = ReadFixedText(attr(*n, "stroke-sampling"));
        s.gradientThreshold[pass] = ReadFixedText(attr(*n, "gradient-threshold"));
        s.detailsThreshold[pass] = ReadFixedText(attr(*n, "details-threshold"));
        s.loops[pass] = ReadFixedText(attr(*n, "loops"));
        setText(s.brushCategory[pass], *n, "brush-category");
        setText(s.brushVariant[pass], *n, "brush-variant");
        s.brushSize[pass] = ReadFixedText(attr(*n, "brush-size"));
        s.color[pass] = ReadColorText(attr(*n, "color"));
    }
    // A file without any pass element still returns a style, with passCount 0, and
    // ReadSmartStrokesStylesFrom appends it, so the file takes up a number like any other.
    s.passCount = int16_t(pass);
    return s;
}

namespace {

// An empty result means the path is not available yet, and callers rely on it: FilesInNameOrder
// then lists nothing, and the custom style is neither read nor written.
std::wstring contentPath(Content::ContentDomain domain, int type, bool folder) {
    Content::ContentsManager* contents = Content::ContentsManager::GetInstance();
    if (contents == nullptr || !contents->IsInitialized()) return {};
    const std::wstring name = Content::ContentsManager::GetDefaultFileName(type);
    if (name.empty()) return {};
    // The name is joined on without a separator, so the domain's path must already end with one.
    return contents->GetPath(domain) + name + (folder ? L"/" : L"");
}

// The ".xml" files of a folder in name order: the style numbers.
std::vector<std::filesystem::path> styleFiles(const std::wstring& folder) { return FilesInNameOrder(folder, ".xml"); }

// Success also promises a root element, which is why callers dereference doc.root without a check
// of their own.
bool loadXml(XML::Document& doc, const std::filesystem::path& path) {
    return doc.load(TKvoStringUTF8(utf8_to_w(path.string()))) && doc.root != nullptr;
}

// A style list's reading: each style file of `folder` that
// loads, in name order, handed to `take` with its document while the list
// has room (`full` false). The list and the numbers counted over its files
// both walk this way, so a number names the style the list shows.
template <class Full, class Take>
void eachListedStyleFile(const std::wstring& folder, Full full, Take take) {
    for (const auto& file : styleFiles(folder)) {
        if (full()) break; // a file beyond the list's room is not read
        XML::Document doc;
        // A file that does not load takes no number. With a.xml, b.xml and c.xml where b.xml is
        // damaged, c.xml becomes style 2.
        if (!loadXml(doc, file)) continue;
        take(file, doc);
    }
}

} // namespace

std::wstring AutoPaintingStylesFolder() { return contentPath(Content::ContentDomain::Resources, 23, true); }
std::vector<std::filesystem::path> FilesInNameOrder(const std::wstring& folder, const std::string& extension) {
    std::vector<std::filesystem::path> files;
    if (folder.empty()) return files;
    // The error_code forms keep a missing or unreadable folder from throwing; the list simply
    // comes back empty.
    std::error_code ec;
    std::filesystem::directory_iterator it(std::filesystem::path(w_to_utf8(folder)), ec), end;
    // An error while stepping ends the walk, and the files found up to then are still sorted and
    // returned.
    for (; !ec && it != end; it.increment(ec)) {
        // This code is separate from ec so that a failed query on one entry does not end the walk.
        // Such an entry does not count as a folder and goes on to the extension test.
        std::error_code kind;
        if (it->is_directory(kind)) continue;
        if (!extension.empty() && it->path().extension().string() != extension) continue;
        files.push_back(it->path());
    }
    // Paths compare as text and not by numeric value, so "10.xml" comes before "2.xml". Renaming a
    // style file can therefore change the style numbers.
    std::sort(files.begin(), files.end());
    return files;
}

std::wstring SmartStrokesStylesFolder() { return contentPath(Content::ContentDomain::Resources, 24, true); }
std::wstring CustomStylePath() { return contentPath(Content::ContentDomain::Workspace, 26, false); }

bool ReadAutoPaintingStyles() { return ReadAutoPaintingStylesFrom(AutoPaintingStylesFolder()); }
bool ReadSmartStrokesStyles() { return ReadSmartStrokesStylesFrom(SmartStrokesStylesFolder()); }

bool ReadAutoPaintingStylesFrom(const std::wstring& folder) {
    AutoPaintingStyleState& state = StyleState();
    // A filled list is not read again, so changes in the folder show only once the list has been
    // emptied. An empty list is tried again at each call.
    if (state.styles.count > 0) return true;
    // One working style is carried through all the files: an element that a file lacks keeps the
    // value from the files before it, or the initial one. The order of the files thus affects
    // contents as well as numbers.
    AutoPaintingStyle w = AutoPaintingInitStyle();
    (void)ReadCustomStyle();
    eachListedStyleFile(
        folder, [&] { return state.styles.full(); },
        [&](const std::filesystem::path&, XML::Document& doc) {
            ReadStyleElements(*doc.root, w, true);
            (void)state.styles.append(w);
        });
    return state.styles.count > 0;
}

std::vector<std::filesystem::path> ListedStyleFiles(const std::wstring& folder) {
    std::vector<std::filesystem::path> files;
    // Every file is loaded again here, only to apply the same skipping rule as the style list.
    // StyleState is not touched, and the entries match the list's numbers as long as the folder
    // has not changed since the list was read.
    eachListedStyleFile(
        folder, [&] { return files.size() >= size_t(AutoPaintingStylesList::kCapacity); },
        [&](const std::filesystem::path& file, XML::Document&) { files.push_back(file); });
    return files;
}

bool ReadSmartStrokesStylesFrom(const std::wstring& folder) {
    AutoPaintingStyleState& state = StyleState();
    if (state.smartStyles.count > 0) return true;
    // Unlike the auto-painting styles, each file here starts from a fresh SmartStrokesStyle, so
    // nothing carries over from one file to the next.
    eachListedStyleFile(
        folder, [&] { return state.smartStyles.full(); },
        [&](const std::filesystem::path&, XML::Document& doc) {
            (void)state.smartStyles.append(ReadSmartStrokesElements(*doc.root));
        });
    return state.smartStyles.count > 0;
}

bool ReadCustomStyle() { return ReadCustomStyleFrom(CustomStylePath()); }

bool ReadCustomStyleFrom(const std::wstring& path) {
    if (path.empty()) return false;
    XML::Document doc;
    if (!loadXml(doc, std::filesystem::path(w_to_utf8(path)))) return false;
    AutoPaintingStyleState& state = StyleState();
    // The file is read over the custom style already held, and its name is left alone because
    // withName is false.
    ReadStyleElements(*doc.root, state.customStyle, false);
    state.isCustomStyle = true;
    state.currentStyle = 1;
    // The update goes out last, so whoever answers it finds the custom style, its flag and the
    // current number already set.
    update_void_dispatcher(kStyleCategory, true);
    return true;
}

namespace {

// The format asks for three decimals, coarser than the 1/65536 step of the stored value. 19661 is
// written as 0.300 and reads back as 19661, but a stored 1 becomes 0.000 and reads back as 0.
std::string fixedText(int32_t value) {
    char out[128];
    return BrushDef::format_float(float(value) / 65536.0f, "%5.3f", out);
}

std::string escaped(const std::string& text) {
    // Written plainly, tabs and line ends would read back as spaces.
    return Utility::EscapeMarkup(text, {{'\t', "&#9;"}, {'\n', "&#10;"}, {'\r', "&#13;"}});
}

// The name is only pointed to, so it must outlive the list; the callers pass literals. The value
// must already be escaped, since writeAttributes puts it between the quotes as it is.
struct Attribute {
    const char* name;
    std::string value;
};

void writeAttributes(std::string& out, const std::vector<Attribute>& list) {
    // The caller leaves its start tag open and the last attribute closes it. An empty list would
    // leave the tag unclosed and spoil the document.
    for (size_t i = 0; i < list.size(); ++i)
        out += std::string("\t\t\t") + list[i].name + "=\"" + list[i].value + "\"" +
               (i + 1 == list.size() ? ">" : "") + "\n";
}

} // namespace

// The element and attribute names must match those in ReadStyleElements, and both stroke elements
// must stay inside the parameters element, where that reader looks for them. The fixed style name
// is not read back into the custom style.
std::string CustomStyleText(const AutoPaintingStyle& s) {
    const auto whole = [](int v) { return std::to_string(v); };
    const auto flag = [](bool v) { return std::string(v ? "True" : "False"); };
    // Rotation is held in 16.16 radians, and 205888 is pi in that form. A stored 205888 times 180
    // and divided by 205888 is 180, which times 65536 is 11796480 and is written as 180.000.
    const int32_t degrees = int32_t(double(int32_t(double(s.rotation) * 180.0)) / 205888.0 * 65536.0);
    std::string out = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"
                      "<!-- Custom Auto-Painting Style -->\n"
                      "<auto-painting-style-definition>\n"
                      "\t<auto-painting-style-name\n"
                      "\t\tstyle-name=\"Custom Style\">\n"
                      "\t</auto-painting-style-name>\n"
                      "\t<auto-painting-style-parameters\n";
    writeAttributes(out, {{"smart-blur", fixedText(s.smartBlur)},
                          {"edge-effect", whole(s.edgeEffect)},
                          {"color-scheme", whole(s.colorScheme)},
                          {"paper", escaped(w_to_utf8(s.paper))},
                          {"brush-category", escaped(TextField(s.brushCategory))},
                          {"brush-variant", escaped(TextField(s.brushVariant))},
                          {"custom-stroke-mode", whole(s.customStrokeMode)}});
    out += "\t\t<smart-strokes-settings\n";
    writeAttributes(out, {{"smart-stroke-style", whole(s.smartStrokeStyle)},
                          {"smart-stroke-detail", fixedText(s.smartStrokeDetail)}});
    out += "\t\t</smart-strokes-settings>\n\t\t<random-strokes-settings\n";
    writeAttributes(out, {{"shape", whole(s.shape)},
                          {"randomness", fixedText(s.randomness)},
                          {"random-pressure", flag(s.randomPressure)},
                          {"pressure", fixedText(s.pressure)},
                          {"random-length", flag(s.randomLength)},
                          {"length", fixedText(s.length)},
                          {"random-rotation", flag(s.randomRotation)},
                          {"rotation", fixedText(degrees)},
                          {"brush-size", fixedText(s.brushSize)},
                          {"number-of-strokes", fixedText(s.numberOfStrokes)}});
    out += "\t\t</random-strokes-settings>\n"
           "\t</auto-painting-style-parameters>\n"
           "</auto-painting-style-definition>\n";
    return out;
}

namespace {

// Whether something is at path that the custom style reader cannot read (a
// damaged file, entities it refuses, a file it may not open); an empty file
// holds nothing to keep.
bool unreadableAt(const std::string& path) {
    std::error_code ec;
    // symlink_status looks at the entry itself, so a link whose target is gone still counts as
    // something there. It then fails to load and is reported as unreadable.
    const std::filesystem::file_status status = std::filesystem::symlink_status(path, ec);
    if (!std::filesystem::exists(status)) return false;
    if (std::filesystem::is_regular_file(status) && std::filesystem::file_size(path, ec) == 0 && !ec) return false;
    XML::Document doc;
    return !loadXml(doc, std::filesystem::path(path));
}

void reportUnreadable(const std::string& path, const std::string& what) {
    Content::ContentReporter().report("The custom auto-painting style file " + path + " could not be read; " + what);
}

} // namespace

bool WriteCustomStyle() {
    const std::wstring path = CustomStylePath();
    if (path.empty()) return false;
    const std::string file = w_to_utf8(path);
    // A file that could not be read is the user's: it is set aside, never
    // written over.
    if (unreadableAt(file)) {
        // An empty name means the file could not be moved, so the function must stop here; going
        // on would remove the user's file below.
        const std::string aside = Content::Paths::KeepAside(file);
        if (aside.empty()) {
            reportUnreadable(file, "it is kept as it is, and the custom style was not written.");
            return false;
        }
        reportUnreadable(file, "it is kept as " + aside + ", and the current custom style is written in its place.");
    }
    std::error_code ec;
    // The result is ignored because there may be no file. If the path is a link, the link itself
    // goes, and the new text is not written through it into another file.
    std::filesystem::remove(file, ec);
    const std::string text = CustomStyleText(StyleState().customStyle);
    std::FILE* out = std::fopen(file.c_str(), "w");
    if (out == nullptr) return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    // The stream is closed even after a short write. The result counts because buffered text may
    // reach the disk only now, so a full disk can show up here first.
    const bool closed = std::fclose(out) == 0;
    if (written && closed) return true;
    // A half-written file would come back as a damaged custom style.
    std::filesystem::remove(file, ec);
    return false;
}

void SaveLastSelectedAPStyle() {
    const std::wstring path = CustomStylePath();
    // The file goes unless the custom style is current (it is written again
    // then); one that could not be read stays.
    if (!path.empty() && !StyleState().isCustomStyle) {
        const std::string file = w_to_utf8(path);
        // The check must come before the removal, since afterwards nothing would be left to keep.
        if (unreadableAt(file)) {
            reportUnreadable(file, "it is kept as it is.");
        } else {
            std::error_code ec;
            std::filesystem::remove(file, ec);
        }
    }
    Handle block = NewHandle(2);
    // With no memory for the new number the old record is deleted, so the next start finds none
    // instead of restoring an outdated choice.
    if (block == nullptr) {
        (void)OrvellaSettings::DeleteByOstAndId(kLastStyleRecordType, 1);
        return;
    }
    // The record has room for 16 bits, so a larger number stops at the end of that range instead
    // of wrapping into another style's number: 40000 is stored as 32767.
    const int16_t number = int16_t(std::clamp<int32_t>(StyleState().currentStyle, INT16_MIN, INT16_MAX));
    std::memcpy(*block, &number, 2);
    (void)OrvellaSettings::UpdateByOstAndId(block, kLastStyleRecordType, 1, TKvoStringUTF8(""));
    // The block still belongs to this function after the store call and is released here.
    DisposeHandle(block);
}

void SaveAutoPaintingStylesAtQuit() {
    // Of these two calls only one touches the custom style file: this one when the custom style is
    // not current, the next when it is. An unreadable file is therefore reported once.
    SaveLastSelectedAPStyle();
    if (StyleState().isCustomStyle) (void)WriteCustomStyle();
}

void ReadLastSelectedAPStyle() {
    Handle data = OrvellaSettings::GetByOstAndId(kLastStyleRecordType, 1);
    if (data == nullptr) return;
    int16_t number = 0;
    // A record shorter than two bytes is ignored and leaves the current style as it was; a longer
    // one gives its first two bytes, in the machine's order as they were stored.
    const bool whole = GetHandleSize(data) >= Size(2);
    if (whole) std::memcpy(&number, *data, 2);
    // The handle is released before the size result is acted on, so the early return does not leak
    // it.
    DisposeHandle(data);
    if (!whole) return;
    // Checking the number needs the list, so the list is filled here if it is still empty. That
    // may also read a custom style and set currentStyle to 1, but the assignment below comes after
    // it and decides.
    AutoPaintingStyleState& state = StyleState();
    // The record is outside input: a number naming no listed style (another
    // set of style files, a damaged store) falls back to the first style.
    state.currentStyle = ReadAutoPaintingStyles() && state.styles.number(number) ? number : 1;
}

void AutoPaintingStylesFinishedLoading() {
    AutoPaintingStyleState& state = StyleState();
    state.appLoaded = true;
    // A custom style file takes precedence: when it loads, the stored number is not looked at.
    if (!ReadCustomStyle()) ReadLastSelectedAPStyle();
    // This has to come after the choice above, since the engine's settings are built from
    // whichever style is then current.
    FillSettingsFromCurrentStyle(state.settings);
}

} // namespace Zantiq::Orvella::AutoPaint
