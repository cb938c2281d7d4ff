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
#include "script/script_state.h"
#include "script/session.h"
#include "script/text_args.h"
#include "script/token_descriptor.h"
#include "script/vocabulary_rows.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <string>

namespace ScriptContent = Zantiq::Orvella::Script::ScriptContent;

using namespace Zantiq::Orvella::Content;

namespace {

constexpr short kTokenWeaving = vocabulary_token("proc_weaving_change");
constexpr short kTokenWeavingDraft = vocabulary_token("proc_weaving_draft");
constexpr short kTokenWeaveBody = vocabulary_token("proc_weave_body");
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
    std::wstring text = Zantiq::Orvella::Platform::String::Table::instance()->getString(L"NTS_General", key, found);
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

// A draft as its token holds it: the four texts in their stored form (see
// WeaveDraftField) and the tie-up's bytes.
struct WeaveDraftLine {
    std::string threading, treadling, warpColors, weftColors, tieup;
};

WeaveDraftLine WeaveStoredDraft(const WeaveDraft& draft) {
    return {WeaveDraftField(draft.threading), WeaveDraftField(draft.treadling), WeaveDraftField(draft.warpColors),
            WeaveDraftField(draft.weftColors),
            std::string(reinterpret_cast<const char*>(draft.tieup.data()), kWeaveTieupBytes)};
}

// A stored text up to its NUL.
std::string WeaveDraftText(const std::string& stored) { return stored.substr(0, stored.find('\0')); }

WeaveDraft WeavePlainDraft(const WeaveDraftLine& line) {
    WeaveDraft draft;
    draft.threading = WeaveDraftText(line.threading);
    draft.treadling = WeaveDraftText(line.treadling);
    draft.warpColors = WeaveDraftText(line.warpColors);
    draft.weftColors = WeaveDraftText(line.weftColors);
    std::memcpy(draft.tieup.data(), line.tieup.data(), std::min(line.tieup.size(), kWeaveTieupBytes));
    return draft;
}

// The texts a line gave, as the token keeps them.
void WeaveStoredDraftTexts(WeaveDraftLine& line) {
    for (std::string* text : {&line.threading, &line.treadling, &line.warpColors, &line.weftColors})
        *text = WeaveDraftField(*text);
}

// "weaving_draft", then the four texts a line each ("warp_pattern "1-4""),
// the eight tie-up rows ("  tieup R: v v v v v v v v", the tie-up's bytes
// 32 to a row) and "end_weaving_draft". Each text stands in the token behind
// its 16-bit count (at most 1,024 bytes, its NUL and pad included) and is
// written up to 255 bytes; the texts and the tie-up fill the token.
Zantiq::Orvella::Script::TokenDescriptor<WeaveDraftLine> WeaveDraftDescriptor() {
    namespace Script = Zantiq::Orvella::Script;
    auto text = [](std::string WeaveDraftLine::*member, const char* keyword, short label) {
        Script::TokenField<WeaveDraftLine> f{"",  member, {0, 255}, {0, kLargestDraftText}, "%d", Script::WordString(label),
                                             false, true};
        f.worded = true;
        f.continued = keyword;
        return f;
    };
    auto tieup = Script::RowsField(&WeaveDraftLine::tieup, uint16_t(kWeaveTieupBytes), "tieup", 8, 8, 32, {0, 1}, 141);
    tieup.row_indent = "  ";
    Script::TokenDescriptor<WeaveDraftLine> d{kTokenWeavingDraft,
                                              "weaving_draft",
                                              {text(&WeaveDraftLine::threading, "warp_pattern", 137),
                                               text(&WeaveDraftLine::treadling, "weft_pattern", 138),
                                               text(&WeaveDraftLine::warpColors, "warp_color_pattern", 139),
                                               text(&WeaveDraftLine::weftColors, "weft_color_pattern", 140), tieup}};
    d.closing = "end_weaving_draft";
    d.lists_read = true;
    d.values_fill = true;
    d.recorded = WeaveStoredDraftTexts;
    return d;
}
const Zantiq::Orvella::Script::TokenDescriptor<WeaveDraftLine> kWeaveDraftLine = WeaveDraftDescriptor();

void PutWeaveDraft(session_channel* channel, const WeaveDraft& draft) {
    if (!WeaveBroadcasting(channel)) return;
    Zantiq::Orvella::Script::PutToken(kWeaveDraftLine, channel, WeaveStoredDraft(draft));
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
    d.body_form.alerts_unread = true;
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

// Without a current weaving the draft is read and dropped; a text that does
// not expand is not applied and stops the playback.
bool PlayWeaveDraft(const WeaveDraftLine& line) {
    weaving* w = weaving::instance();
    if (!w) return true;
    const WeaveDraft draft = WeavePlainDraft(line);
    if (!draft_expands(draft, *w)) {
        aborted = true;
        return false;
    }
    (void)apply_weaving_draft(draft);
    return true;
}

bool WeavingDraftProc(short request, session_channel* channel, token_header* header, char** text, bool alternate) {
    return Zantiq::Orvella::Script::HandleToken(kWeaveDraftLine, PlayWeaveDraft, request, channel, header, text,
                                                alternate);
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

// The lines of the settings, built once: the four sliders first in the
// table, then the fibre type and the colour exchange.
const Script::TokenDescriptor<Script::SliderValue> kWeaveSliderLines[] = {
    WeaveSliderLine(kWeaveParameters[0]), WeaveSliderLine(kWeaveParameters[1]), WeaveSliderLine(kWeaveParameters[2]),
    WeaveSliderLine(kWeaveParameters[3])};
const Script::TokenDescriptor<Script::CheckBoxValue> kWeaveSwitchLines[] = {
    WeaveSwitchLine(kWeaveParameters[4]), WeaveSwitchLine(kWeaveParameters[5]), WeaveSwitchLine(kWeaveParameters[6])};

template <std::size_t N> bool WeaveParameterProc(short r, session_channel* c, token_header* h, char** t, bool alternate) {
    if constexpr (N < std::size(kWeaveSliderLines)) {
        return Script::HandleToken(
            kWeaveSliderLines[N], [](const Script::SliderValue& v) { return PlayWeaveSlider(kWeaveParameters[N], v.value); },
            r, c, h, t, alternate);
    } else {
        return Script::HandleToken(
            kWeaveSwitchLines[N - std::size(kWeaveSliderLines)],
            [](const Script::CheckBoxValue& v) { return PlayWeaveSwitch(kWeaveParameters[N], v.on); }, r, c, h, t,
            alternate);
    }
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

// One for the program, kept by the script library's state as the other
// recorders are, and registered while the scripts are attached.
ScriptWeaveRecorder& weaveRecorder() { return script_state().services.held<ScriptWeaveRecorder>(); }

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
    register_service<IWeaveRecorder>(script_state(), weaveRecorder());
    register_service<IWeaveEditRecorder>(script_state(), weaveRecorder());
}

void DetachWeaveScripts() {
    for (const WeaveFace& f : kWeaveFaces) attach_script_handler(f.name, nullptr);
    if (&Registered<IWeaveRecorder>::get() == static_cast<IWeaveRecorder*>(&weaveRecorder()))
        Registered<IWeaveRecorder>::set(nullptr);
    if (&Registered<IWeaveEditRecorder>::get() == static_cast<IWeaveEditRecorder*>(&weaveRecorder()))
        Registered<IWeaveEditRecorder>::set(nullptr);
}
