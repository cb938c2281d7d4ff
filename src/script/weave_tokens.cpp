// The script faces of weaves: the "weaving" choice by library and weave key,
// the "weaving_draft" of the current weaving (four texts and the tie-up), the
// older "weave_body" that only selects the weave it names, the fibre
// settings and the colour exchange as numbered parameters, and the recorders
// through which weave choices and the weave editor record themselves.
#include "script/weave_tokens.h"

#include "content/types/typed_libraries.h"
#include "content/types/weave_editor.h"
#include "content/types/weave_item.h"
#include "content/types/weaving.h"
#include "platform/strings/string_conversions.h"
#include "platform/strings/string_table.h"
#include "resources/alerts.h"
#include "resources/common_routines.h"
#include "resources/string_lists.h"
#include "resources/substitution.h"
#include "script/builtin_vocabulary.h"
#include "script/paper_tokens.h"
#include "script/script_controls.h"
#include "script/script_in.h"
#include "script/script_list.h"
#include "script/script_out.h"
#include "script/script_parsers.h"
#include "script/session.h"
#include "script/token_descriptor.h"
#include "script/text_args.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <string>

using namespace Zantiq::Orvella::Content;

namespace {

constexpr short kTokenWeaving = 108;
constexpr short kTokenWeavingDraft = 123;
constexpr short kTokenWeaveBody = 168;
constexpr uint32_t kLargestWeaveBody = 1000000;
constexpr std::size_t kWeaveTieupBytes = 1024;
// A stored draft text holds at most 1,023 characters and its NUL.
constexpr int16_t kLargestDraftText = 1024;
constexpr short kLostWeaveKind = 6;

// ---- library names in recorded scripts

bool SameWeaveKey(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::towlower(wint_t(a[i])) != std::towlower(wint_t(b[i]))) return false;
    return true;
}

std::wstring WeaveListEntry(short index) {
    std::wstring text;
    if (!IndexStringExists(3, index) || !GetIndexString(text, 3, index)) return {};
    return text;
}

std::wstring WeaveGeneralEntry(const wchar_t* key) {
    bool found = false;
    std::wstring text = Zantiq::Orvella::Utility::String::Table::instance()->getString(L"NTS_General", key, found);
    return found ? text : std::wstring();
}

std::wstring DefaultWeaveLibraryKey() { return ContentsManager::GetDefaultFileName(13, 0); }

// Replaces `key` by `to` when it equals `from`, ignoring case (missing names
// match nothing).
bool RenameWeaveKey(std::wstring& key, const std::wstring& from, const std::wstring& to) {
    if (from.empty() || to.empty() || !SameWeaveKey(key, from)) return false;
    key = to;
    return true;
}

// The library key as recordings name it: the legacy pairs of string list 3
// (entry 35 becomes 34, then 37 becomes 36), unless the key is both the
// default weave library's name and the legacy settings name.
bool AliasWeaveLibraryForRecording(std::wstring& key) {
    const std::wstring def = DefaultWeaveLibraryKey(), legacy = WeaveGeneralEntry(L"LegacyV11DefaultSettingsFileName");
    if (!def.empty() && SameWeaveKey(key, def) && !legacy.empty() && SameWeaveKey(key, legacy)) return false;
    bool changed = RenameWeaveKey(key, WeaveListEntry(35), WeaveListEntry(34));
    changed = RenameWeaveKey(key, WeaveListEntry(37), WeaveListEntry(36)) || changed;
    return changed;
}

bool AliasWeaveLibraryBack(std::wstring& key) {
    const std::wstring def = DefaultWeaveLibraryKey();
    if (!def.empty() && SameWeaveKey(key, def)) return false;
    bool changed = RenameWeaveKey(key, WeaveListEntry(34), WeaveListEntry(35));
    changed = RenameWeaveKey(key, WeaveListEntry(36), WeaveListEntry(37)) || changed;
    return changed;
}

