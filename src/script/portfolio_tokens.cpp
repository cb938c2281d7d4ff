// The image portfolio's script lines: switching the current library, placing
// one of its items at a point, and the older line that carries a layer's
// bytes beside its library and item names.
#include "script/portfolio_tokens.h"

#include "content/content_folders.h"
#include "content/library_collection.h"
#include "content/types/portfolio_items.h"
#include "content/types/stored_libraries.h"
#include "platform/strings/string_conversions.h"
#include "script/builtin_vocabulary.h"
#include "script/geometry_mapping.h"
#include "script/item_body_tokens.h"
#include "script/paper_tokens.h"
#include "script/playback.h"
#include "script/session.h"
#include "script/token_descriptor.h"
#include "script/vocabulary.h"
#include "script/vocabulary_rows.h"

namespace PortfolioScript = Zantiq::Orvella::Script;
using Zantiq::Orvella::Content::ContentsManager;
using Zantiq::Orvella::Content::Library;
using Zantiq::Orvella::Content::PortfolioImage;
using Zantiq::Orvella::Content::PortfolioImageLibrary;

namespace Zantiq::Orvella::Script::portfolio_lines {
namespace {

// These names must match those in kPortfolioFaces: here they give the numbers of the tokens
// written, there the handlers that play them.
constexpr short kTokenPortfolioChange = vocabulary_token("proc_portfolio_change");
constexpr short kTokenPortfolioPlace = vocabulary_token("proc_portfolio_place");
constexpr short kTokenFloaterBody = vocabulary_token("proc_floater_body");
// The image portfolio's content type, for its default library's names.
constexpr int kImagePortfolioType = 9;
// Script-editor labels (string list 24).
constexpr short kLibraryLabel = 233, kPlaceHLabel = 234, kPlaceVLabel = 235, kPlaceItemLabel = 236;
constexpr short kBodyLibraryLabel = 340, kBodyItemLabel = 341;

struct PortfolioChangeLine {
    std::string library;
};

void KeepRecordedLibrary(PortfolioChangeLine& line) {
    line.library = w_to_utf8(RecordedPortfolioLibraryName(utf8_to_w(line.library)));
}

const PortfolioScript::TokenDescriptor<PortfolioChangeLine> kPortfolioChangeLine = [] {
    // The upper bound of 255 is the longest text a Pascal string's length byte can state.
    PortfolioScript::TokenField<PortfolioChangeLine> library{"", &PortfolioChangeLine::library, {0, 255}, PortfolioScript::kAnyValue,
                                                    "%d", PortfolioScript::PascalString(kLibraryLabel)};
    library.refuses_outside = true;
    PortfolioScript::TokenDescriptor<PortfolioChangeLine> d{kTokenPortfolioChange, "portfolio_change", {library}};
    d.length_check = PortfolioScript::LengthCheck::kAtLeast;
    d.lists_read = true;
    d.values_fill = true;
    d.recorded = KeepRecordedLibrary;
    return d;
}();

struct PortfolioPlaceLine {
    int16_t h = 0, v = 0;
    std::string item;
};

const PortfolioScript::TokenDescriptor<PortfolioPlaceLine> kPortfolioPlaceLine = [] {
    // The range leaves out -32768, the one int16_t value without a positive counterpart.
    const PortfolioScript::FieldRange coordinate{-32767, 32767};
    PortfolioScript::TokenField<PortfolioPlaceLine> h{"x", &PortfolioPlaceLine::h, coordinate, PortfolioScript::kAnyValue, "%d",
                                             PortfolioScript::ShortValue(kPlaceHLabel, -32767, 32767)};
    PortfolioScript::TokenField<PortfolioPlaceLine> v{"y", &PortfolioPlaceLine::v, coordinate, PortfolioScript::kAnyValue, "%d",
                                             PortfolioScript::ShortValue(kPlaceVLabel, -32767, 32767)};
    PortfolioScript::TokenField<PortfolioPlaceLine> item{"", &PortfolioPlaceLine::item, {0, 255}, PortfolioScript::kAnyValue, "%d",
                                                PortfolioScript::PascalString(kPlaceItemLabel)};
    // The flag has to be set before the three fields are copied into the descriptor's list below.
    for (auto* f : {&h, &v, &item}) f->refuses_outside = true;
    PortfolioScript::TokenDescriptor<PortfolioPlaceLine> d{kTokenPortfolioPlace, "portfolio_place", {h, v, item}};
    // Indices into the field list above: the text form puts the item first, then x and y, while
    // the fields stand as x, y, item. Adding or moving a field means renumbering these.
    d.text_order = {2, 0, 1};
    d.length_check = PortfolioScript::LengthCheck::kAtLeast;
    d.lists_read = true;
    d.values_fill = true;
    return d;
}();

// A null library, an unknown key and an item of another type all give null, so callers need a
// single test.
PortfolioImage* ItemOf(Library* library, const std::wstring& key) {
    return library ? dynamic_cast<PortfolioImage*>(library->GetItem(key)) : nullptr;
}

// ---- "portfolio_change"

bool PlayPortfolioChange(const PortfolioChangeLine& line, const playback_state*) {
    // Scripts hold the default library under its recorded name, which has to be turned back before
    // it can match a key of this program.
    const std::wstring key = WorkingPortfolioLibraryName(utf8_to_w(line.library));
    PortfolioImageLibrary* current = PortfolioImageLibrary::Current();
    // Returning here keeps a repeated line from selecting the library again and from adding
    // another line to a recording.
    if (current && ScriptContent::SameIgnoringCase(current->GetKey(), key)) return true;
    auto* found = dynamic_cast<PortfolioImageLibrary*>(PortfolioImageLibrary::Collection().GetLibraryByKey(key));
    // An unknown library is no error: the script goes on, and later placements take their items
    // from the library that is still current.
    if (!found) return true;
    (void)found->MakeCurrentAndSelectItem();
    // Records the found library's own key rather than the script's spelling of it.
    rec_portfolio_change(found->GetKey());
    return true;
}

bool PortfolioChangeProc(short request, session_channel* channel, token_header* header, char** text,
                         bool alternate) {
    return PortfolioScript::HandleTokenWith(kPortfolioChangeLine, PlayPortfolioChange, request, channel, header, text,
                                   alternate);
}

// ---- "portfolio_place"

bool PlayPortfolioPlace(const PortfolioPlaceLine& line, const playback_state* state) {
    // Point takes the vertical value first, the line the horizontal one: x = 10, y = 20 becomes
    // {20, 10}.
    Point at{line.v, line.h};
    // The mapping changes the point in place, so it must come before the callback below reads it.
    // The state may be null, and then the point is used as written.
    if (state && state->mapped) xform_pnt(*state, at);
    const std::wstring key = utf8_to_w(line.item);
    return ScriptContent::PlayLibraryItem(
        state, line.item,
        [&] {
            // The current library is looked up when the callback runs, not when it is made. It
            // answers 1 for an item placed and 0 for none found, and in that case nothing is
            // installed.
            PortfolioImage* item = ItemOf(PortfolioImageLibrary::Current(), key);
            if (!item) return 0;
            item->Install(at.v, at.h);
            return 1;
        },
        [] {});
}

bool PortfolioPlaceProc(short request, session_channel* channel, token_header* header, char** text,
                        bool alternate) {
    return PortfolioScript::HandleTokenWith(kPortfolioPlaceLine, PlayPortfolioPlace, request, channel, header, text,
                                   alternate);
}

// ---- "floater_body"

// The item the line names is placed at the origin; a missing library or
// item places nothing and is no error. The bytes are not used.
void FloaterBodyReplay(const std::wstring& library, const std::wstring& item) {
    if (PortfolioImage* found = ItemOf(PortfolioImageLibrary::Collection().GetLibraryByKey(library), item))
        found->Install(0, 0);
}

// Ties the older line to its token, its name mapping and its replay function; the shared
// ItemBodyProc does the work for each request.
const ScriptContent::ItemBodyKind kFloaterBody{"floater_body",  kTokenFloaterBody, 0,
                                               &RecordedPortfolioLibraryName, &FloaterBodyReplay,
                                               kBodyLibraryLabel, kBodyItemLabel};

bool FloaterBodyProc(short request, session_channel* channel, token_header* header, char** text, bool) {
    return ScriptContent::ItemBodyProc(kFloaterBody, request, channel, header, text);
}

struct PortfolioFace {
    const char* name;
    script_handler handler;
};
// Attaching and detaching both walk this table, so a new line of the portfolio needs only an entry
// here to be covered by both.
const PortfolioFace kPortfolioFaces[] = {
    {"proc_portfolio_change", PortfolioChangeProc},
    {"proc_portfolio_place", PortfolioPlaceProc},
    {"proc_floater_body", FloaterBodyProc},
};

bool SameName(const std::wstring& a, const std::wstring& b) { return ScriptContent::SameIgnoringCase(a, b); }

} // namespace
} // namespace Zantiq::Orvella::Script::portfolio_lines

