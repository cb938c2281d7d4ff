// The script faces of papers and flow maps: the "texture" and "flowmap" lines
// that choose a library item by library and item key, the paper settings as
// numbered parameters, and the recorder through which installed papers and
// flow maps record themselves.
#include "script/paper_tokens.h"

#include "content/types/typed_libraries.h"
#include "platform/strings/string_conversions.h"
#include "platform/strings/string_table.h"
#include "resources/common_routines.h"
#include "resources/string_lists.h"
#include "script/builtin_vocabulary.h"
#include "script/script_controls.h"
#include "script/script_list.h"
#include "script/script_out.h"
#include "script/script_parsers.h"
#include "script/session.h"

#include <cmath>
#include <cstring>
#include <cwctype>
#include <string>

using namespace Zantiq::Orvella::Content;

namespace {

constexpr short kTokenPaperChange = 8;
constexpr short kTokenFlowMapChange = 350;

// ---- library names in recorded scripts

bool SameIgnoringCase(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::towlower(wint_t(a[i])) != std::towlower(wint_t(b[i]))) return false;
    return true;
}

// The pairs (recorded form, library key) of the earlier paper library names
// that the string table holds.
template <class F> void ForEachLegacyPaperName(F f) {
    for (short k = 0; k < 13; ++k) {
        std::wstring recorded, key;
        if (!IndexStringExists(3, short(80 + 2 * k)) || !IndexStringExists(3, short(81 + 2 * k))) continue;
        GetIndexString(recorded, 3, short(80 + 2 * k));
        GetIndexString(key, 3, short(81 + 2 * k));
        if (f(recorded, key)) return;
    }
}

std::wstring RecordedPaperLibraryName(const std::wstring& key) {
    std::wstring recorded = key;
    ForEachLegacyPaperName([&](const std::wstring& a, const std::wstring& b) {
        if (!SameIgnoringCase(key, b)) return false;
        recorded = a;
        return true;
    });
    return recorded;
}

// The library of a recorded name: the current one when its key matches, else
// the one under that key, else the one its legacy pair names.
template <class Library> Library* FindLibrary(const std::wstring& name) {
    if (Library* current = Library::Current(); current && SameIgnoringCase(current->GetKey(), name)) return current;
    if (Library* opened = Library::Open(name)) return opened;
    Library* found = nullptr;
    ForEachLegacyPaperName([&](const std::wstring& a, const std::wstring& b) {
        if (SameIgnoringCase(name, b)) found = Library::Open(a);
        else if (SameIgnoringCase(name, a)) found = Library::Open(b);
        return found != nullptr;
    });
    return found;
}

// ---- token bodies: two length-prefixed strings, each padded to an even size

void AppendPadded(std::string& body, const std::string& text) {
    const std::size_t n = std::min<std::size_t>(text.size(), 255);
    body.push_back(char(n));
    body.append(text, 0, n);
    if (body.size() % 2) body.push_back('\0');
}

void PutChange(session_channel* channel, short token, const std::wstring& library, const std::wstring& item) {
    std::string body;
    AppendPadded(body, w_to_utf8(library));
    AppendPadded(body, w_to_utf8(item));
    token_header header{uint16_t(token), 0, uint32_t(8 + body.size())};
    if (channel) {
        token_put_inner(channel, reinterpret_cast<const char*>(&header), 8, 6);
        token_put_inner(channel, body.data(), short(body.size()), 0);
    } else if (!script_sessions().broadcasting_suspended) {
        token_put(reinterpret_cast<const char*>(&header), 8, 6);
        token_put(body.data(), short(body.size()), 0);
    }
}

bool ReadChange(session_channel* channel, token_header* header, std::string& library, std::string& item) {
    if (!header || header->length < 12) return false;
    if (session_get_pstring2(channel, library) != 0) return false;
    return session_get_pstring2(channel, item) == 0;
}

