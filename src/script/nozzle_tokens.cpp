// The script faces of nozzles: the choice of a library nozzle by library and
// item key, a nozzle carried inline with its file bytes (bounded: at most
// 1,000,000 bytes, read in pieces), the check-out of the selected nozzle and
// the nozzle scale; and the recorder through which chosen nozzles record
// themselves.
#include "script/nozzle_tokens.h"

#include "content/types/nozzle_hose.h"
#include "content/types/typed_libraries.h"
#include "platform/strings/kvo_string.h"
#include "platform/strings/string_conversions.h"
#include "resources/alerts.h"
#include "resources/common_routines.h"
#include "resources/substitution.h"
#include "script/builtin_vocabulary.h"
#include "script/paper_tokens.h"
#include "script/script_in.h"
#include "script/script_list.h"
#include "script/script_out.h"
#include "script/script_parsers.h"
#include "script/session.h"
#include "utility/tile_memory.h"

#include <algorithm>
#include <cmath>
#include <climits>
#include <cstdio>
#include <string>

using namespace Zantiq::Orvella::Content;

namespace nozzle_lines {
namespace {

constexpr short kTokenNozzleChange = 162;
constexpr short kTokenNozzleBody = 169;
constexpr short kTokenCheckOutNozzle = 301;
constexpr int16_t kParamNozzleScale = 75;
// The legacy name of the default nozzle library: one pair of entries in
// string list 3, compared exactly.
constexpr short kLegacyNozzleNames = 41;
constexpr int kLegacyNozzlePairs = 1;
// The file bytes a "nozzle_body" line may carry, and the piece they move in.
constexpr int kMostBodyBytes = 1000000;
constexpr uint32_t kBodyPiece = 32000;
constexpr std::size_t kHexPerLine = 64;
// The nozzle scales a script may set.
constexpr float kLeastScale = 0.01f, kMostScale = 100.0f;

std::wstring RecordedNozzleLibraryName(const std::wstring& key) {
    return ScriptContent::RecordedName(key, kLegacyNozzleNames, kLegacyNozzlePairs, false);
}

// Makes the library current and selects the nozzle (installing it again
// when it is selected already): 1 selected, -1 refused.
int SelectNozzle(NozzleLibrary& library, DBLibraryItem& nozzle) {
    if (!library.MakeCurrentWithoutSelect() && NozzleLibrary::Current() != &library) return -1;
    if (library.GetSelected(true) == &nozzle) {
        nozzle.Select();
        return 1;
    }
    return library.Select(&nozzle, false) == &nozzle ? 1 : -1;
}

int LookUpAndSelect(const std::wstring& library, const std::wstring& key) {
    NozzleLibrary* found = nullptr;
    DBLibraryItem* nozzle = nullptr;
    return FindNozzleResource(library, key, found, nozzle) ? SelectNozzle(*found, *nozzle) : 0;
}

void RecordCurrentNozzle() {
    if (NozzleLibrary* library = NozzleLibrary::Current())
        if (LibraryItem* nozzle = library->GetSelected(true)) rec_nozzle_change(library->GetKey(), nozzle->GetKey());
}

DBLibraryItem* SelectedNozzle() {
    NozzleLibrary* library = NozzleLibrary::Current();
    return library ? dynamic_cast<DBLibraryItem*>(library->GetSelected(true)) : nullptr;
}

// ---- "nozzle_change"

bool NozzleChangeProc(short request, session_channel* channel, token_header* header, char** text, bool) {
    switch (request) {
    case kRequestParse: {
        std::string library, item;
        if (!input_qstring(text, library) || !input_qstring(text, item) || !assure_eol(text)) return false;
        if (library.size() > 255 || item.size() > 255) return script_parse_fail(kErrOutOfRange);
        if (channel)
            ScriptContent::PutLibraryItem(channel, kTokenNozzleChange, RecordedNozzleLibraryName(utf8_to_w(library)),
                                          utf8_to_w(item));
        return true;
    }
    case kRequestWrite: {
        std::string library, item;
        if (!ScriptContent::ReadLibraryItem(channel, header, library, item)) return false;
        script_output(("nozzle_change \"" + library + "\" \"" + item + "\"\n").c_str());
        return true;
    }
    case kRequestReplay: {
        std::string library, item;
        if (!ScriptContent::ReadLibraryItem(channel, header, library, item)) return false;
        const std::wstring libraryName = utf8_to_w(library), key = utf8_to_w(item);
        return ScriptContent::PlayLibraryItem(
            text, item,
            [&] {
                // Choosing a nozzle sets the scale to 1; a scaled playback
                // then stamps it at the playback's scale.
                const int selected = LookUpAndSelect(libraryName, key);
                if (const int scale = ScriptContent::ScaledPlayback(text); scale && selected > 0)
                    NozzleHose().setScale(float(scale) / 65536.0f);
                return selected;
            },
            RecordCurrentNozzle);
    }
    case kRequestList: {
        const int at = get_session_offset(channel);
        std::string library, item;
        if (!ScriptContent::ReadLibraryItem(channel, header, library, item)) return false;
        const short first = short(ScriptContent::PaddedSize(library));
        add_sl_pascal_string(337, at, first);
        add_sl_pascal_string(338, at + first, short(ScriptContent::PaddedSize(item)));
        return true;
    }
    default: return true;
    }
}

// ---- "nozzle_body"

void PutBody(session_channel* channel, const std::wstring& library, const std::wstring& nozzle,
             const std::string& bytes) {
    std::string names;
    for (const std::string& name : {w_to_utf8(library), w_to_utf8(nozzle)}) {
        const std::size_t n = std::min<std::size_t>(name.size(), 255);
        names.push_back(char(n));
        names.append(name, 0, n);
        if (names.size() % 2) names.push_back('\0');
    }
    const int16_t namesSize = int16_t(names.size());
    const token_header header{uint16_t(kTokenNozzleBody), 0, uint32_t(10 + names.size() + bytes.size())};
    token_put_inner(channel, reinterpret_cast<const char*>(&header), 8, 6);
    token_put_inner(channel, reinterpret_cast<const char*>(&namesSize), 2, 1);
    token_put_inner(channel, names.data(), short(names.size()), 0);
    // Whole groups of four bytes go byte-reversed, a short last group as it is.
    std::string piece;
    for (std::size_t at = 0; at < bytes.size(); at += kBodyPiece) {
        piece.assign(bytes, at, std::min<std::size_t>(kBodyPiece, bytes.size() - at));
        token_put_inner(channel, piece.data(), short(piece.size()), 3);
    }
}

// A "nozzle_body" token: the names' size, the names and the file bytes (into
// `bytes` when given, else read past), the sizes checked against the token's
// length before anything is allocated; `namesAt` the stream offset of the
// names.
bool ReadBody(session_channel* channel, const token_header* header, std::string& library, std::string& nozzle,
              std::string* bytes, int* namesAt) {
    if (!header || header->length < 10) return false;
    int16_t namesSize = 0;
    if (session_get_bytes(channel, reinterpret_cast<char*>(&namesSize), 2, 1) != 0) return false;
    if (namesAt) *namesAt = get_session_offset(channel);
    if (session_get_pstring2(channel, library) != 0 || session_get_pstring2(channel, nozzle) != 0) return false;
    if (namesSize < 0 ||
        std::size_t(namesSize) != ScriptContent::PaddedSize(library) + ScriptContent::PaddedSize(nozzle) ||
        header->length < uint32_t(namesSize) + 10)
        return false;
    const uint32_t n = header->length - uint32_t(namesSize) - 10;
    if (n > uint32_t(kMostBodyBytes)) return false;
    (void)Zantiq::Orvella::Utility::TileMemoryPrep(n);
    std::string scratch;
    std::string* into = bytes ? bytes : &scratch;
    try {
        into->assign(bytes ? n : std::min(n, kBodyPiece), '\0');
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (uint32_t done = 0; done < n; done += kBodyPiece) {
        const short piece = short(std::min<uint32_t>(kBodyPiece, n - done));
        char* to = bytes ? into->data() + done : into->data();
        if (session_get_bytes(channel, to, piece, 3) != 0) return false;
    }
    return true;
}

void WriteBodyText(const std::string& library, const std::string& nozzle, const std::string& bytes) {
    script_output(("nozzle_body \"" + library + "\" \"" + nozzle + "\" size " + std::to_string(bytes.size()) + "\n")
                      .c_str());
    static const char kDigits[] = "0123456789ABCDEF";
    for (std::size_t at = 0; at < bytes.size(); at += kHexPerLine) {
        std::string line = "  hex_data  ";
        for (std::size_t i = at; i < std::min(bytes.size(), at + kHexPerLine); ++i) {
            const auto byte = static_cast<unsigned char>(bytes[i]);
            line.push_back(kDigits[byte >> 4]);
            line.push_back(kDigits[byte & 15]);
        }
        line.push_back('\n');
        script_output(line.c_str());
    }
}

bool NozzleBodyProc(short request, session_channel* channel, token_header* header, char** text, bool) {
    switch (request) {
    case kRequestParse: {
        std::string library, nozzle;
        int size = 0;
        if (!input_qstring(text, library) || !input_qstring(text, nozzle)) return false;
        if (library.size() > 255 || nozzle.size() > 255) return script_parse_fail(kErrOutOfRange);
        // The size says how many bytes follow: checked, not clamped. A
        // token's length is even, so an odd count cannot be kept.
        if (!kw_long(text, "size", &size, INT32_MIN, INT32_MAX)) return false;
        if (size < 0 || size > kMostBodyBytes || size % 2) return script_parse_fail(kErrOutOfRange);
        if (!assure_eol(text)) return false;
        std::string bytes;
        try {
            bytes.reserve(std::size_t(size));
        } catch (const std::bad_alloc&) {
            (void)stop_alert(kOutOfMemoryAlert);
            return false;
        }
        if (!parse_hex_lines(bytes, std::size_t(size))) return false;
        if (channel)
            PutBody(channel, RecordedNozzleLibraryName(utf8_to_w(library)), utf8_to_w(nozzle), bytes);
        return true;
    }
    case kRequestWrite: {
        std::string library, nozzle, bytes;
        if (!ReadBody(channel, header, library, nozzle, &bytes, nullptr)) {
            (void)stop_alert(kOutOfMemoryAlert);
            return false;
        }
        WriteBodyText(library, nozzle, bytes);
        return true;
    }
    case kRequestReplay: {
        std::string library, nozzle;
        if (!ReadBody(channel, header, library, nozzle, nullptr, nullptr)) {
            (void)stop_alert(kOutOfMemoryAlert);
            return false;
        }
        // The bytes are read past; a nozzle no library holds is no error.
        (void)LookUpAndSelect(utf8_to_w(library), utf8_to_w(nozzle));
        return true;
    }
    case kRequestList: {
        std::string library, nozzle;
        int at = 0;
        if (!ReadBody(channel, header, library, nozzle, nullptr, &at)) {
            (void)stop_alert(kOutOfMemoryAlert);
            return false;
        }
        const short first = short(ScriptContent::PaddedSize(library));
        add_sl_pascal_string(340, at, first);
        add_sl_pascal_string(341, at + first, short(ScriptContent::PaddedSize(nozzle)));
        return true;
    }
    default: return true;
    }
}

// ---- "check_out_nozzle"

bool CheckOutNozzleProc(short request, session_channel* channel, token_header* header, char** text, bool) {
    switch (request) {
    case kRequestParse:
        if (!assure_eol(text)) return false;
        if (channel) {
            const token_header bare{uint16_t(kTokenCheckOutNozzle), 0, 8};
            token_put_inner(channel, reinterpret_cast<const char*>(&bare), 8, 6);
        }
        return true;
    case kRequestWrite:
        if (!header || header->length != 8) return false;
        script_output("check_out_nozzle\n");
        return true;
    case kRequestReplay:
        if (!header || header->length != 8) return false;
        if (DBLibraryItem* nozzle = SelectedNozzle()) (void)CheckOutNozzle(*nozzle);
        return true;
    default: return header && header->length == 8;
    }
}

// ---- "nozzle_scale_slider"

bool NozzleScaleProc(short request, session_channel* channel, token_header*, char** text, bool) {
    switch (request) {
    case kRequestParse:
        return input_bounded_real_parameter(channel, text ? *text : nullptr, kParamNozzleScale, kLeastScale,
                                            kMostScale);
    case kRequestWrite: {
        int32_t v = 0;
        if (session_get_bytes(channel, reinterpret_cast<char*>(&v), 4, 3) != 0) return false;
        output_slider_change("nozzle_scale_slider", v, kSliderReal);
        return true;
    }
    case kRequestReplay: {
        int32_t v = 0;
        if (session_get_bytes(channel, reinterpret_cast<char*>(&v), 4, 3) != 0) return false;
        if (const int scale = ScriptContent::ScaledPlayback(text)) v = int32_t(int64_t(v) * scale / 65536);
        const float value = float(v) / 65536.0f;
        if (!(value >= kLeastScale && value <= kMostScale)) return false;
        INozzleHose& hose = NozzleHose();
        hose.setScale(value);
        if (DBLibraryItem* nozzle = SelectedNozzle()) (void)InstallNozzle(*nozzle);
        rec_long_parameter_change(kParamNozzleScale, int32_t(hose.scale() * 65536.0f + 0.5f));
        return true;
    }
    case kRequestList: {
        add_sl_slider_fixed(339, get_session_offset(channel), 0x4000, 0x40000, 1, 0);
        int32_t v = 0;
        return session_get_bytes(channel, reinterpret_cast<char*>(&v), 4, 3) == 0;
    }
    default: return true;
    }
}

struct Face {
    const char* name;
    script_handler handler;
};
const Face kFaces[] = {
    {"proc_nozzle_change", NozzleChangeProc},
    {"proc_nozzle_body", NozzleBodyProc},
    {"proc_check_out_nozzle", CheckOutNozzleProc},
    {"proc_nozzle_scale_slider", NozzleScaleProc},
};

class ScriptNozzleRecorder : public INozzleRecorder {
public:
    void recordNozzleChange(const std::wstring& library, const std::wstring& nozzle) override {
        rec_nozzle_change(library, nozzle);
    }
};

ScriptNozzleRecorder& nozzleRecorder() {
    static ScriptNozzleRecorder recorder;
    return recorder;
}

} // namespace
} // namespace nozzle_lines

void rec_nozzle_change(const std::wstring& library, const std::wstring& nozzle) {
    ScriptContent::PutLibraryItem(nullptr, nozzle_lines::kTokenNozzleChange, nozzle_lines::RecordedNozzleLibraryName(library), nozzle);
}

void rec_nozzle_change_direct(session_channel* channel, const std::wstring& library, const std::wstring& nozzle) {
    if (channel) ScriptContent::PutLibraryItem(channel, nozzle_lines::kTokenNozzleChange, nozzle_lines::RecordedNozzleLibraryName(library), nozzle);
}

void RecordNozzleState(session_channel* channel) {
    NozzleLibrary* library = NozzleLibrary::Current();
    LibraryItem* nozzle = library ? library->GetSelected(true) : nullptr;
    if (!nozzle) return;
    if (channel) rec_nozzle_change_direct(channel, library->GetKey(), nozzle->GetKey());
    else rec_nozzle_change(library->GetKey(), nozzle->GetKey());
}

bool FindNozzleResource(const std::wstring& libraryName, const std::wstring& nozzleName, NozzleLibrary*& outLibrary,
                        DBLibraryItem*& outNozzle) {
    outLibrary = nullptr;
    outNozzle = nullptr;
    NozzleLibrary* library = NozzleLibrary::Current();
    if (!library || !ScriptContent::SameIgnoringCase(library->GetKey(), libraryName))
        library = ScriptContent::OpenExisting<NozzleLibrary>(libraryName);
    if (!library)
        for (const std::wstring& name : ScriptContent::LegacyCandidates(
                 libraryName, nozzle_lines::kLegacyNozzleNames, nozzle_lines::kLegacyNozzlePairs, false))
            if ((library = ScriptContent::OpenExisting<NozzleLibrary>(name))) break;
    if (!library) return false;
    using Nozzle = NozzleLibrary::Item;
    auto* nozzle = dynamic_cast<Nozzle*>(library->GetItem(nozzleName));
    if (!nozzle) {
        TKvoStringUTF8 converted(nozzleName);
        if (CStringSubstitution::ConvertLegacyName(converted, kNozzleNameTable))
            nozzle = dynamic_cast<Nozzle*>(library->GetItem(std::wstring(converted.GetWide())));
    }
    if (!nozzle) return false;
    outLibrary = library;
    outNozzle = nozzle;
    return true;
}

void AttachNozzleScripts() {
    for (const nozzle_lines::Face& f : nozzle_lines::kFaces) attach_script_handler(f.name, f.handler);
    Registered<INozzleRecorder>::set(&nozzle_lines::nozzleRecorder());
}

void DetachNozzleScripts() {
    for (const nozzle_lines::Face& f : nozzle_lines::kFaces) attach_script_handler(f.name, nullptr);
    if (&Registered<INozzleRecorder>::get() == &nozzle_lines::nozzleRecorder()) Registered<INozzleRecorder>::set(nullptr);
}
