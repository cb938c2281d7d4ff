// The script faces of papers and flow maps: the "texture" and "flowmap" lines
// that choose a library item by library and item key (with the legacy names
// of default libraries and papers), the paper settings as numbered
// parameters, the grain origin, and the recorder through which installed
// papers and flow maps record themselves.
#include "script/paper_tokens.h"

#include "content/types/typed_libraries.h"
#include "platform/strings/kvo_string.h"
#include "platform/strings/string_conversions.h"
#include "platform/strings/string_table.h"
#include "resources/common_routines.h"
#include "resources/string_lists.h"
#include "resources/substitution.h"
#include "script/builtin_vocabulary.h"
#include "script/playback.h"
#include "script/script_controls.h"
#include "script/script_list.h"
#include "script/script_out.h"
#include "script/script_parsers.h"
#include "script/script_state.h"
#include "script/session.h"
#include "script/token_descriptor.h"
#include "script/vocabulary_rows.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwctype>
#include <filesystem>
#include <string>

namespace ScriptContent = Zantiq::Orvella::Script::ScriptContent;

using namespace Zantiq::Orvella::Content;

namespace Zantiq::Orvella::Script::paper_lines {
namespace {

// The vocabulary names are resolved at compile time. kFaces attaches the handlers under the same
// three names, so a name changed here must be changed there too, or the recorded token and the
// handler that plays it part ways.
constexpr short kTokenPaperChange = vocabulary_token("proc_paper_change");
constexpr short kTokenGrainPosition = vocabulary_token("proc_grain_position_change");
constexpr short kTokenFlowMapChange = vocabulary_token("proc_flowmap_change");
// The script editor's labels of a flow map's library and name (string list 24).
constexpr short kFlowMapLibraryLabel = 600, kFlowMapLabel = 601;
// Compared with the script's version in BeforeKeyedItems: a script of version 6 is turned away by
// PlayLibraryItem, one of version 7 is played.
constexpr short kFirstKeyedVersion = 7;
// The legacy names of the default paper libraries: thirteen pairs of
// entries in string list 3, the recorded (A) form first.
constexpr short kLegacyPaperNames = 80;
// With the first entry at 80, pair 0 is entries 80 and 81 and pair 12 is entries 104 and 105.
constexpr int kLegacyPaperPairs = 13;

std::wstring RecordedPaperLibraryName(const std::wstring& key) {
    return ScriptContent::RecordedName(key, kLegacyPaperNames, kLegacyPaperPairs, true);
}

// Text beyond 255 bytes is cut, since the length must fit the first byte. The closing zero is
// written only when there is room: 255 bytes of text fill the array to its end.
void ToPascal(const std::string& text, unsigned char (&pascal)[256]) {
    const std::size_t n = std::min<std::size_t>(text.size(), 255);
    pascal[0] = static_cast<unsigned char>(n);
    std::memcpy(pascal + 1, text.data(), n);
    if (n < 255) pascal[n + 1] = 0;
}

// Makes the library current and selects the item, installing it again when
// it is selected already: 1 selected, -1 refused.
template <class Library> int SelectIn(Library& library, LibraryItem& item) {
    // A false return counts as a refusal only when some other library is current afterwards.
    if (!library.MakeCurrentWithoutSelect() && Library::Current() != &library) return -1;
    if (library.GetSelected(true) == &item) {
        item.Select();
        return 1;
    }
    // Success is judged by the pointer that comes back: anything but the wanted item is a refusal.
    // Zero is never returned here, as the callers keep it for an item that was not found.
    return library.Select(&item, false) == &item ? 1 : -1;
}

// A flow map by library key and item key.
int SelectFlowMap(const std::wstring& libraryName, const std::wstring& key) {
    // The current library is used when its key matches, ignoring case; only otherwise is one
    // opened by name.
    FlowMapLibrary* library = FlowMapLibrary::Current();
    if (!library || !ScriptContent::SameIgnoringCase(library->GetKey(), libraryName))
        library = ScriptContent::OpenExisting<FlowMapLibrary>(libraryName);
    FlowMap* item = library ? dynamic_cast<FlowMap*>(library->GetItem(key)) : nullptr;
    // The three results steer PlayLibraryItem: 0 leads to the question about a lost item, a
    // negative value aborts the playback.
    return item ? SelectIn(*library, *item) : 0;
}

// Used when a script's paper is lost and the playback goes on: the recording then names the paper
// that stays in effect. Without a current library or a selection nothing is recorded.
void RecordCurrentPaper() {
    if (PaperLibrary* library = PaperLibrary::Current())
        if (LibraryItem* paper = library->GetSelected(true)) rec_paper_change(library->GetKey(), paper->GetKey());
}

// A null channel means the current recording. Unlike a paper's, the library key is written as it
// is, with no legacy name put in its place.
void RecordCurrentFlowMap(session_channel* channel) {
    if (FlowMapLibrary* flowMaps = FlowMapLibrary::Current())
        if (LibraryItem* flowMap = flowMaps->GetSelected(true))
            ScriptContent::PutLibraryItem(channel, kTokenFlowMapChange, flowMaps->GetKey(), flowMap->GetKey());
}

void RecordedNames(ScriptContent::LibraryItemLine& line) { ScriptContent::KeepRecordedNames(line, nullptr); }
void RecordedPaperNames(ScriptContent::LibraryItemLine& line) {
    ScriptContent::KeepRecordedNames(line, RecordedPaperLibraryName);
}

const Script::TokenDescriptor<ScriptContent::LibraryItemLine> kPaperChangeLine =
    ScriptContent::LibraryItemDescriptor(kTokenPaperChange, "texture", 225, 226, RecordedPaperNames);
const Script::TokenDescriptor<ScriptContent::LibraryItemLine> kFlowMapChangeLine =
    ScriptContent::LibraryItemDescriptor(kTokenFlowMapChange, "flowmap", kFlowMapLibraryLabel, kFlowMapLabel,
                                         RecordedNames);

bool PlayPaperChange(const ScriptContent::LibraryItemLine& line, const playback_state* state) {
    const std::wstring libraryName = utf8_to_w(line.library), key = utf8_to_w(line.item);
    // Selecting a paper installs it, which records the change again.
    return ScriptContent::PlayLibraryItem(
        state, line.item,
        [&] {
            PaperLibrary* found = nullptr;
            Paper* paper = nullptr;
            // Both pointers are set when FindPaperResource returns true, so they can be
            // dereferenced on that branch alone.
            return FindPaperResource(libraryName, key, found, paper) ? SelectIn(*found, *paper) : 0;
        },
        RecordCurrentPaper);
}

// The library name is looked up as given; flow maps have no legacy names to fall back on.
bool PlayFlowMapChange(const ScriptContent::LibraryItemLine& line, const playback_state* state) {
    const std::wstring libraryName = utf8_to_w(line.library), key = utf8_to_w(line.item);
    return ScriptContent::PlayLibraryItem(
        state, line.item, [&] { return SelectFlowMap(libraryName, key); }, [] { RecordCurrentFlowMap(nullptr); });
}

// ---- the grain origin

// The values of a "grain_position" token: the operation (0 to 2) and the
// grain's row and column origin (0 to 30000); a line's value outside them
// is refused rather than held.
struct GrainPositionLine {
    int16_t operation = 0, row = 0, column = 0;
};

Script::TokenField<GrainPositionLine> GrainPositionField(const char* name, int16_t GrainPositionLine::*member,
                                                          double most, Script::FieldListing list) {
    Script::TokenField<GrainPositionLine> f{name, member, {0, most}, Script::kAnyValue, "%d", list};
    f.refuses_outside = true;
    return f;
}

// Built by a lambda that runs once, so that the descriptor can be const although its length check
// is set after the fields are in place.
const Script::TokenDescriptor<GrainPositionLine> kGrainPositionLine = [] {
    Script::TokenDescriptor<GrainPositionLine> d{
        kTokenGrainPosition,
        "grain_position",
        {GrainPositionField("oper", &GrainPositionLine::operation, 2, Script::ShortValue(227, 0, 2)),
         GrainPositionField("row", &GrainPositionLine::row, 30000, Script::ShortValue(228, 1, 0)),
         GrainPositionField("column", &GrainPositionLine::column, 30000, Script::ShortValue(229, 1, 0))}};
    d.length_check = Script::LengthCheck::kAllExact;
    return d;
}();

// The origin is the installed grain's; the operation is carried as it is.
bool PlayGrainPosition(const GrainPositionLine& line) {
    // A reference to the shared grain, so the two assignments change the origin in place.
    GrainStorage& grain = Grains().paper;
    grain.rowOrg = line.row;
    grain.colOrg = line.column;
    // Row and column are read back from the grain, so the token holds what was stored. The range's
    // top of 30000 fits the 16 bits they are narrowed to.
    Script::PutToken(kGrainPositionLine, nullptr,
                     GrainPositionLine{line.operation, int16_t(grain.rowOrg), int16_t(grain.colOrg)});
    return true;
}

bool GrainPositionProc(short request, session_channel* channel, token_header* header, char** text, bool alternate) {
    return Script::HandleToken(kGrainPositionLine, PlayGrainPosition, request, channel, header, text, alternate);
}

// ---- paper settings as numbered parameters

Paper* SelectedPaper() {
    // Null when there is no current library, when nothing is selected, or when the selected item
    // is not a Paper; callers must test for it.
    PaperLibrary* library = PaperLibrary::Current();
    return library ? dynamic_cast<Paper*>(library->GetSelected(true)) : nullptr;
}

// One row per setting. Exactly one of the two member pointers is set, and SettingProc tells a
// check box from a slider by whether `flag` is null, so a new row must keep to this.
struct SettingFace {
    const char* keyword;
    int16_t parameter;
    SliderParameterType kind;
    short label;                      // of the script editor's list
    float minimum, maximum;           // the values the setting takes
    bool scaled;                      // by a scaled playback
    PaperSetting<float> Paper::*real; // null for a flag
    PaperSetting<bool> Paper::*flag;
};

constexpr float kTurn = 6.2831853f;
// The rows are addressed by position: kFaces names them as SettingProc<0> to SettingProc<5>.
// Moving or inserting a row means renumbering there, or a keyword would drive another setting.
const SettingFace kSettings[] = {
    {"rotation_slider", kParamPaperRotation, kSliderDegrees, 564, -kTurn, kTurn, false, &Paper::mRotation, nullptr},
    {"scale_slider", kParamPaperScale, kSliderReal, 231, 0.25f, 4.0f, true, &Paper::mScale, nullptr},
    {"paper_brightness_slider", kParamPaperBrightness, kSliderReal, 231, 0.0f, 1.0f, false, &Paper::mBrightness,
     nullptr},
    {"paper_contrast_slider", kParamPaperContrast, kSliderReal, 231, 0.0f, 4.0f, false, &Paper::mContrast, nullptr},
    {"grain_inverted", kParamPaperInvert, kSliderInteger, 230, 0, 1, false, nullptr, &Paper::mInvert},
    {"directional_grain", kParamPaperDirection, kSliderInteger, 504, 0, 1, false, nullptr, &Paper::mDirection},
};
// The range the script editor's slider lines offer (0.25 to 4.0).
constexpr int kListLow = 0x4000, kListHigh = 0x40000;

// While it lives, the papers' own recording of setting changes is held, so
// a played setting is recorded once, with the value the paper took.
class QuietPaperRecorder {
public:
    // Setting a recorder hands back the one before it, which is kept so that the destructor can
    // put it back on every way out of the scope.
    QuietPaperRecorder() : mBefore(Registered<IPaperRecorder>::set(&quiet())) {}
    ~QuietPaperRecorder() { Registered<IPaperRecorder>::set(mBefore); }
    // A copy would restore the earlier recorder a second time, at the end of its own life, so
    // copying is ruled out.
    QuietPaperRecorder(const QuietPaperRecorder&) = delete;
    QuietPaperRecorder& operator=(const QuietPaperRecorder&) = delete;

private:
    static IPaperRecorder& quiet() { return script_state().services.held<IPaperRecorder>(); }
    IPaperRecorder* mBefore;
};

// A 16.16 value scaled by a scaled playback's 16.16 scale, truncated.
int32_t ScaledBy(int32_t value, int scale) {
    // A scale of 0 means no scaling. The product needs 64 bits: 2.0 times 1.5 is 131072 * 98304 =
    // 12884901888, which divided by 65536 gives 196608, or 3.0.
    return scale ? int32_t(int64_t(value) * scale / 65536) : value;
}

// The 16.16 values a setting's line may give: those its playback applies,
// so that a line the setting cannot take is refused where it is read.
Script::FieldRange PaperSettingBounds(const SettingFace& f) {
    // The limits are rounded inwards, so that no whole 16.16 value within them lies outside the
    // float range. A full turn times 65536 is about 411774.8, so rotation runs from -411774 to
    // 411774; scale runs from 16384 to 262144.
    return {std::ceil(double(f.minimum) * 65536.0), std::floor(double(f.maximum) * 65536.0)};
}

// A flag's line "KEYWORD checked|unchecked"; a slider's line "KEYWORD value"
// in its slider's text form, refused outside the values the setting takes.
template <std::size_t N> const Script::TokenDescriptor<Script::CheckBoxValue>& PaperFlagLine() {
    // Each N has its own static descriptor, built at the first call and kept for the rest of the
    // run.
    static const auto line = Script::CheckBoxLine(kSettings[N].parameter, kSettings[N].keyword, kSettings[N].label);
    return line;
}
template <std::size_t N> const Script::TokenDescriptor<Script::SliderValue>& PaperRealLine() {
    // The list's range and the line's bounds are separate: the slider list has 0.25 to 4.0 for
    // each of these settings, while a brightness line is held to 0 to 65536, its own 0.0 to 1.0.
    static const auto line =
        Script::SliderLine(kSettings[N].parameter, kSettings[N].keyword, kSettings[N].kind,
                           Script::SliderFixed(kSettings[N].label, kListLow, kListHigh, 1, 0), PaperSettingBounds(kSettings[N]));
    return line;
}

// A played flag is applied to the selected paper and recorded as read, with
// or without a paper.
bool PlayPaperFlag(const SettingFace& f, int16_t on) {
    if (Paper* paper = SelectedPaper()) {
        // The hold covers the call to set alone, and the one record of the change is the explicit
        // call below.
        QuietPaperRecorder quiet;
        (paper->*f.flag).set(on != 0);
    }
    rec_short_parameter_change(f.parameter, on);
    return true;
}

// A played value (scaled by a scaled playback where the setting is) the
// setting cannot take is not applied; otherwise the paper takes it and the
// value it took is recorded.
bool PlayPaperReal(const SettingFace& f, int32_t stored, const playback_state* state) {
    // Scaling comes before the range check, so a line that was in range when read can still fail
    // here: 3.0 in a playback scaled by 1.5 becomes 4.5, above the scale's limit of 4.0.
    const int32_t v = f.scaled ? ScaledBy(stored, ScriptContent::ScaledPlayback(state)) : stored;
    const float value = float(v) / 65536.0f;
    if (!(value >= f.minimum && value <= f.maximum)) return false;
    Paper* paper = SelectedPaper();
    // With no paper there is no taken value to record, so the line passes without leaving a token,
    // unlike a flag's.
    if (!paper) return true;
    {
        QuietPaperRecorder quiet;
        (paper->*f.real).set(value);
    }
    // The value is read back from the paper after the block has ended the hold, so the recording
    // carries what the setting kept rather than what the line asked for.
    rec_long_parameter_change(f.parameter, SettingFixed((paper->*f.real).value()));
    return true;
}

template <std::size_t N> bool SettingProc(short r, session_channel* c, token_header* h, char** t, bool alternate) {
    const SettingFace& f = kSettings[N];
    // This is a run-time test, so both branches are compiled for each N, but only the one that
    // fits the row ever runs and builds its descriptor. The lambdas capture nothing and therefore
    // reach the row through N rather than through `f`.
    if (f.flag)
        return Script::HandleToken(
            PaperFlagLine<N>(), [](const Script::CheckBoxValue& v) { return PlayPaperFlag(kSettings[N], v.on); }, r, c, h, t,
            alternate);
    // The playback state is passed along because PlayPaperReal needs its scale; flags have no use
    // for it.
    return Script::HandleTokenWith(
        PaperRealLine<N>(),
        [](const Script::SliderValue& v, const playback_state* state) { return PlayPaperReal(kSettings[N], v.value, state); },
        r, c, h, t, alternate);
}

bool PaperChangeProc(short r, session_channel* c, token_header* h, char** t, bool alternate) {
    return Script::HandleTokenWith(kPaperChangeLine, PlayPaperChange, r, c, h, t, alternate);
}
bool FlowMapChangeProc(short r, session_channel* c, token_header* h, char** t, bool alternate) {
    return Script::HandleTokenWith(kFlowMapChangeLine, PlayFlowMapChange, r, c, h, t, alternate);
}

struct Face {
    const char* name;
    script_handler handler;
};
// AttachPaperScripts and DetachPaperScripts both walk this table, so a row added here is attached
// and detached alike. The number in SettingProc<N> is the row of kSettings, and the name must
// belong to that same setting.
const Face kFaces[] = {
    {"proc_paper_change", PaperChangeProc},
    {"proc_flowmap_change", FlowMapChangeProc},
    {"proc_grain_position_change", GrainPositionProc},
    {"proc_rotation_slider", SettingProc<0>},
    {"proc_scale_slider", SettingProc<1>},
    {"proc_pp_brightness_slider", SettingProc<2>},
    {"proc_pp_contrast_slider", SettingProc<3>},
    {"proc_invert_check_box", SettingProc<4>},
    {"proc_dirgrain_checkbox", SettingProc<5>},
};

// Installed papers and flow maps record into the running script.
class ScriptPaperRecorder : public IPaperRecorder {
public:
    void recordPaperChange(const std::wstring& library, const std::wstring& paper) override {
        // Goes through rec_paper_change so that a default library is recorded under its legacy A
        // name.
        rec_paper_change(library, paper);
    }
    void recordFlowMapChange(const std::wstring& library, const std::wstring& flowMap) override {
        ScriptContent::PutLibraryItem(nullptr, kTokenFlowMapChange, library, flowMap);
    }
    void recordLong(int16_t parameter, int32_t value) override { rec_long_parameter_change(parameter, value); }
    void recordShort(int16_t parameter, int16_t value) override { rec_short_parameter_change(parameter, value); }
};

// Each call gives the same held object, on which the address comparison in DetachPaperScripts
// relies.
ScriptPaperRecorder& paperRecorder() { return script_state().services.held<ScriptPaperRecorder>(); }

} // namespace
} // namespace Zantiq::Orvella::Script::paper_lines