// The legacy default names stand for the default weave library.
void Preprocess_weaving_library(std::wstring& key) {
    const std::wstring def = DefaultWeaveLibraryKey();
    if (def.empty()) return;
    for (const wchar_t* name :
         {L"LegacyV11DefaultSettingsFileName", L"LegacyV11DefaultPresetMacFileName", L"LegacyV11DefaultWeaveLibraryName"})
        if (RenameWeaveKey(key, WeaveGeneralEntry(name), def)) return;
}

WeaveLibrary* WeaveLibraryByKey(const std::wstring& key) {
    return dynamic_cast<WeaveLibrary*>(WeaveLibrary::Collection().GetLibraryByKey(key));
}

// ---- token pieces

void AppendWeaveNameField(std::string& body, const std::string& text) {
    const std::size_t n = std::min<std::size_t>(text.size(), 255);
    body.push_back(char(n));
    body.append(text, 0, n);
    if (body.size() % 2) body.push_back('\0');
}

// Writes to one channel, or to every recording when it is null.
void PutWeaveBytes(session_channel* channel, const char* data, std::size_t length, short kind) {
    if (channel) token_put_inner(channel, data, short(length), kind);
    else token_put(data, short(length), kind);
}

bool WeaveBroadcasting(session_channel* channel) { return channel || !script_sessions().broadcasting_suspended; }

void PutWeavingChange(session_channel* channel, const std::wstring& library, const std::wstring& weave) {
    if (!WeaveBroadcasting(channel)) return;
    std::wstring recorded = library;
    AliasWeaveLibraryForRecording(recorded);
    std::string body;
    AppendWeaveNameField(body, w_to_utf8(recorded));
    AppendWeaveNameField(body, w_to_utf8(weave));
    const token_header header{uint16_t(kTokenWeaving), 0, uint32_t(8 + body.size())};
    PutWeaveBytes(channel, reinterpret_cast<const char*>(&header), 8, 6);
    PutWeaveBytes(channel, body.data(), body.size(), 0);
}

// A draft text as the token holds it: its NUL, then a pad to an even length.
std::string WeaveDraftField(const std::string& text) {
    std::string field = text.substr(0, std::min(text.find('\0'), std::size_t(kLargestDraftText - 1)));
    field.push_back('\0');
    if (field.size() % 2) field.push_back('\0');
    return field;
}

void PutWeaveDraft(session_channel* channel, const WeaveDraft& draft) {
    if (!WeaveBroadcasting(channel)) return;
    const std::string fields[] = {WeaveDraftField(draft.threading), WeaveDraftField(draft.treadling), WeaveDraftField(draft.warpColors),
                                  WeaveDraftField(draft.weftColors)};
    uint32_t length = 8 + kWeaveTieupBytes;
    for (const std::string& f : fields) length += uint32_t(2 + f.size());
    const token_header header{uint16_t(kTokenWeavingDraft), 0, length};
    PutWeaveBytes(channel, reinterpret_cast<const char*>(&header), 8, 6);
    for (const std::string& f : fields) {
        const int16_t n = int16_t(f.size());
        PutWeaveBytes(channel, reinterpret_cast<const char*>(&n), 2, 1);
        PutWeaveBytes(channel, f.data(), f.size(), 0);
    }
    PutWeaveBytes(channel, reinterpret_cast<const char*>(draft.tieup.data()), kWeaveTieupBytes, 0);
}

