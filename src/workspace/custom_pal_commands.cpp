// The custom palette commands: what each kind does when its button is
// clicked, its icon, and the text form that the palettes file holds.
#include "workspace/custom_pal_commands.h"

#include "brushlib/brush_category_library.h"
#include "brushlib/brush_library_state.h"
#include "brushlib/brush_variant_library.h"
#include "brushlib/variant_tokens.h"
#include "commands/menu_update_manager.h"
#include "commands/palette_dispatch.h"
#include "commands/update_dispatch.h"
#include "content/content_folders.h"
#include "content/library.h"
#include "content/library_collection.h"
#include "content/types/current_gradient.h"
#include "content/types/look_item.h"
#include "content/types/script_icons.h"
#include "content/types/script_item.h"
#include "content/types/stored_libraries.h"
#include "content/types/typed_libraries.h"
#include "platform/strings/string_conversions.h"
#include "platform/strings/string_table.h"
#include "platform/xml/xml_document.h"
#include "prefs/prefs_dialog_host.h"
#include "resources/substitution.h"
#include "script/nozzle_tokens.h"
#include "script/pattern_tokens.h"
#include "script/weave_tokens.h"
#include "tools/tool_numbers.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <vector>

namespace PrefsDialog = Zantiq::Orvella::Prefs::PrefsDialog;