// ---- the library-and-item tokens

namespace Zantiq::Orvella::Script::ScriptContent {

// Compares character by character after lowering both sides, so strings of different lengths never
// match. The lowering follows the C locale in force.
bool SameIgnoringCase(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::towlower(wint_t(a[i])) != std::towlower(wint_t(b[i]))) return false;
    return true;
}

namespace {

bool SameName(const std::wstring& a, const std::wstring& b, bool ignoreCase) {
    return ignoreCase ? SameIgnoringCase(a, b) : a == b;
}

// Pair k of the legacy names: entries first + 2k (A) and first + 2k + 1 (B);
// false when the string list lacks either.
bool LegacyPair(short first, int k, std::wstring& a, std::wstring& b) {
    // With first = 80 and k = 2 the pair is entries 84 and 85.
    const short at = short(first + 2 * k);
    if (!IndexStringExists(3, at) || !IndexStringExists(3, short(at + 1))) return false;
    // An empty entry makes the pair unusable, so an empty key can never match a legacy name.
    return GetIndexString(a, 3, at) && GetIndexString(b, 3, short(at + 1)) && !a.empty() && !b.empty();
}

// Writes a length byte, up to 255 bytes of text and a zero where needed to keep the body even:
// "ab" takes 3 bytes and one of padding, "abc" takes 4 and none. PaddedSize must follow the same
// rule, since ReadLibraryItem checks lengths with it.
void AppendPadded(std::string& body, const std::string& text) {
    const std::size_t n = std::min<std::size_t>(text.size(), 255);
    body.push_back(char(n));
    body.append(text, 0, n);
    if (body.size() % 2) body.push_back('\0');
}

} // namespace