// Swaps the default library's name number 0 for number 1 and returns other keys unchanged. If the
// names were A and B, "a" gives "B" and "C" stays "C". The empty test keeps a missing default name
// from matching an empty key. Applying the mapping twice gives the same result as once.
std::wstring RecordedPortfolioLibraryName(const std::wstring& key) {
    const std::wstring own = ContentsManager::GetDefaultFileName(Zantiq::Orvella::Script::portfolio_lines::kImagePortfolioType, 0);
    if (!own.empty() && Zantiq::Orvella::Script::portfolio_lines::SameName(key, own))
        return ContentsManager::GetDefaultFileName(Zantiq::Orvella::Script::portfolio_lines::kImagePortfolioType, 1);
    return key;
}

// The reverse mapping, from name number 1 to number 0. The comparison ignores case, so a matching
// key comes back in the default name's own spelling.
std::wstring WorkingPortfolioLibraryName(const std::wstring& key) {
    const std::wstring other = ContentsManager::GetDefaultFileName(Zantiq::Orvella::Script::portfolio_lines::kImagePortfolioType, 1);
    if (!other.empty() && Zantiq::Orvella::Script::portfolio_lines::SameName(key, other))
        return ContentsManager::GetDefaultFileName(Zantiq::Orvella::Script::portfolio_lines::kImagePortfolioType, 0);
    return key;
}