// Reads a draft token; `offsets` (when given) receives the offset of each
// text's length word and of the tie-up.
bool ReadWeaveDraft(session_channel* channel, token_header* header, WeaveDraft& draft, std::array<int, 5>* offsets) {
    if (!header) return false;
    std::string* texts[] = {&draft.threading, &draft.treadling, &draft.warpColors, &draft.weftColors};
    uint32_t used = 8 + kWeaveTieupBytes;
    for (int i = 0; i < 4; ++i) {
        if (offsets) (*offsets)[i] = get_session_offset(channel);
        int16_t n = 0;
        if (session_get_bytes(channel, reinterpret_cast<char*>(&n), 2, 1) != 0) return false;
        if (n < 0 || n > kLargestDraftText) return false;
        used += 2 + uint32_t(n);
        if (used > header->length) return false;
        std::string bytes(std::size_t(n), '\0');
        if (n > 0 && session_get_bytes(channel, bytes.data(), n, 0) != 0) return false;
        *texts[i] = bytes.substr(0, bytes.find('\0'));
    }
    if (used != header->length) return false;
    if (offsets) (*offsets)[4] = get_session_offset(channel);
    return session_get_bytes(channel, reinterpret_cast<char*>(draft.tieup.data()), short(kWeaveTieupBytes), 0) == 0;
}

std::string QuotedWeaveText(const std::string& text) { return "\"" + text + "\""; }

void WriteWeaveDraft(const WeaveDraft& draft) {
    script_output("weaving_draft\n");
    const std::pair<const char*, const std::string*> lines[] = {{"warp_pattern", &draft.threading},
                                                                {"weft_pattern", &draft.treadling},
                                                                {"warp_color_pattern", &draft.warpColors},
                                                                {"weft_color_pattern", &draft.weftColors}};
    for (const auto& [keyword, text] : lines)
        script_output((std::string(keyword) + " " + QuotedWeaveText(text->substr(0, 255)) + "\n").c_str());
    for (int row = 0; row < 8; ++row) {
        std::string line = "  tieup ";
        line += std::to_string(row);
        line += ':';
        for (int k = 0; k < 8; ++k) {
            line += ' ';
            line += std::to_string(int(int8_t(draft.tieup[std::size_t(32 * row + k)])));
        }
        script_output((line + "\n").c_str());
    }
    script_output("end_weaving_draft\n");
}

// One "tieup r: v v v v v v v v" continuation line into the block.
bool ParseWeaveTieupLine(std::array<uint8_t, 1024>& tieup) {
    char line[260];
    char* cursor = nullptr;
    if (!continuation_line(&cursor, line, "tieup")) return false;
    short row = 0;
    if (!getshort(&cursor, &row)) return script_parse_fail(number_overflowed() ? kErrNumberTooLarge : kErrNumberMissing);
    if (row < 0 || row > 7) return script_parse_fail(kErrOutOfRange);
    // The colon follows the row number directly.
    if (*cursor != ':') return script_parse_fail(kErrKeywordMissing);
    ++cursor;
    for (int k = 0; k < 8; ++k) {
        skwhit(&cursor);
        short value = 0;
        if (!getshort(&cursor, &value)) return script_parse_fail(kErrNumberMissing);
        if (value != 0 && value != 1) return script_parse_fail(kErrOutOfRange);
        tieup[std::size_t(32 * row + k)] = uint8_t(value);
    }
    return assure_eol(&cursor);
}

bool ParseWeaveDraftText(const char* keyword, std::string& text) {
    char line[260];
    char* cursor = nullptr;
    if (!continuation_line(&cursor, line, keyword) || !input_qstring(&cursor, text)) return false;
    if (text.size() > 255) return script_parse_fail(kErrOutOfRange);
    return assure_eol(&cursor);
}

bool ParseWeaveDraft(char** text, WeaveDraft& draft) {
    if (!text || !*text || !assure_eol(text)) return false;
    if (!ParseWeaveDraftText("warp_pattern", draft.threading) || !ParseWeaveDraftText("weft_pattern", draft.treadling) ||
        !ParseWeaveDraftText("warp_color_pattern", draft.warpColors) ||
        !ParseWeaveDraftText("weft_color_pattern", draft.weftColors))
        return false;
    draft.tieup.fill(0);
    for (int i = 0; i < 8; ++i)
        if (!ParseWeaveTieupLine(draft.tieup)) return false;
    char line[260];
    char* cursor = nullptr;
    return continuation_line(&cursor, line, "end_weaving_draft") && assure_eol(&cursor);
}