bool FolderExists(const std::wstring& path) {
    std::error_code error;
    // The overload with an error code reports a failed lookup as false instead of throwing.
    return std::filesystem::is_directory(std::filesystem::path(w_to_utf8(path)), error);
}

// The bytes AppendPadded adds to an even body: 2 for an empty text, 4 for "ab" and also 4 for
// "abc".
std::size_t PaddedSize(const std::string& text) {
    const std::size_t n = 1 + std::min<std::size_t>(text.size(), 255);
    return n + n % 2;
}

// The first pair whose B form matches gives its A form, spelled as in the string list; a key that
// matches none comes back unchanged.
std::wstring RecordedName(const std::wstring& key, short firstEntry, int pairs, bool ignoreCase) {
    for (int k = 0; k < pairs; ++k) {
        std::wstring a, b;
        if (LegacyPair(firstEntry, k, a, b) && SameName(key, b, ignoreCase)) return a;
    }
    return key;
}

// Gives the other names to try, in order. A name in B form yields its A form and then the B form
// paired with that; a name in A form yields its B form; a name in no pair yields an empty list.
// The caller is expected to have tried the name itself first.
std::vector<std::wstring> LegacyCandidates(const std::wstring& name, short firstEntry, int pairs, bool ignoreCase) {
    std::vector<std::wstring> out;
    std::wstring working = name;
    for (int k = 0; k < pairs; ++k) {
        std::wstring a, b;
        if (LegacyPair(firstEntry, k, a, b) && SameName(working, b, ignoreCase)) {
            // The second pass goes on from the A form, so it looks for the partner of the recorded
            // name rather than of the name passed in.
            working = a;
            out.push_back(a);
            break;
        }
    }
    for (int k = 0; k < pairs; ++k) {
        std::wstring a, b;
        if (LegacyPair(firstEntry, k, a, b) && SameName(working, a, ignoreCase)) {
            out.push_back(b);
            break;
        }
    }
    return out;
}