// Makes the library current and selects the item by key; false when either
// is missing or the selection fails.
template <class Library> bool InstallByKeys(const std::wstring& libraryName, const std::wstring& itemKey) {
    using Item = typename Library::Item;
    Library* library = FindLibrary<Library>(libraryName);
    Item* item = library ? dynamic_cast<Item*>(library->GetItem(itemKey)) : nullptr;
    if (!item) {
        const std::wstring what =
            Zantiq::Orvella::Utility::String::Table::instance()->getString(L"Str#", L"400_36");
        std::string name = w_to_utf8(itemKey).substr(0, 255);
        unsigned char pascal[256] = {static_cast<unsigned char>(name.size())};
        std::memcpy(pascal + 1, name.data(), name.size());
        if (handle_lost_lib_item(what, pascal, 0)) return true;
        aborted = true;
        return false;
    }
    library->MakeCurrentWithoutSelect();
    // Selecting the item installs it; an item already selected is installed again.
    if (library->GetSelected(true) == item) item->Select();
    else if (library->Select(item, false) != item) {
        aborted = true;
        return false;
    }
    return true;
}

template <class Library>
bool ChangeToken(short request, session_channel* channel, token_header* header, char** text, short token,
                 const char* keyword, short libraryLabel, short itemLabel) {
    switch (request) {
    case kRequestParse: {
        std::string library, item;
        if (!input_qstring(text, library) || !input_qstring(text, item) || !assure_eol(text)) return false;
        if (library.size() > 255 || item.size() > 255) return script_parse_fail(kErrOutOfRange);
        std::wstring recorded = utf8_to_w(library);
        if (token == kTokenPaperChange) recorded = RecordedPaperLibraryName(recorded);
        PutChange(channel, token, recorded, utf8_to_w(item));
        return true;
    }
    case kRequestWrite: {
        std::string library, item;
        if (!ReadChange(channel, header, library, item)) return false;
        script_output((std::string(keyword) + " \"" + library + "\" \"" + item + "\"\n").c_str());
        return true;
    }
    case kRequestReplay: {
        std::string library, item;
        if (!ReadChange(channel, header, library, item)) return false;
        return InstallByKeys<Library>(utf8_to_w(library), utf8_to_w(item));
    }
    case kRequestList: {
        const int at = get_session_offset(channel);
        std::string library, item;
        if (!ReadChange(channel, header, library, item)) return false;
        // Each key's line covers its padded string.
        const short first = short(library.size() % 2 ? library.size() + 1 : library.size() + 2);
        add_sl_pascal_string(libraryLabel, at, first);
        add_sl_pascal_string(itemLabel, at + first, short(header->length - 8 - uint32_t(first)));
        return true;
    }
    default: return true;
    }
}

// ---- paper settings as numbered parameters

Paper* SelectedPaper() {
    PaperLibrary* library = PaperLibrary::Current();
    return library ? dynamic_cast<Paper*>(library->GetSelected(true)) : nullptr;
}

struct SettingFace {
    const char* keyword;
    int16_t parameter;
    SliderParameterType kind;
    float minimum, maximum;          // the values the setting takes
    PaperSetting<float> Paper::*real; // null for a flag
    PaperSetting<bool> Paper::*flag;
};

constexpr float kTurn = 6.2831853f;
const SettingFace kSettings[] = {
    {"rotation_slider", kParamPaperRotation, kSliderDegrees, -kTurn, kTurn, &Paper::mRotation, nullptr},
    {"scale_slider", kParamPaperScale, kSliderReal, 0.25f, 4.0f, &Paper::mScale, nullptr},
    {"paper_brightness_slider", kParamPaperBrightness, kSliderReal, 0.0f, 1.0f, &Paper::mBrightness, nullptr},
    {"paper_contrast_slider", kParamPaperContrast, kSliderReal, 0.0f, 4.0f, &Paper::mContrast, nullptr},
    {"grain_inverted", kParamPaperInvert, kSliderInteger, 0, 1, nullptr, &Paper::mInvert},
    {"directional_grain", kParamPaperDirection, kSliderInteger, 0, 1, nullptr, &Paper::mDirection},
};

bool ReadLong(session_channel* channel, int32_t& value) {
    return session_get_bytes(channel, reinterpret_cast<char*>(&value), 4, 3) == 0;
}
bool ReadShort(session_channel* channel, int16_t& value) {
    return session_get_bytes(channel, reinterpret_cast<char*>(&value), 2, 1) == 0;
}

// The 16.16 value of a setting line, as the reader will store it.
bool LineValue(const char* text, SliderParameterType kind, double& value) {
    if (!text) return false;
    char* end = nullptr;
    const double d = std::strtod(text, &end);
    if (end == text || !std::isfinite(d)) return false;
    value = kind == kSliderDegrees ? d * 3.14159265358979 / 180.0 : d;
    return true;
}