// ---- weave bodies

// A weave body's values: the library and weave names and the weave's bytes.
struct WeaveBodyLine {
    std::string library, weave, bytes;
};

// The body's library as it is recorded.
void RecordedWeaveBodyLibrary(WeaveBodyLine& line) {
    std::wstring recorded = utf8_to_w(line.library);
    AliasWeaveLibraryForRecording(recorded);
    line.library = w_to_utf8(recorded);
}

// "weave_body "library" "weave" size N" and its hex_data lines: two quoted
// names of at most 255 bytes, then an even count of bytes (a token's length
// is even: an odd count would damage the recording).
Zantiq::Orvella::Script::TokenDescriptor<WeaveBodyLine> WeaveBodyDescriptor() {
    namespace Script = Zantiq::Orvella::Script;
    const Script::FieldRange names{0, 255};
    const bool refused = true; // a longer name refuses the line
    Script::TokenDescriptor<WeaveBodyLine> d{
        kTokenWeaveBody,
        "weave_body",
        {{"", &WeaveBodyLine::library, names, Script::kAnyValue, "%d", Script::PascalString(135), false, refused},
         {"", &WeaveBodyLine::weave, names, Script::kAnyValue, "%d", Script::PascalString(136), false, refused}}};
    d.body = &WeaveBodyLine::bytes;
    d.body_form.most = kLargestWeaveBody;
    d.body_form.even = true;
    d.recorded = RecordedWeaveBodyLibrary;
    return d;
}
const Zantiq::Orvella::Script::TokenDescriptor<WeaveBodyLine> kWeaveBodyLine = WeaveBodyDescriptor();

// Makes the weave's library current and selects the weave; false when it
// is not found.
bool SelectWeave(const std::string& library, const std::string& weave) {
    WeaveLibrary* found = nullptr;
    Weave* item = nullptr;
    if (!FindWeaveResource(utf8_to_w(library), utf8_to_w(weave), found, item)) return false;
    found->MakeCurrentWithoutSelect();
    found->SelectByKey(item->GetKey());
    return true;
}

// ---- handlers

// "weaving "library" "weave"": the library as it is recorded.
std::wstring RecordedWeaveLibrary(const std::wstring& key) {
    std::wstring recorded = key;
    AliasWeaveLibraryForRecording(recorded);
    return recorded;
}
void RecordedWeaveNames(ScriptContent::LibraryItemLine& line) {
    ScriptContent::KeepRecordedNames(line, RecordedWeaveLibrary);
}

const Zantiq::Orvella::Script::TokenDescriptor<ScriptContent::LibraryItemLine> kWeavingLine =
    ScriptContent::LibraryItemDescriptor(kTokenWeaving, "weaving", 135, 136, RecordedWeaveNames);

bool PlayWeaving(const ScriptContent::LibraryItemLine& line) {
    const std::string& weave = line.item;
    if (SelectWeave(line.library, weave)) {
        // The choice is recorded again under the names of the moment.
        if (WeaveLibrary* current = WeaveLibrary::Current()) PutWeavingChange(nullptr, current->GetKey(), utf8_to_w(weave));
        return true;
    }
    std::string name = weave.substr(0, 255);
    unsigned char pascal[256] = {static_cast<unsigned char>(name.size())};
    std::memcpy(pascal + 1, name.data(), name.size());
    if (handle_lost_lib_item(kLostWeaveKind, pascal, 0)) {
        if (WeaveLibrary* current = WeaveLibrary::Current())
            PutWeavingChange(nullptr, current->GetKey(), current->GetSelectedItemKey());
        return true;
    }
    aborted = true;
    return false;
}

bool WeavingProc(short request, session_channel* channel, token_header* header, char** text, bool alternate) {
    return Zantiq::Orvella::Script::HandleToken(kWeavingLine, PlayWeaving, request, channel, header, text, alternate);
}