// With a channel the token goes there whatever the broadcasting state; without one it goes to the
// current recording, and is dropped while broadcasting is suspended.
void PutLibraryItem(session_channel* channel, short token, const std::wstring& library, const std::wstring& item) {
    std::string body;
    AppendPadded(body, w_to_utf8(library));
    AppendPadded(body, w_to_utf8(item));
    // The length counts the 8 header bytes as well: "ab" and "abc" make a body of 4 + 4 bytes and
    // a length of 16.
    token_header header{uint16_t(token), 0, uint32_t(8 + body.size())};
    if (channel) {
        token_put_inner(channel, reinterpret_cast<const char*>(&header), 8, 6);
        // Two padded names take at most 256 bytes each, so the body's size of up to 512 fits a
        // short.
        token_put_inner(channel, body.data(), short(body.size()), 0);
    } else if (!script_sessions().broadcasting_suspended) {
        token_put(reinterpret_cast<const char*>(&header), 8, 6);
        token_put(body.data(), short(body.size()), 0);
    }
}

bool ReadLibraryItem(session_channel* channel, const token_header* header, std::string& library, std::string& item) {
    // The smallest token is the 8-byte header and two empty names of 2 bytes each, 12 in all.
    if (!header || header->length < 12) return false;
    // The names are read in the order PutLibraryItem writes them, library first. On failure the
    // outputs may already have been changed.
    if (session_get_pstring2(channel, library) != 0 || session_get_pstring2(channel, item) != 0) return false;
    // The length must match exactly, so a token with bytes left over after the second name is
    // refused.
    return header->length == 8 + PaddedSize(library) + PaddedSize(item);
}