void rec_portfolio_change(const std::wstring& libraryKey) { rec_portfolio_change_direct(nullptr, libraryKey); }

// Callers pass the working key, since the mapping to the recorded form is done here. A null
// channel means the current recording.
void rec_portfolio_change_direct(session_channel* channel, const std::wstring& libraryKey) {
    PortfolioScript::PutToken(Zantiq::Orvella::Script::portfolio_lines::kPortfolioChangeLine, channel,
                     Zantiq::Orvella::Script::portfolio_lines::PortfolioChangeLine{w_to_utf8(RecordedPortfolioLibraryName(libraryKey))});
}

// The parameters come vertical first but the line holds horizontal first, so the two are swapped:
// v = 20, h = 10 builds {10, 20, item}.
void rec_portfolio_place(int16_t v, int16_t h, const std::wstring& itemKey) {
    PortfolioScript::PutToken(Zantiq::Orvella::Script::portfolio_lines::kPortfolioPlaceLine, nullptr,
                     Zantiq::Orvella::Script::portfolio_lines::PortfolioPlaceLine{h, v, w_to_utf8(itemKey)});
}

// Without a current library nothing is written, and the recording then opens with no library line.
void RecordPortfolioState(session_channel* channel) {
    if (PortfolioImageLibrary* library = PortfolioImageLibrary::Current()) {
        if (channel) rec_portfolio_change_direct(channel, library->GetKey());
        else rec_portfolio_change(library->GetKey());
    }
}

void AttachPortfolioScripts() {
    for (const auto& f : Zantiq::Orvella::Script::portfolio_lines::kPortfolioFaces) attach_script_handler(f.name, f.handler);
}

// A null handler under the same names takes the place of each one attached.
void DetachPortfolioScripts() {
    for (const auto& f : Zantiq::Orvella::Script::portfolio_lines::kPortfolioFaces) attach_script_handler(f.name, nullptr);
}