bool WeavingDraftProc(short request, session_channel* channel, token_header* header, char** text, bool) {
    switch (request) {
    case kRequestParse: {
        WeaveDraft draft;
        if (!ParseWeaveDraft(text, draft)) return false;
        PutWeaveDraft(channel, draft);
        return true;
    }
    case kRequestWrite: {
        WeaveDraft draft;
        if (!ReadWeaveDraft(channel, header, draft, nullptr)) return false;
        WriteWeaveDraft(draft);
        return true;
    }
    case kRequestReplay: {
        WeaveDraft draft;
        if (!ReadWeaveDraft(channel, header, draft, nullptr)) return false;
        // Without a current weaving the draft is read and dropped; a text
        // that does not expand is not applied and stops the playback.
        weaving* w = weaving::instance();
        if (!w) return true;
        if (!draft_expands(draft, *w)) {
            aborted = true;
            return false;
        }
        (void)apply_weaving_draft(draft);
        return true;
    }
    case kRequestList: {
        WeaveDraft draft;
        std::array<int, 5> at{};
        if (!ReadWeaveDraft(channel, header, draft, &at)) return false;
        for (int i = 0; i < 4; ++i) add_sl_word_string(short(137 + i), at[i], short(at[i + 1] - at[i]));
        for (int row = 0; row < 8; ++row)
            for (int k = 0; k < 8; ++k) add_sl_char_check_box(141, at[4] + 32 * row + k);
        return true;
    }
    default: return true;
    }
}

// The body only selects the weave it names; a weave not found is passed
// over.
bool PlayWeaveBody(const WeaveBodyLine& line) {
    (void)SelectWeave(line.library, line.weave);
    return true;
}

bool WeaveBodyProc(short request, session_channel* channel, token_header* header, char** text, bool alternate) {
    return Zantiq::Orvella::Script::HandleToken(kWeaveBodyLine, PlayWeaveBody, request, channel, header, text,
                                                alternate);
}

// ---- fibre settings and the colour exchange

enum class WeaveParamKind { Scale, Thickness, FiberType, PutColor, GetColor };

struct WeaveParameterFace {
    const char* keyword;
    int16_t parameter;
    WeaveParamKind kind;
    int16_t category;
    void (*set)(int32_t);
    void (*respond)();
    short listLine;
};

const WeaveParameterFace kWeaveParameters[] = {
    {"h_scale_slider", kParamWeaveHScale, WeaveParamKind::Scale, kWeaveHScaleCategory, set_fiber_h_scale, fiber_h_respond_proc, 144},
    {"v_scale_slider", kParamWeaveVScale, WeaveParamKind::Scale, kWeaveVScaleCategory, set_fiber_v_scale, fiber_v_respond_proc, 145},
    {"h_thick_slider", kParamWeaveHThickness, WeaveParamKind::Thickness, kWeaveHThicknessCategory, set_fiber_h_thickness,
     fiber_h_thick_respond_proc, 146},
    {"v_thick_slider", kParamWeaveVThickness, WeaveParamKind::Thickness, kWeaveVThicknessCategory, set_fiber_v_thickness,
     fiber_v_thick_respond_proc, 147},
    {"fiber_type", kParamWeaveFiberType, WeaveParamKind::FiberType, kWeaveFiberTypeCategory, nullptr, nullptr, 142},
    {"put_color", kParamWeavePutColorSet, WeaveParamKind::PutColor, -1, nullptr, nullptr, -1},
    {"get_color", kParamWeaveGetColorSet, WeaveParamKind::GetColor, -1, nullptr, nullptr, -1},
};

namespace Script = Zantiq::Orvella::Script;

// The values a slider takes: scales of 1 to 20 pixels, thicknesses of 0 to
// 100 percent of the cell.
constexpr int32_t kLeastScale = 1 << 16, kMostScale = 20 << 16, kMostThickness = 1 << 16;