// Shared by the "texture" and "flowmap" lines, which differ only in token, keyword, labels and the
// function that puts the names into recorded form. The fields stand in the order of the token's
// body, and their limit of 255 is what one length byte can express.
Zantiq::Orvella::Script::TokenDescriptor<LibraryItemLine> LibraryItemDescriptor(short token, const char* keyword,
                                                                               short libraryLabel, short itemLabel,
                                                                               void (*recorded)(LibraryItemLine&)) {
    namespace Script = Zantiq::Orvella::Script;
    const Script::FieldRange names{0, 255};
    // A longer name refuses the line.
    const bool refused = true;
    Script::TokenDescriptor<LibraryItemLine> d{
        token,
        keyword,
        {{"", &LibraryItemLine::library, names, Script::kAnyValue, "%d", Script::PascalString(libraryLabel), false,
          refused},
         {"", &LibraryItemLine::item, names, Script::kAnyValue, "%d", Script::PascalString(itemLabel), false,
          refused}}};
    d.length_check = Script::LengthCheck::kAtLeast;
    d.lists_read = true;
    d.values_fill = true;
    d.recorded = recorded;
    return d;
}

// Both names pass through wide strings and back, so they end in the same UTF-8 form that
// PutLibraryItem writes. Without a mapping function the library keeps its name.
void KeepRecordedNames(LibraryItemLine& line, std::wstring (*recordedLibrary)(const std::wstring&)) {
    const std::wstring library = utf8_to_w(line.library);
    line.library = w_to_utf8(recordedLibrary ? recordedLibrary(library) : library);
    line.item = w_to_utf8(utf8_to_w(line.item));
}