bool SettingToken(const SettingFace& f, short request, session_channel* channel, char** text) {
    switch (request) {
    case kRequestParse: {
        if (f.flag) {
            input_checkbox(channel, text ? *text : nullptr, f.parameter);
            return true;
        }
        double v = 0;
        if (text && *text && LineValue(*text, f.kind, v) && (v < f.minimum || v > f.maximum))
            return script_parse_fail(kErrOutOfRange);
        input_long_parameter(channel, text ? *text : nullptr, f.parameter, f.kind);
        return true;
    }
    case kRequestWrite: {
        if (f.flag) {
            int16_t v = 0;
            if (!ReadShort(channel, v)) return false;
            output_check_box(f.keyword, v);
            return true;
        }
        int32_t v = 0;
        if (!ReadLong(channel, v)) return false;
        output_slider_change(f.keyword, v, f.kind);
        return true;
    }
    case kRequestReplay: {
        Paper* paper = SelectedPaper();
        if (f.flag) {
            int16_t v = 0;
            if (!ReadShort(channel, v)) return false;
            // The paper records the change itself when it is installed.
            if (paper) (paper->*f.flag).set(v != 0);
            else rec_short_parameter_change(f.parameter, v ? 1 : 0);
            return true;
        }
        int32_t v = 0;
        if (!ReadLong(channel, v)) return false;
        const float value = float(v) / 65536.0f;
        // A recorded value the setting cannot take is not applied.
        if (!(value >= f.minimum && value <= f.maximum)) return false;
        if (paper) (paper->*f.real).set(value);
        return true;
    }
    case kRequestList: {
        if (f.flag) {
            add_sl_check_box(230, get_session_offset(channel));
            int16_t v = 0;
            return ReadShort(channel, v);
        }
        add_sl_slider_fixed(f.kind == kSliderDegrees ? 564 : 231, get_session_offset(channel),
                            int(f.minimum * 65536), int(f.maximum * 65536), 1, 0);
        int32_t v = 0;
        return ReadLong(channel, v);
    }
    default: return true;
    }
}

template <std::size_t N> bool SettingProc(short r, session_channel* c, token_header*, char** t, bool) {
    return SettingToken(kSettings[N], r, c, t);
}

bool PaperChangeProc(short r, session_channel* c, token_header* h, char** t, bool) {
    return ChangeToken<PaperLibrary>(r, c, h, t, kTokenPaperChange, "texture", 225, 226);
}
bool FlowMapChangeProc(short r, session_channel* c, token_header* h, char** t, bool) {
    return ChangeToken<FlowMapLibrary>(r, c, h, t, kTokenFlowMapChange, "flowmap", 225, 226);
}

struct Face {
    const char* name;
    script_handler handler;
};
const Face kFaces[] = {
    {"proc_paper_change", PaperChangeProc},
    {"proc_flowmap_change", FlowMapChangeProc},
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
        PutChange(nullptr, kTokenPaperChange, RecordedPaperLibraryName(library), paper);
    }
    void recordFlowMapChange(const std::wstring& library, const std::wstring& flowMap) override {
        PutChange(nullptr, kTokenFlowMapChange, library, flowMap);
    }
    void recordLong(int16_t parameter, int32_t value) override { rec_long_parameter_change(parameter, value); }
    void recordShort(int16_t parameter, int16_t value) override { rec_short_parameter_change(parameter, value); }
};

ScriptPaperRecorder& paperRecorder() {
    static ScriptPaperRecorder recorder;
    return recorder;
}

} // namespace

void RecordGrainState(session_channel* channel) {
    if (PaperLibrary* papers = PaperLibrary::Current())
        if (LibraryItem* paper = papers->GetSelected(true))
            PutChange(channel, kTokenPaperChange, RecordedPaperLibraryName(papers->GetKey()), paper->GetKey());
    if (FlowMapLibrary* flowMaps = FlowMapLibrary::Current())
        if (LibraryItem* flowMap = flowMaps->GetSelected(true))
            PutChange(channel, kTokenFlowMapChange, flowMaps->GetKey(), flowMap->GetKey());
}

void AttachPaperScripts() {
    for (const Face& f : kFaces) attach_script_handler(f.name, f.handler);
    Registered<IPaperRecorder>::set(&paperRecorder());
}

void DetachPaperScripts() {
    for (const Face& f : kFaces) attach_script_handler(f.name, nullptr);
    if (&Registered<IPaperRecorder>::get() == &paperRecorder()) Registered<IPaperRecorder>::set(nullptr);
}