bool WeaveSliderValueFits(WeaveParamKind kind, int32_t value) {
    return kind == WeaveParamKind::Scale ? value >= kLeastScale && value <= kMostScale : value >= 0 && value <= kMostThickness;
}

// A scale's line is a whole number of pixels (1 to 20), a thickness's a
// percentage (0 to 100, "percent" optional); a value outside is refused.
Script::TokenDescriptor<Script::SliderValue> WeaveSliderLine(const WeaveParameterFace& f) {
    const bool scale = f.kind == WeaveParamKind::Scale;
    Script::TokenField<Script::SliderValue> value{
        "", &Script::SliderValue::value,
        scale ? Script::FieldRange{kLeastScale, kMostScale} : Script::FieldRange{0, kMostThickness}, Script::kAnyValue,
        "%d",
        scale ? Script::SliderFixed(f.listLine, kLeastScale, kMostScale, 1 << 16, 1)
              : Script::SliderFixed(f.listLine, 0, kMostThickness, 655, 0)};
    value.slider = scale ? kSliderInteger : kSliderPercent;
    value.refuses_outside = true;
    value.unit_optional = true;
    return Script::LongParameterLine<Script::SliderValue>(f.parameter, f.keyword, {value});
}

// The fibre type's line is a check box's word, listed as two radio buttons;
// the colour exchange's lines are their keyword alone.
Script::TokenDescriptor<Script::CheckBoxValue> WeaveSwitchLine(const WeaveParameterFace& f) {
    if (f.kind == WeaveParamKind::FiberType)
        return Script::ShortParameterLine<Script::CheckBoxValue>(
            f.parameter, f.keyword, {Script::CheckWord(&Script::CheckBoxValue::on, Script::RadioButtons(f.listLine, 2))});
    Script::TokenField<Script::CheckBoxValue> none{"", &Script::CheckBoxValue::on, Script::kAnyValue};
    none.unwritten = true;
    return Script::ShortParameterLine<Script::CheckBoxValue>(f.parameter, f.keyword, {none});
}

// A recorded value the setting cannot take is not applied and stops the
// playback.
bool PlayWeaveSlider(const WeaveParameterFace& f, int32_t v) {
    if (!WeaveSliderValueFits(f.kind, v)) {
        aborted = true;
        return false;
    }
    f.set(v);
    f.respond();
    return true;
}

bool PlayWeaveSwitch(const WeaveParameterFace& f, int16_t v) {
    switch (f.kind) {
    case WeaveParamKind::FiberType: fiber_type_changeproc(v != 0); return true;
    case WeaveParamKind::PutColor: put_weaving_color_set(); return true;
    default:
        if (get_weaving_color_set()) return true;
        aborted = true;
        return false;
    }
}

template <std::size_t N> bool WeaveParameterProc(short r, session_channel* c, token_header* h, char** t, bool alternate) {
    const WeaveParameterFace& f = kWeaveParameters[N];
    if (f.kind == WeaveParamKind::Scale || f.kind == WeaveParamKind::Thickness) {
        static const auto line = WeaveSliderLine(f);
        return Script::HandleToken(
            line, [](const Script::SliderValue& v) { return PlayWeaveSlider(kWeaveParameters[N], v.value); }, r, c, h,
            t, alternate);
    }
    static const auto line = WeaveSwitchLine(f);
    return Script::HandleToken(
        line, [](const Script::CheckBoxValue& v) { return PlayWeaveSwitch(kWeaveParameters[N], v.on); }, r, c, h, t,
        alternate);
}