// Returns 0 for no playback or an unmapped one, which ScaledBy takes as leaving the value alone.
int ScaledPlayback(const playback_state* state) { return state && state->mapped ? int(state->scale_h) : 0; }

int ScaledPlayback(char** playback) {
    // The argument points to a pointer to the state; a null at either level ends as no playback.
    return ScaledPlayback(playback ? reinterpret_cast<const playback_state*>(*playback) : nullptr);
}

bool BeforeKeyedItems(const playback_state* state) {
    // Without a playback state there is no old script to refuse, so the answer is false and the
    // item is looked up by key.
    return state && state->script_version < Zantiq::Orvella::Script::paper_lines::kFirstKeyedVersion;
}

bool PlayLibraryItem(char** playback, const std::string& itemName, const std::function<int()>& select,
                     const std::function<void()>& recordCurrent) {
    return PlayLibraryItem(playback ? reinterpret_cast<const playback_state*>(*playback) : nullptr, itemName, select,
                           recordCurrent);
}

bool PlayLibraryItem(const playback_state* playback, const std::string& itemName, const std::function<int()>& select,
                     const std::function<void()>& recordCurrent) {
    // Scripts before keyed items named them otherwise.
    if (BeforeKeyedItems(playback)) {
        // Setting `aborted` goes together with returning false on each failing path here. At this
        // point `select` has not run, so the current selection is untouched.
        aborted = true;
        return false;
    }
    const int selected = select();
    // Nothing is recorded here on success; that is left to the installation of the selected item.
    if (selected > 0) return true;
    if (selected < 0) {
        aborted = true;
        return false;
    }
    const std::wstring what = Zantiq::Orvella::Platform::String::Table::instance()->getString(L"Str#", L"400_36");
    unsigned char pascal[256];
    Zantiq::Orvella::Script::paper_lines::ToPascal(itemName, pascal);
    // A nonzero answer lets the playback go on without the item. The current item is then recorded
    // in its place, so that the new recording names what the following strokes really use.
    if (handle_lost_lib_item(what, pascal, 0)) {
        recordCurrent();
        return true;
    }
    aborted = true;
    return false;
}

} // namespace Zantiq::Orvella::Script::ScriptContent