namespace Zantiq::Orvella::Commands {

using Content::Library;
using Content::LibraryCollection;
using Workspace::CustomPalButtonMode;

namespace {

// Ends each line of the text form. There is no line feed, so readers must split at this character.
constexpr char kCR = '\r';
// These limits count the bytes of a line without its carriage return. A line of exactly the limit
// is accepted, one byte more fails the read.
constexpr size_t kNameLimit = 255;
constexpr size_t kIconHeaderLimit = 83;
constexpr size_t kCountLimit = 79;
constexpr size_t kTagLimit = 255;
constexpr size_t kLibraryLimit = 510;
constexpr size_t kVariantLimit = 254;
constexpr size_t kMenuLimit = 255;
// The largest icon a file may hold (a side of the largest button icon is 48
// pixels; this leaves room for captured icons).
constexpr long kLargestIconSide = 1024;

void WriteLine(std::ostream& out, const std::string& text) { out << text << kCR; }

// A text shorter than the prefix compares unequal, so no length check is needed first.
bool StartsWith(const std::string& text, const char* prefix) {
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// Reads a signed decimal after optional white space (carriage returns
// included); false when none is there.
bool ReadNumber(std::istream& in, long& value) {
    in >> std::dec >> value;
    // The stream is left right behind the last digit, with the carriage return unread. Whoever
    // goes on with ReadLine gets the rest of that line first, which is empty in a well-formed
    // block.
    return bool(in);
}

std::wstring W(const std::string& s) { return utf8_to_w(s); }

// The brush icons preference: "Stroke", "Category" or "Text".
std::wstring BrushIconsMode() {
    auto* source = PrefsDialog::findTyped<std::wstring>("preferences-interface-custom-pal-brush-icons-mode");
    // A preference that cannot be found counts as "Stroke".
    return source ? source->getValue() : std::wstring(L"Stroke");
}

} // namespace

// Reads up to the next carriage return, which is consumed but not stored. An empty line is a
// success, whereas the end of data without a single byte is a failure. When the limit is passed
// the stream is failed, so that later reads stop as well instead of taking the remainder for a new
// line.
bool ReadLine(std::istream& in, std::string& line, size_t limit) {
    line.clear();
    std::streambuf* buffer = in.rdbuf();
    if (!in.good() || !buffer) {
        in.setstate(std::ios::failbit);
        return false;
    }
    for (;;) {
        const int c = buffer->sbumpc();
        if (c == std::char_traits<char>::eof()) {
            // The end of data right after a line's last byte ends that line.
            in.setstate(line.empty() ? (std::ios::eofbit | std::ios::failbit) : std::ios::eofbit);
            return !line.empty();
        }
        if (c == kCR) return true;
        if (line.size() >= limit) {
            in.setstate(std::ios::failbit);
            return false;
        }
        line.push_back(char(c));
    }
}

// ---- library kinds ----

struct LibraryKind {
    // Written as the first line of the command's text and used to find its factory when reading,
    // so changing it makes existing palettes unreadable for this kind.
    const char* name;
    LibraryCollection& (*collection)();
    // The key of the localised version-11 default library name, or null.
    const wchar_t* legacyDefaultKey;
    // Used only to find the default library's file name when a legacy name is replaced, hence
    // without effect where legacyDefaultKey is null.
    int contentType;
    // What follows the selection (recording it, installing a look).
    void (*afterSelect)(Library& library, bool selected, const std::string& item);
};

namespace {

// The null pointer is a tag: its type alone picks the CollectionOf overload.
template <class Traits> LibraryCollection& CollectionFor() {
    return Content::CollectionOf(static_cast<const Traits*>(nullptr));
}
std::wstring CurrentKey(LibraryCollection& collection) {
    Library* current = collection.GetCurrent();
    return current ? current->GetKey() : std::wstring();
}
void NothingAfter(Library&, bool, const std::string&) {}
// Takes the library from the collection's current one, which works because Execute makes the
// command's library current before it calls this. The same holds for the three recorders below.
void RecordPattern(Library&, bool, const std::string& item) {
    Script::rec_pattern_change(CurrentKey(CollectionFor<Content::PatternLibraryTraits>()), W(item));
}
void RecordGradient(Library&, bool, const std::string& item) {
    Content::GradientRecorder().recordGradientChange(CurrentKey(CollectionFor<Content::GradientLibraryTraits>()),
                                                     W(item));
}
void RecordWeave(Library&, bool, const std::string& item) {
    rec_weaving_change(CurrentKey(CollectionFor<Content::WeaveLibraryTraits>()), W(item));
}
void RecordNozzle(Library&, bool, const std::string& item) {
    rec_nozzle_change(CurrentKey(CollectionFor<Content::NozzleLibraryTraits>()), W(item));
}
// The look is read back from the library's selection, so without a successful selection some other
// look could be installed.
void InstallLook(Library& library, bool selected, const std::string&) {
    if (!selected) return;
    if (auto* look = dynamic_cast<Content::Look*>(library.GetSelected(false))) (void)look->Install();
}

} // namespace

const LibraryKind kPaperKind{"Zantiq::Orvella::Commands::CCmdSetPaper", &CollectionFor<Content::PaperLibraryTraits>,
                             L"LegacyV11DefaultPaperLibraryName", 7, &NothingAfter};
// With no legacy key, Deserialize keeps the library name just as it was read.
const LibraryKind kFlowmapKind{"Zantiq::Orvella::Commands::CCmdSetFlowmap",
                               &CollectionFor<Content::FlowMapLibraryTraits>, nullptr, 0, &NothingAfter};
const LibraryKind kPatternKind{"Zantiq::Orvella::Commands::CCmdSetPattern",
                               &CollectionFor<Content::PatternLibraryTraits>, L"LegacyV11DefaultPatternFileName", 12,
                               &RecordPattern};
const LibraryKind kGradKind{"Zantiq::Orvella::Commands::CCmdSetGrad", &CollectionFor<Content::GradientLibraryTraits>,
                            L"LegacyV11DefaultGradientLibraryName", 4, &RecordGradient};
const LibraryKind kWeaveKind{"Zantiq::Orvella::Commands::CCmdSetWeave", &CollectionFor<Content::WeaveLibraryTraits>,
                             L"LegacyV11DefaultWeaveLibraryName", 13, &RecordWeave};
const LibraryKind kNozzleKind{"Zantiq::Orvella::Commands::CCmdSetNozzle",
                              &CollectionFor<Content::NozzleLibraryTraits>, L"LegacyV11DefaultNozzleLibraryName", 8,
                              &RecordNozzle};
const LibraryKind kLookKind{"Zantiq::Orvella::Commands::CCmdSetBrushLook", &CollectionFor<Content::LookLibraryTraits>,
                            L"LegacyV11DefaultLooksLibraryName", 6, &InstallLook};
const LibraryKind kScriptKind{"Zantiq::Orvella::Commands::CCmdDoScript", &CollectionFor<Content::ScriptLibraryTraits>,
                              L"LegacyV11DefaultScriptLibraryName", 10, &NothingAfter};

// ---- CCommand ----

void CCommand::Serialize(std::ostream& out) { WriteLine(out, GetCommandName()); }

// ---- CCustomPalCommand ----

std::string CCustomPalCommand::defaultCaption(const std::string& key) {
    // Falls back to the key itself when there is no display string or it is empty.
    std::wstring shown;
    if (CStringSubstitution::getInstance()->getDisplayString(key, shown) && !shown.empty()) return w_to_utf8(shown);
    return key;
}

CCustomPalCommand::CCustomPalCommand(const std::string& itemKey) : key(itemKey), caption(defaultCaption(itemKey)) {}

// The command owns its icon, whether it was loaded, read from a file or handed over.
CCustomPalCommand::~CCustomPalCommand() { delete icon; }

void CCustomPalCommand::replaceIcon(ImageBuffer* buffer) {
    // Without this test, passing the current icon would delete it and then keep the dangling
    // pointer.
    if (buffer == icon) return;
    delete icon;
    icon = buffer;
}

// No flag is stored: a caption counts as custom when it differs from what the key would give now.
// Serialize then writes it out, and otherwise leaves it to be derived again on reading.
bool CCustomPalCommand::hasCustomName() const { return caption != defaultCaption(key); }

// Loads the icon on first use and keeps it, and the command stays its owner. A missing library or
// item gives null and is tried again at the next call. An item without icon data gives an empty
// image, which is kept and not looked up again.
ImageBuffer* CCustomPalCommand::GetIcon() {
    if (icon) return icon;
    Library* library = getLibrary();
    Content::LibraryItem* item = library ? library->GetItem(W(key)) : nullptr;
    if (!item) return nullptr;
    unsigned long size = 0;
    const unsigned char* bytes = item->GetIcon(size);
    icon = new ImageBuffer();
    if (bytes && size) icon->fromJpegEncodedBuffer(bytes, size);
    return icon;
}

// Writes the command name, the icon block, the item tag, a placeholder line and the layout line.
// Deserialize depends on this order, and derived commands append their own lines behind it.
void CCustomPalCommand::Serialize(std::ostream& out) {
    CCommand::Serialize(out);
    // Writes the icon held now and does not load one, so a command whose icon was never asked for
    // or set is saved as "No Icon".
    serialize_pic(icon, out);
    std::string tag = "<custom-item key=\"" + Platform::XML::toSafeXML(key) + "\" ";
    if (hasCustomName()) tag += "name=\"" + Platform::XML::toSafeXML(caption) + "\" ";
    tag += "/>";
    // A key read from a bare line of an older file may grow past the line's
    // limit once escaped in the tag: it is written bare again, as it was read.
    const bool bare = tag.size() > kTagLimit && legacyForm && !key.empty() && key.size() <= kTagLimit;
    WriteLine(out, bare ? key : tag);
    WriteLine(out, "<empty/>");
    // Column, row, span and the text flag. A text button at column 2, row 0 with span 3 gives
    // "2*0*3,1". Both icon modes write 0, and the reader tells them apart by the span.
    WriteLine(out, std::to_string(gridCol) + "*" + std::to_string(gridRow) + "*" + std::to_string(colSpan) + "," +
                       (buttonMode == Workspace::kTextButton ? "1" : "0"));
}

namespace {

// Matches `literal` at `at`, white space in it matching any run (also none).
// Moves `at` past what matched; false at the first difference.
bool MatchLiteral(const std::string& line, size_t& at, const char* literal) {
    // On a mismatch `at` may already have moved, so the caller must not go on from it.
    for (const char* p = literal; *p; ++p) {
        if (*p == ' ') {
            while (at < line.size() && std::isspace(static_cast<unsigned char>(line[at]))) ++at;
            continue;
        }
        if (at >= line.size() || line[at] != *p) return false;
        ++at;
    }
    return true;
}
// One or more characters other than the double quote, then the quote.
bool MatchQuoted(const std::string& line, size_t& at, std::string& value) {
    // An empty value counts as no match, so a key needs at least one character to be read back
    // from its tag.
    const size_t end = line.find('"', at);
    if (end == std::string::npos || end == at) return false;
    value = line.substr(at, end - at);
    at = end + 1;
    return true;
}

} // namespace

// Expects the stream behind the command name, which DeserializeCommand has consumed to choose the
// type. A false result can leave fields partly changed, so the object should then be dropped, as
// DeserializeCommand does.
bool CCustomPalCommand::Deserialize(std::istream& in) {
    if (!CCommand::Deserialize(in)) return false;
    bool ok = true;
    ImageBuffer* picture = deserialize_pic(in, ok);
    // A null picture alone is no error: it also stands for a command saved without an icon, and
    // only `ok` tells the two apart.
    if (!ok) return false;
    // Handed over at once, so that the picture is freed with the command if a later line fails.
    replaceIcon(picture);
    std::string line;
    if (!ReadLine(in, line, kTagLimit)) return false;
    size_t at = 0;
    std::string readKey, readCaption;
    const bool keyMatched = MatchLiteral(line, at, "<custom-item key=\"") && MatchQuoted(line, at, readKey);
    // Goes on from where the key's closing quote left `at`, so it can be tried only after the key
    // has matched.
    const bool captionMatched = keyMatched && MatchLiteral(line, at, " name=\"") && MatchQuoted(line, at, readCaption);
    if (captionMatched) {
        key = Platform::XML::fromSafeXML(readKey);
        caption = Platform::XML::fromSafeXML(readCaption);
    } else if (keyMatched) {
        key = Platform::XML::fromSafeXML(readKey);
        caption = defaultCaption(key);
    } else {
        // An empty line names no item (and would be written back as an empty key="").
        if (line.empty()) return false;
        key = line;
        // Remembered so that Serialize may write the bare line again, and so that a brush takes
        // its caption from its variant.
        legacyForm = true;
        caption = defaultCaption(key);
    }
    if (!ReadLine(in, line, kTagLimit)) return false; // the placeholder
    if (!ReadLine(in, line, kTagLimit)) return false;
    short col = 0, row = 0, span = 0;
    int flag = 0;
    // The result counts the fields read: "2*0*3,1" gives 4 and a text button, "2*0*3,0" a wide
    // icon button, "2*0*1,0" a plain icon button. A line of three fields, without the flag, is
    // accepted as a plain icon button whatever its span. Fewer fields fail the whole command.
    const int fields = std::sscanf(line.c_str(), "%hd*%hd*%hd, %d", &col, &row, &span, &flag);
    if (fields >= 1) gridCol = col;
    if (fields >= 2) gridRow = row;
    if (fields >= 3) colSpan = span;
    if (fields == 4)
        buttonMode = flag != 0 ? Workspace::kTextButton : span != 1 ? Workspace::kWideIconButton : Workspace::kIconButton;
    else if (fields == 3)
        buttonMode = Workspace::kIconButton;
    else
        return false;
    return true;
}

// ---- library commands ----

CCustomPalLibCommand::CCustomPalLibCommand(const std::string& libraryKey, const std::string& itemKey)
    : CCustomPalCommand(itemKey), library(libraryKey) {}

void CCustomPalLibCommand::Serialize(std::ostream& out) {
    CCustomPalCommand::Serialize(out);
    WriteLine(out, library);
}

bool CCustomPalLibCommand::Deserialize(std::istream& in) {
    return CCustomPalCommand::Deserialize(in) && ReadLine(in, library, kLibraryLimit);
}

template <const LibraryKind& Kind> const char* CLibraryItemCommand<Kind>::GetCommandName() const { return Kind.name; }

template <const LibraryKind& Kind> Library* CLibraryItemCommand<Kind>::getLibrary() {
    // Looked up by key at each call instead of being held, so a library that has gone gives null
    // and not a stale pointer.
    return Kind.collection().GetLibraryByKey(W(library));
}

template <const LibraryKind& Kind> bool CLibraryItemCommand<Kind>::Deserialize(std::istream& in) {
    if (!CCustomPalLibCommand::Deserialize(in)) return false;
    if (Kind.legacyDefaultKey) {
        // Looked up once per kind.
        static const std::wstring legacyName =
            Platform::String::Table::instance()->getString(L"NTS_General", Kind.legacyDefaultKey);
        // Replaces the localised old default library name by today's default file name. The empty
        // test keeps a missing string from matching a command whose library line is empty.
        if (!legacyName.empty() && W(library) == legacyName)
            library = w_to_utf8(Content::ContentsManager::GetDefaultFileName(Kind.contentType, 0));
    }
    return true;
}

// The library is made current without a selection of its own, and then the item is selected by
// key. The order matters because the follow-up step reads the collection's current library. A
// missing library ends the click with nothing changed.
template <const LibraryKind& Kind> void CLibraryItemCommand<Kind>::Execute() {
    LibraryCollection& collection = Kind.collection();
    Library* found = collection.GetLibraryByKey(W(library));
    if (!found) return;
    if (collection.GetCurrent() != found) found->MakeCurrentWithoutSelect();
    const bool selected = found->SelectByKey(W(key)) != nullptr;
    // Called even when the item was not found. `selected` carries that news, and each follow-up
    // decides what to do with it.
    Kind.afterSelect(*found, selected, key);
}

// The template's bodies are in this source file, so a new kind needs its own instantiation here
// for other files to link against.
template class CLibraryItemCommand<kPaperKind>;
template class CLibraryItemCommand<kFlowmapKind>;
template class CLibraryItemCommand<kPatternKind>;
template class CLibraryItemCommand<kGradKind>;
template class CLibraryItemCommand<kWeaveKind>;
template class CLibraryItemCommand<kNozzleKind>;
template class CLibraryItemCommand<kLookKind>;
template class CLibraryItemCommand<kScriptKind>;

// ---- scripts ----

void CCmdDoScript::Execute() {
    auto* scripts = dynamic_cast<Content::ScriptItemLibrary*>(getLibrary());
    if (!scripts) return;
    // Looked up before anything is switched, so a script that no longer exists leaves the current
    // library as it is.
    if (Content::ScriptStore::LookupNamedScript(*scripts, key) < 0) return;
    if (kScriptKind.collection().GetCurrent() != scripts) scripts->MakeCurrentWithoutSelect();
    if (!scripts->SelectByKey(W(key))) return;
    // Plays whatever is current, which is why the library and the selection must be set first.
    Content::ScriptPlayer().playCurrentScript();
}

void CCmdDoScript::AddToUpdateTable(DataBinding::IPaletteObject* object) {
    if (object) update_table_manager(true, short(292), object);
}
// Uses the same number as AddToUpdateTable; the two must be changed together or the entry is not
// matched.
void CCmdDoScript::RemoveFromUpdateTable(DataBinding::IPaletteObject* object) {
    if (object) update_table_manager(false, short(292), object);
}

// ---- brushes ----

CCmdSetBrush::CCmdSetBrush(const std::string& brushLibrary, const std::string& category, const std::string& variantKey,
                           const std::string& shownCaption)
    : CCustomPalLibCommand(brushLibrary, category), variant(variantKey) {
    // Replaces the caption that the base constructor derived from the category key, since the
    // button stands for a variant.
    caption = shownCaption;
    // The preference is read only here, when a command is made. A command read from a file gets
    // its mode and span from its layout line.
    const std::wstring mode = BrushIconsMode();
    if (mode == L"Category") {
        buttonMode = Workspace::kIconButton;
        colSpan = 1;
    } else if (mode == L"Text") {
        buttonMode = Workspace::kTextButton;
        colSpan = 3;
    } else {
        buttonMode = Workspace::kWideIconButton;
        colSpan = 3;
    }
}

const char* CCmdSetBrush::GetCommandName() const { return "Zantiq::Orvella::Commands::CCmdSetBrush"; }

// Finds the category library, in which `key` names the category. The icon from the base GetIcon is
// therefore the category's, whichever variant the button sets.
Library* CCmdSetBrush::getLibrary() { return BrushLib::State().categories.GetLibraryByKey(W(library)); }

void CCmdSetBrush::Execute() {
    // When the brush cannot be addressed the click ends here, and the current tool stays.
    if (!BrushLib::address_variant(W(library), W(key), W(variant), true)) return;
    Tools::set_tool(1);
    // A command made without a variant takes on the one that is selected now. Later clicks then
    // return to that same variant, and Serialize writes it.
    if (!variant.empty()) return;
    if (Library* current = BrushLib::State().variants.GetCurrent())
        if (Content::LibraryItem* chosen = current->GetSelected(false)) variant = w_to_utf8(chosen->GetKey());
}

ImageBuffer* CCmdSetBrush::GetIcon() { return CCustomPalCommand::GetIcon(); }

void CCmdSetBrush::Serialize(std::ostream& out) {
    CCustomPalLibCommand::Serialize(out);
    WriteLine(out, variant);
}

bool CCmdSetBrush::Deserialize(std::istream& in) {
    if (!CCustomPalCommand::Deserialize(in) || !ReadLine(in, library, kLibraryLimit) ||
        !ReadLine(in, variant, kVariantLimit))
        return false;
    // A caption equal to the category key says nothing about the variant, so the variant's key is
    // shown instead. With key "Oils", caption "Oils" and variant "Round" the button reads "Round".
    if (legacyForm || caption.empty() || caption == key) caption = variant;
    return true;
}

// ---- menu commands ----

CCmdMenuCmd::CCmdMenuCmd(const std::string& command) : CCustomPalCommand("-"), menuCommand(command) {
    buttonMode = Workspace::kTextButton;
}

// `bytes` is length-prefixed: the first byte counts those that follow, so 3, 'C', 'u', 't' gives
// "Cut". Null gives an empty command.
CCmdMenuCmd::CCmdMenuCmd(const std::string& shownCaption, const unsigned char* bytes)
    : CCustomPalCommand("-"),
      menuCommand(bytes ? std::string(reinterpret_cast<const char*>(bytes + 1), bytes[0]) : std::string()) {
    caption = shownCaption;
    buttonMode = Workspace::kTextButton;
}

const char* CCmdMenuCmd::GetCommandName() const { return "Zantiq::Orvella::Commands::CCmdMenuCmd"; }

void CCmdMenuCmd::Execute() { function_dispatcher(menuCommand.c_str(), nullptr, 0, 0); }

// Takes ownership only when it returns true. When an icon is already there the buffer is refused
// and stays with the caller.
bool CCmdMenuCmd::SetIcon(ImageBuffer* buffer) {
    if (icon) return false;
    icon = buffer;
    return true;
}

namespace {
// The name as a length-prefixed byte string (at most 255 bytes).
std::vector<unsigned char> Pascal(const std::string& name) {
    // The length must fit in the single leading byte, so a longer name is cut. "Cut" becomes the
    // four bytes 3, 'C', 'u', 't'.
    const size_t n = std::min<size_t>(name.size(), 255);
    std::vector<unsigned char> bytes(n + 1);
    bytes[0] = static_cast<unsigned char>(n);
    std::memcpy(bytes.data() + 1, name.data(), n);
    return bytes;
}
} // namespace

// Enters the object in two tables, the menu one and the general one. RemoveFromUpdateTable has to
// undo both.
void CCmdMenuCmd::AddToUpdateTable(DataBinding::IPaletteObject* object) {
    if (!object) return;
    std::vector<unsigned char> name = Pascal(menuCommand);
    menu_update_table_manager(kMenuUpdtAdd, nullptr, 0, object, name.data(), nullptr);
    update_table_manager(true, name.data(), object);
}

void CCmdMenuCmd::RemoveFromUpdateTable(DataBinding::IPaletteObject* object) {
    if (!object) return;
    // Built again from menuCommand, so the command must not change between adding and removing, or
    // the names differ.
    std::vector<unsigned char> name = Pascal(menuCommand);
    menu_update_table_manager(kMenuUpdtRemove, nullptr, 0, object, name.data(), nullptr);
    update_table_manager(false, name.data(), object);
}

void CCmdMenuCmd::Serialize(std::ostream& out) {
    CCustomPalCommand::Serialize(out);
    WriteLine(out, menuCommand);
}

bool CCmdMenuCmd::Deserialize(std::istream& in) {
    return CCustomPalCommand::Deserialize(in) && ReadLine(in, menuCommand, kMenuLimit);
}

// ---- the icon block ----

void serialize_pic(ImageBuffer* picture, std::ostream& out) {
    // Writes a header line, the byte count, the rectangle as top, bottom, left and right, and then
    // the pixels. Without a picture the single line "No Icon" is the whole block.
    if (!picture) {
        WriteLine(out, "No Icon");
        return;
    }
    const unsigned long width = picture->width, height = picture->height;
    // A picture without pixels is written as a block of 0 by 0, whatever width and height it
    // reports, so that the rectangle agrees with the count.
    const unsigned long count = picture->pixels ? width * height : 0;
    WriteLine(out, "Has Icon with Alpha");
    // Four bytes for each pixel plus 8: an icon of 48 by 48 gives 2304 * 4 + 8 = 9224.
    // deserialize_pic checks the same formula, so both must change together.
    WriteLine(out, std::to_string(count * 4 + 8));
    WriteLine(out, "0");
    WriteLine(out, std::to_string(picture->pixels ? height : 0));
    WriteLine(out, "0");
    WriteLine(out, std::to_string(picture->pixels ? width : 0));
    if (!count) {
        WriteLine(out, "");
        return;
    }
    std::shared_ptr<unsigned int> argb = picture->getARGBPixels();
    // Lower-case hexadecimal without leading zeros, ten values to a line,
    // written a line at a time.
    std::string text;
    // Room for the longest form, eight digits and one separator for each pixel.
    text.reserve(size_t(count) * 9);
    for (unsigned long i = 0; i < count; ++i) {
        // If no pixels are handed out, zeros are written so that the block still holds as many
        // values as its header promises.
        const unsigned int value = argb ? argb.get()[i] : 0u;
        // Starts at the top digit and steps down past zeros: 0x00ff8000 stops at shift 20 and is
        // written "ff8000". Stopping at shift 0 makes a zero value come out as "0" and not as
        // nothing.
        int shift = 28;
        while (shift > 0 && (value >> shift) == 0) shift -= 4;
        for (; shift >= 0; shift -= 4) text.push_back("0123456789abcdef"[(value >> shift) & 0xfu]);
        // Twelve pixels give a line of ten and a line of two. The last value ends with a carriage
        // return as well, which completes the block.
        text.push_back((i % 10 == 9 || i + 1 == count) ? kCR : ' ');
    }
    out.write(text.data(), std::streamsize(text.size()));
}

namespace {

// One pixel value as `in >> std::hex` reads it (blanks first, an optional
// "0x"), straight from the stream's buffer; false, with the stream failed,
// when there is no digit or the value passes 32 bits.
bool ReadHexValue(std::istream& in, unsigned int& value) {
    using Traits = std::char_traits<char>;
    std::streambuf* buffer = in.rdbuf();
    const auto failed = [&] {
        in.setstate(std::ios::failbit);
        return false;
    };
    if (buffer == nullptr || !in) return failed();
    // Looks at the next character without consuming it. White space includes the carriage return,
    // so the breaks between pixel lines are skipped like blanks.
    int c = buffer->sgetc();
    while (c != Traits::eof() && std::isspace(c)) c = buffer->snextc();
    const auto digit = [](int ch) {
        return ch >= '0' && ch <= '9' ? ch - '0' : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10 : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10 : -1;
    };
    unsigned long long read = 0;
    int digits = 0;
    // A leading zero counts as a digit, so "0" alone is valid. If an x follows, the zero was part
    // of the prefix: the count starts again, and -1 marks a prefix with no digit behind it.
    if (c == '0') {
        ++digits;
        c = buffer->snextc();
        if (c == 'x' || c == 'X') {
            c = buffer->snextc();
            digits = digit(c) < 0 ? -1 : 0;
        }
    }
    if (digits < 0) return failed();
    for (int d = digit(c); d >= 0; d = digit(c)) {
        read = read * 16 + unsigned(d);
        // Tested after each digit, so the 64-bit total stays far from overflowing however many
        // digits follow. Leading zeros do no harm.
        if (read > 0xffffffffULL) return failed();
        ++digits;
        c = buffer->snextc();
    }
    if (digits == 0) return failed();
    // The end of data right behind a digit is recorded but is no failure, so the value still
    // counts.
    if (c == Traits::eof()) in.setstate(std::ios::eofbit);
    value = unsigned(read);
    return true;
}

} // namespace

ImageBuffer* deserialize_pic(std::istream& in, bool& ok) {
    // Stays false until the block proves well formed. Null with `ok` true means that there is no
    // icon, null with `ok` false that the text cannot be used. A returned picture belongs to the
    // caller.
    ok = false;
    std::string line;
    if (!ReadLine(in, line, kIconHeaderLimit)) return nullptr;
    // "No Icon" ends up here, as does any other header, and the block is then this one line.
    if (!StartsWith(line, "Has Icon")) {
        ok = true;
        return nullptr;
    }
    const bool alpha = StartsWith(line, "Has Icon with Alpha");
    if (!ReadLine(in, line, kCountLimit)) return nullptr;
    const long bytes = std::strtol(line.c_str(), nullptr, 10);
    // A count below 1, or one that is no number, means no icon. Nothing after this line is taken
    // as part of the block.
    if (bytes < 1) {
        ok = true;
        return nullptr;
    }
    long top = 0, bottom = 0, left = 0, right = 0;
    if (!ReadNumber(in, top) || !ReadNumber(in, bottom) || !ReadNumber(in, left) || !ReadNumber(in, right))
        return nullptr;
    // The block must describe exactly its own pixels: a rectangle within the
    // largest icon and a byte count that matches it; anything else is refused
    // before a single pixel is read.
    const long width = right - left, height = bottom - top;
    // The side limits are tested before the product. It is then at most 1024 * 1024 * 4 + 8 =
    // 4194312, which fits even a 32-bit long.
    if (width < 0 || height < 0 || width > kLargestIconSide || height > kLargestIconSide ||
        bytes != width * height * 4 + 8)
        return nullptr;
    const long count = width * height;
    std::vector<unsigned int> values(size_t(count), 0u);
    for (long i = 0; i < count; ++i) {
        unsigned int value = 0;
        if (!ReadHexValue(in, value)) return nullptr;
        // Under the header without alpha the top byte carries no opacity, so it is set to full:
        // 0x00336699 becomes 0xff336699.
        values[size_t(i)] = alpha ? value : (value | 0xff000000u);
    }
    // The rest of the last pixel line. A block without pixels has the end of
    // its rectangle's last line and then an empty line.
    if (!ReadLine(in, line, kCountLimit) && !in.eof()) return nullptr;
    if (count == 0 && !in.eof() && !ReadLine(in, line, kCountLimit) && !in.eof()) return nullptr;
    auto* picture = new ImageBuffer();
    const unsigned int mask = alpha ? 0u : 0xff000000u;
    // With no pixels the empty image is still returned, so saving it again gives an empty icon
    // block and not "No Icon".
    if (count) picture->fromRawPixels(width, height, values.data(), mask);
    ok = true;
    return picture;
}

// ---- the registry ----

CCommandMgr* CCommandMgr::getInstance() {
    // Created at the first call, so it can be used during static initialisation, whichever source
    // file asks first. It is not deleted at exit.
    static CCommandMgr* instance = new CCommandMgr();
    return instance;
}

CCommandMgr::Factory CCommandMgr::GetCreateType(const char* name) const {
    // A null name is looked up as the empty one, since a std::string cannot be built from null.
    const auto found = mFactories.find(name ? name : "");
    return found == mFactories.end() ? nullptr : found->second;
}

CCommand* CCommandMgr::DeserializeCommand(std::istream& in) {
    std::string name;
    if (!ReadLine(in, name, kNameLimit)) return nullptr;
    Factory factory = GetCreateType(name.c_str());
    // Some names carry "class " in front; the lookup is repeated behind those six characters.
    if (!factory && StartsWith(name, "class ")) factory = GetCreateType(name.c_str() + 6);
    if (!factory) return nullptr;
    CCommand* command = factory();
    if (!command) return nullptr;
    // After a failure the stream stays where reading stopped and the half-read command is deleted.
    // On success the caller owns the command.
    if (!command->Deserialize(in)) {
        delete command;
        return nullptr;
    }
    return command;
}

namespace {
// One registrar per kind, in this order.
const CCommandRegistrar<CCmdSetBrush> cmdRegCCmdSetBrush;
const CCommandRegistrar<CCmdSetPaper> cmdRegCCmdSetPaper;
const CCommandRegistrar<CCmdSetFlowmap> cmdRegCCmdSetFlowmap;
const CCommandRegistrar<CCmdSetPattern> cmdRegCCmdSetPattern;
const CCommandRegistrar<CCmdSetGrad> cmdRegCCmdSetGrad;
const CCommandRegistrar<CCmdSetWeave> cmdRegCCmdSetWeave;
const CCommandRegistrar<CCmdSetNozzle> cmdRegCCmdSetNozzle;
const CCommandRegistrar<CCmdSetBrushLook> cmdRegCCmdSetBrushLook;
const CCommandRegistrar<CCmdDoScript> cmdRegCCmdDoScript;
const CCommandRegistrar<CCmdMenuCmd> cmdRegCCmdMenuCmd;
} // namespace

namespace {
template <class T> std::unique_ptr<CCustomPalCommand> IfInKind(const LibraryKind& kind, Library& library,
                                                               const std::string& item) {
    // The key alone is not enough, as libraries of different kinds may share one. The collection
    // must hold this very object under that key for the kind to apply.
    if (kind.collection().GetLibraryByKey(library.GetKey()) != &library) return nullptr;
    return std::make_unique<T>(w_to_utf8(library.GetKey()), item);
}
} // namespace

// Brushes are tried first because they need more than a library and an item key: the brush
// library, the category and the variant. Other items go through the table of kinds. Null means
// that the item cannot become a palette button. The caller owns the result.
std::unique_ptr<CCustomPalCommand> CommandForLibraryItem(Content::LibraryItem& item) {
    Library* library = item.GetLibrary();
    if (!library) return nullptr;
    const std::string key = w_to_utf8(item.GetKey());
    if (auto* variants = dynamic_cast<BrushLib::BrushVariantLibrary*>(library)) {
        BrushLib::BrushCategory* category = variants->GetCategory();
        if (!category) return nullptr;
        return std::make_unique<CCmdSetBrush>(w_to_utf8(variants->BrushLibraryKey()), w_to_utf8(category->GetKey()),
                                              key, w_to_utf8(item.GetDisplayName()));
    }
    // Here the item is a whole category, so its current variant is taken along. If there is none
    // the variant stays empty, the category's own name is shown, and the first successful click
    // can fill in the variant.
    if (auto* category = dynamic_cast<BrushLib::BrushCategory*>(&item)) {
        BrushLib::BrushVariantLibrary* variants = category->GetVariantLibrary();
        const std::wstring variant = variants ? variants->CurrentVariant() : std::wstring();
        Content::LibraryItem* chosen = variants && !variant.empty() ? variants->GetItem(variant) : nullptr;
        return std::make_unique<CCmdSetBrush>(w_to_utf8(library->GetKey()), key, w_to_utf8(variant),
                                              w_to_utf8(chosen ? chosen->GetDisplayName() : item.GetDisplayName()));
    }
    using Maker = std::unique_ptr<CCustomPalCommand> (*)(const LibraryKind&, Library&, const std::string&);
    const std::pair<const LibraryKind*, Maker> kinds[] = {
        {&kPaperKind, &IfInKind<CCmdSetPaper>},     {&kFlowmapKind, &IfInKind<CCmdSetFlowmap>},
        {&kPatternKind, &IfInKind<CCmdSetPattern>}, {&kGradKind, &IfInKind<CCmdSetGrad>},
        {&kWeaveKind, &IfInKind<CCmdSetWeave>},     {&kNozzleKind, &IfInKind<CCmdSetNozzle>},
        {&kLookKind, &IfInKind<CCmdSetBrushLook>},  {&kScriptKind, &IfInKind<CCmdDoScript>},
    };
    // Stops at the first kind whose collection holds the library.
    for (const auto& [kind, make] : kinds)
        if (auto command = make(*kind, *library, key)) return command;
    return nullptr;
}

// Gives the same text that Serialize writes to a stream, so CommandFromText can build an
// equivalent command from it.
std::string CommandText(CCommand& command) {
    std::ostringstream out;
    command.Serialize(out);
    return out.str();
}

// Null when the first line names no registered command or when the rest cannot be read.
std::unique_ptr<CCommand> CommandFromText(const std::string& text) {
    std::istringstream in(text);
    return std::unique_ptr<CCommand>(CCommandMgr::getInstance()->DeserializeCommand(in));
}

} // namespace Zantiq::Orvella::Commands