struct WeaveFace {
    const char* name;
    script_handler handler;
};
const WeaveFace kWeaveFaces[] = {
    {"proc_weaving_change", WeavingProc},
    {"proc_weaving_draft", WeavingDraftProc},
    {"proc_weave_body", WeaveBodyProc},
    {"proc_fiber_h_scale", WeaveParameterProc<0>},
    {"proc_fiber_v_scale", WeaveParameterProc<1>},
    {"proc_fiber_h_thick", WeaveParameterProc<2>},
    {"proc_fiber_v_thick", WeaveParameterProc<3>},
    {"proc_fiber_type", WeaveParameterProc<4>},
    {"proc_weaving_put_color", WeaveParameterProc<5>},
    {"proc_weaving_get_color", WeaveParameterProc<6>},
};

// Chosen weaves and the weave editor record into the running script.
class ScriptWeaveRecorder : public IWeaveRecorder, public IWeaveEditRecorder {
public:
    void recordWeavingChange(const std::wstring& library, const std::wstring& weave) override {
        rec_weaving_change(library, weave);
    }
    void recordLong(int16_t parameter, int32_t value) override { rec_long_parameter_change(parameter, value); }
    void recordShort(int16_t parameter, int16_t value) override { rec_short_parameter_change(parameter, value); }
    void recordDraft(const weaving& w) override { PutWeaveDraft(nullptr, current_draft(w)); }
};

ScriptWeaveRecorder& weaveRecorder() {
    static ScriptWeaveRecorder recorder;
    return recorder;
}

} // namespace

bool FindWeaveResource(const std::wstring& library, const std::wstring& weave, WeaveLibrary*& libraryOut,
                       Weave*& weaveOut) {
    libraryOut = nullptr;
    weaveOut = nullptr;
    std::wstring key = library;
    Preprocess_weaving_library(key);
    WeaveLibrary* found = WeaveLibrary::Current();
    if (!found || !SameWeaveKey(found->GetKey(), key)) found = WeaveLibraryByKey(key);
    if (!found) {
        std::wstring alias = library;
        if (AliasWeaveLibraryForRecording(alias)) found = WeaveLibraryByKey(alias);
    }
    if (!found) {
        std::wstring alias = library;
        if (AliasWeaveLibraryBack(alias)) found = WeaveLibraryByKey(alias);
    }
    if (!found) return false;
    Weave* item = dynamic_cast<Weave*>(found->GetItem(weave));
    if (!item) {
        TKvoStringUTF8 converted(weave);
        if (CStringSubstitution::ConvertLegacyName(converted, kWeaveNameTable))
            item = dynamic_cast<Weave*>(found->GetItem(std::wstring(converted.GetWide())));
    }
    if (!item) return false;
    libraryOut = found;
    weaveOut = item;
    return true;
}

void rec_weaving_change(const std::wstring& library, const std::wstring& weave) {
    PutWeavingChange(nullptr, library, weave);
}

void rec_weaving_change_direct(session_channel* channel, const std::wstring& library, const std::wstring& weave) {
    if (channel) PutWeavingChange(channel, library, weave);
}

void RecordWeaveState(session_channel* channel) {
    if (WeaveLibrary* weaves = WeaveLibrary::Current())
        if (LibraryItem* weave = weaves->GetSelected(true)) PutWeavingChange(channel, weaves->GetKey(), weave->GetKey());
}

void AttachWeaveScripts() {
    for (const WeaveFace& f : kWeaveFaces) attach_script_handler(f.name, f.handler);
    Registered<IWeaveRecorder>::set(&weaveRecorder());
    Registered<IWeaveEditRecorder>::set(&weaveRecorder());
}

void DetachWeaveScripts() {
    for (const WeaveFace& f : kWeaveFaces) attach_script_handler(f.name, nullptr);
    if (&Registered<IWeaveRecorder>::get() == static_cast<IWeaveRecorder*>(&weaveRecorder()))
        Registered<IWeaveRecorder>::set(nullptr);
    if (&Registered<IWeaveEditRecorder>::get() == static_cast<IWeaveEditRecorder*>(&weaveRecorder()))
        Registered<IWeaveEditRecorder>::set(nullptr);
}