// ---- papers

void rec_paper_change(const std::wstring& library, const std::wstring& paper) {
    ScriptContent::PutLibraryItem(nullptr, Zantiq::Orvella::Script::paper_lines::kTokenPaperChange, Zantiq::Orvella::Script::paper_lines::RecordedPaperLibraryName(library), paper);
}

void rec_paper_change_direct(session_channel* channel, const std::wstring& library, const std::wstring& paper) {
    // The null test is needed because PutLibraryItem would take a null channel to mean the current
    // recording.
    if (channel) ScriptContent::PutLibraryItem(channel, Zantiq::Orvella::Script::paper_lines::kTokenPaperChange, Zantiq::Orvella::Script::paper_lines::RecordedPaperLibraryName(library), paper);
}

// Tries the current library, then one opened by the given name, then the legacy names; the paper
// is looked up in the first library found and no further one is searched for it.
bool FindPaperResource(const std::wstring& libraryName, const std::wstring& paperName, PaperLibrary*& outLibrary,
                       Paper*& outPaper) {
    // Cleared before any search, so each failing return leaves both outputs null.
    outLibrary = nullptr;
    outPaper = nullptr;
    PaperLibrary* library = PaperLibrary::Current();
    if (!library || !ScriptContent::SameIgnoringCase(library->GetKey(), libraryName))
        library = ScriptContent::OpenExisting<PaperLibrary>(libraryName);
    if (!library)
        for (const std::wstring& name : ScriptContent::LegacyCandidates(libraryName, Zantiq::Orvella::Script::paper_lines::kLegacyPaperNames,
                                                                        Zantiq::Orvella::Script::paper_lines::kLegacyPaperPairs, true))
            if ((library = ScriptContent::OpenExisting<PaperLibrary>(name))) break;
    if (!library) return false;
    auto* paper = dynamic_cast<Paper*>(library->GetItem(paperName));
    // The legacy paper name is only a second try, so a paper whose key equals the given name takes
    // precedence. The conversion rewrites `converted` in place.
    if (!paper) {
        TKvoStringUTF8 converted(paperName);
        if (CStringSubstitution::ConvertLegacyName(converted, kPaperNameTable))
            paper = dynamic_cast<Paper*>(library->GetItem(std::wstring(converted.GetWide())));
    }
    if (!paper) return false;
    outLibrary = library;
    outPaper = paper;
    return true;
}

// The paper's own token comes before its settings, because a played setting is applied to whatever
// paper is selected at that moment. With no paper selected nothing is written, not even the
// settings.
void RecordPaperState(session_channel* channel) {
    PaperLibrary* papers = PaperLibrary::Current();
    auto* paper = papers ? dynamic_cast<Paper*>(papers->GetSelected(true)) : nullptr;
    if (!paper) return;
    if (channel) rec_paper_change_direct(channel, papers->GetKey(), paper->GetKey());
    else rec_paper_change(papers->GetKey(), paper->GetKey());
    // Both helpers choose between the channel and the current recording, so the list of settings
    // below is written once for both.
    auto flag = [&](int16_t parameter, bool value) {
        if (channel) rec_short_parameter_change_direct(channel, parameter, value ? 1 : 0);
        else rec_short_parameter_change(parameter, value ? 1 : 0);
    };
    auto real = [&](int16_t parameter, float value) {
        // The float setting is converted by SettingFixed, as in PlayPaperReal, so opening state
        // and later changes are recorded in the same form.
        if (channel) rec_long_parameter_change_direct(channel, parameter, SettingFixed(value));
        else rec_long_parameter_change(parameter, SettingFixed(value));
    };
    flag(kParamPaperInvert, paper->mInvert.value());
    flag(kParamPaperDirection, paper->mDirection.value());
    real(kParamPaperScale, paper->mScale.value());
    real(kParamPaperRotation, paper->mRotation.value());
    real(kParamPaperBrightness, paper->mBrightness.value());
    real(kParamPaperContrast, paper->mContrast.value());
}

void RecordGrainState(session_channel* channel) {
    RecordPaperState(channel);
    Zantiq::Orvella::Script::paper_lines::RecordCurrentFlowMap(channel);
}

void AttachPaperScripts() {
    for (const Zantiq::Orvella::Script::paper_lines::Face& f : Zantiq::Orvella::Script::paper_lines::kFaces) attach_script_handler(f.name, f.handler);
    register_service<IPaperRecorder>(script_state(), Zantiq::Orvella::Script::paper_lines::paperRecorder());
}

void DetachPaperScripts() {
    for (const Zantiq::Orvella::Script::paper_lines::Face& f : Zantiq::Orvella::Script::paper_lines::kFaces) attach_script_handler(f.name, nullptr);
    // The registration is cleared only if it is still this file's recorder; one that something
    // else has put in its place is left alone.
    if (&Registered<IPaperRecorder>::get() == &Zantiq::Orvella::Script::paper_lines::paperRecorder()) Registered<IPaperRecorder>::set(nullptr);
}
