// The script faces of nozzles: the choice of a library nozzle by library and
// item key, a nozzle carried inline with its file bytes (bounded: at most
// 1,000,000 bytes, read in pieces), the check-out of the selected nozzle and
// the nozzle scale; a nozzle file loaded by its plain name from the
// image-hose folder, and the hose's two check boxes; and the recorder through which chosen nozzles record
// themselves.
#include "script/nozzle_tokens.h"

#include "brush/engine/engine_state.h"
#include "brush/engine/image_hose.h"
#include "brush/engine/nozzle_note.h"
#include "content/types/nozzle_hose.h"
#include "content/types/typed_libraries.h"
#include "platform/strings/kvo_string.h"
#include "platform/strings/string_conversions.h"
#include "resources/alerts.h"
#include "resources/common_routines.h"
#include "resources/substitution.h"
#include "script/builtin_vocabulary.h"
#include "script/item_body_tokens.h"
#include "script/paper_tokens.h"
#include "script/script_in.h"
#include "script/script_list.h"
#include "script/script_out.h"
#include "script/script_parsers.h"
#include "script/script_state.h"
#include "script/session.h"
#include "script/token_descriptor.h"
#include "script/vocabulary_rows.h"
#include "utility/tile_memory.h"

#include <algorithm>
#include <cmath>
#include <climits>
#include <cstdio>
#include <string>

namespace Brush = Zantiq::Orvella::Brush;
namespace ScriptContent = Zantiq::Orvella::Script::ScriptContent;

using namespace Zantiq::Orvella::Content;

namespace Zantiq::Orvella::Script::nozzle_lines {
namespace {

// The numbers are looked up by row name at compile time. Those named kToken identify tokens of
// their own, while those named kParam identify settings, which are recorded as parameter changes.
constexpr short kTokenNozzleChange = vocabulary_token("proc_nozzle_change");
constexpr short kTokenNozzleBody = vocabulary_token("proc_nozzle_body");
constexpr short kTokenCheckOutNozzle = vocabulary_token("proc_check_out_nozzle");
constexpr int16_t kParamNozzleScale = vocabulary_parameter("proc_nozzle_scale_slider");
constexpr short kTokenLoadNozzle = vocabulary_token("proc_nozzle_load");
constexpr short kParamUseBrushGrid = vocabulary_parameter("proc_hose_use_brush_grid_check_box"),
                kParamAddToMask = vocabulary_parameter("proc_hose_add_to_mask_check_box");
// The script list's labels of the file name and the two check boxes.
constexpr short kNozzleOutsideFolderAlert = 335;
constexpr short kLoadNozzleLabel = 254, kUseBrushGridLabel = 267, kAddToMaskLabel = 266;
// The legacy name of the default nozzle library: one pair of entries in
// string list 3, compared exactly.
constexpr short kLegacyNozzleNames = 41;
constexpr int kLegacyNozzlePairs = 1;
// The nozzle scales a script may set, as the 16.16 values a token holds
// (0.01 rounds to 655, which the written line gives as 0.00999): checked in
// 16.16 so that every written line reads back and plays.
constexpr int32_t kLeastScale = 655, kMostScale = 100 << 16;

// The line, the inline body and both recording functions get the library's written name here, so
// they agree. It uses the same name list and pair count as the search in FindNozzleResource, and
// the two must be changed together.
std::wstring RecordedNozzleLibraryName(const std::wstring& key) {
    return ScriptContent::RecordedName(key, kLegacyNozzleNames, kLegacyNozzlePairs, false);
}

// Makes the library current and selects the nozzle (installing it again
// when it is selected already): 1 selected, -1 refused.
int SelectNozzle(NozzleLibrary& library, DBLibraryItem& nozzle) {
    // A false result counts as a refusal only when the library is not the current one afterwards.
    // A library that was current already can therefore go on.
    if (!library.MakeCurrentWithoutSelect() && NozzleLibrary::Current() != &library) return -1;
    if (library.GetSelected(true) == &nozzle) {
        // Selecting the item directly covers the case where the library has it selected already,
        // and this path reports success without a further check. On the other path success means
        // that the library returns the very nozzle that was asked for.
        nozzle.Select();
        return 1;
    }
    return library.Select(&nozzle, false) == &nozzle ? 1 : -1;
}

// Adds a third answer to those of SelectNozzle: 0 when no such library or nozzle is found. Callers
// can thus tell a missing nozzle (0) from a refused one (-1) and a selected one (1).
int LookUpAndSelect(const std::wstring& library, const std::wstring& key) {
    NozzleLibrary* found = nullptr;
    DBLibraryItem* nozzle = nullptr;
    return FindNozzleResource(library, key, found, nozzle) ? SelectNozzle(*found, *nozzle) : 0;
}

// Records what is selected now, not what a script line asked for. Without a current library or a
// selected nozzle it records nothing.
void RecordCurrentNozzle() {
    if (NozzleLibrary* library = NozzleLibrary::Current())
        if (LibraryItem* nozzle = library->GetSelected(true)) rec_nozzle_change(library->GetKey(), nozzle->GetKey());
}

// The cast gives null both for no selection and for an item that is not a stored one, so callers
// need a single test.
DBLibraryItem* SelectedNozzle() {
    NozzleLibrary* library = NozzleLibrary::Current();
    return library ? dynamic_cast<DBLibraryItem*>(library->GetSelected(true)) : nullptr;
}

// ---- "nozzle_change"

void RecordedNozzleNames(ScriptContent::LibraryItemLine& line) {
    ScriptContent::KeepRecordedNames(line, RecordedNozzleLibraryName);
}

const Zantiq::Orvella::Script::TokenDescriptor<ScriptContent::LibraryItemLine> kNozzleChangeLine =
    ScriptContent::LibraryItemDescriptor(kTokenNozzleChange, "nozzle_change", 337, 338, RecordedNozzleNames);

bool PlayNozzleChange(const ScriptContent::LibraryItemLine& line, const playback_state* state) {
    const std::wstring libraryName = utf8_to_w(line.library), key = utf8_to_w(line.item);
    // The shared routine receives two steps: one selects the nozzle and gives the result of
    // LookUpAndSelect, the other records the nozzle then selected. The names arrive in UTF-8 and
    // are widened first, because the libraries are searched by wide names.
    return ScriptContent::PlayLibraryItem(
        state, line.item,
        [&] {
            // Choosing a nozzle sets the scale to 1; a scaled playback
            // then stamps it at the playback's scale.
            const int selected = LookUpAndSelect(libraryName, key);
            // The playback scale is a 16.16 number, with 0 for a playback that is not scaled:
            // 131072 sets the hose to 2.0. It must come after the selection, which resets the
            // scale. When nothing was selected, the nozzle in use keeps its scale.
            if (const int scale = ScriptContent::ScaledPlayback(state); scale && selected > 0)
                NozzleHose().setScale(float(scale) / 65536.0f);
            return selected;
        },
        RecordCurrentNozzle);
}

bool NozzleChangeProc(short request, session_channel* channel, token_header* header, char** text, bool alternate) {
    // HandleTokenWith is used because the play function needs the playback state for its scale;
    // HandleToken passes only the line's values.
    return Zantiq::Orvella::Script::HandleTokenWith(kNozzleChangeLine, PlayNozzleChange, request, channel, header,
                                                    text, alternate);
}

// ---- "nozzle_body"

// A nozzle no library holds is no error.
void NozzleBodyReplay(const std::wstring& library, const std::wstring& item) {
    (void)LookUpAndSelect(library, item);
}

// The shared item-body code does the reading and writing, and this record supplies what is
// particular to nozzles. The replay function is called with the names of library and item, and
// selects through the same search as nozzle_change.
const ScriptContent::ItemBodyKind kNozzleBody{"nozzle_body", kTokenNozzleBody, 3, &RecordedNozzleLibraryName,
                                              &NozzleBodyReplay, 337, 338};

bool NozzleBodyProc(short request, session_channel* channel, token_header* header, char** text, bool) {
    return ScriptContent::ItemBodyProc(kNozzleBody, request, channel, header, text);
}

// ---- "check_out_nozzle"

// Every request but reading a line takes only the bare token.
const Zantiq::Orvella::Script::TokenDescriptor<Zantiq::Orvella::Script::NoValues> kCheckOutNozzleLine =
    Zantiq::Orvella::Script::BareLine(kTokenCheckOutNozzle, "check_out_nozzle",
                                      Zantiq::Orvella::Script::LengthCheck::kAllExact);

bool PlayCheckOutNozzle() {
    // With no nozzle selected there is nothing to check out. That case and a failed check-out both
    // count as played, so the script goes on.
    if (DBLibraryItem* nozzle = SelectedNozzle()) (void)CheckOutNozzle(*nozzle);
    return true;
}

bool CheckOutNozzleProc(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Zantiq::Orvella::Script::HandleBareToken(kCheckOutNozzleLine, PlayCheckOutNozzle, request, channel,
                                                    header, text);
}

// ---- "nozzle_scale_slider"

// "nozzle_scale_slider S": the hose's scale, 0.01 to 100 (a line's value
// whose 16.16 lies outside is refused), a 32-bit setting change of its 16.16
// value.
struct NozzleScaleLine {
    // A 16.16 number, so 65536 is a scale of 1. The initial 0 lies below kLeastScale and is no
    // valid scale.
    int32_t scale = 0;
};

const Zantiq::Orvella::Script::TokenDescriptor<NozzleScaleLine> kNozzleScaleLine = [] {
    namespace Script = Zantiq::Orvella::Script;
    Script::TokenField<NozzleScaleLine> scale{"",      &NozzleScaleLine::scale,
                                              Script::kAnyValue, Script::kAnyValue,
                                              "%10.5f", Script::SliderFixed(339, 0x4000, 0x40000, 1, 0)};
    scale.refuses_outside = true;
    // The test is made on the stored number, not on the decimal text. A line with 0.01 becomes 655
    // and passes, while 0.009 becomes 590 and is refused.
    scale.valid = [](int32_t stored) { return stored >= kLeastScale && stored <= kMostScale; };
    scale.from_line = [](double real) {
        // Starting from 0 makes the ignored result harmless to the range test: if the conversion
        // leaves the number untouched, 0 is below the least scale and the line is refused.
        int stored = 0;
        (void)fixed_from_double(real, &stored);
        return int32_t(stored);
    };
    // The exact quotient lets a written line read back to the same number: 655 is written as
    // 0.00999, and 0.00999 times 65536 is 654.7, which rounds to 655 again.
    scale.to_line = [](int32_t stored) { return double(stored) * (1.0 / 65536.0); };
    return Script::LongParameterLine<NozzleScaleLine>(kParamNozzleScale, "nozzle_scale_slider", {scale});
}();

bool NozzleScaleProc(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Zantiq::Orvella::Script::HandleTokenWith(
        kNozzleScaleLine,
        [](const NozzleScaleLine& line, const playback_state* played) {
            int32_t v = line.scale;
            // The product needs 64 bits, since the largest scale, 6553600, times a playback scale
            // of 131072 is far beyond 32. A scale of 1.5 (98304) in a playback at 2 gives 196608,
            // which is 3.0.
            if (const int scale = ScriptContent::ScaledPlayback(played)) v = int32_t(int64_t(v) * scale / 65536);
            // The range is tested again because the playback's scale can push a valid value out of
            // it: 100 played at 2 would be 200. The replay then fails before the hose has been
            // changed.
            if (v < kLeastScale || v > kMostScale) return false;
            INozzleHose& hose = NozzleHose();
            hose.setScale(float(v) / 65536.0f);
            // The selected nozzle is installed again after the scale is set, so the order of these
            // two steps matters. A failed installation does not fail the token.
            if (DBLibraryItem* nozzle = SelectedNozzle()) (void)InstallNozzle(*nozzle);
            // Records the scale the hose reports, not the one in the line, so a value the hose
            // adjusted is recorded as adjusted. Adding 0.5 rounds to the nearest 16.16 number;
            // every scale in range fits a float exactly, so 655 comes back as 655.
            rec_long_parameter_change(kParamNozzleScale, int32_t(hose.scale() * 65536.0f + 0.5f));
            return true;
        },
        request, channel, header, text);
}

// ---- "load_nozzle "file name""

struct LoadNozzleLine {
    std::string name;
};
const Zantiq::Orvella::Script::TokenDescriptor<LoadNozzleLine> kLoadNozzleLine = [] {
    namespace Script = Zantiq::Orvella::Script;
    // A line's file name must have 1 to 255 bytes. With refuses_outside set below, an empty name
    // makes the line fail instead of reaching the loader.
    Script::TokenField<LoadNozzleLine> name{"", &LoadNozzleLine::name, {1, 255}, Script::kAnyValue, "%d",
                                            Script::PascalString(kLoadNozzleLabel)};
    name.refuses_outside = true;
    Script::TokenDescriptor<LoadNozzleLine> d{kTokenLoadNozzle, "load_nozzle", {name}};
    d.length_check = Script::LengthCheck::kAtLeast;
    d.lists_read = true;
    d.values_fill = true;
    return d;
}();

// The name is joined to the image-hose folder, so one that could reach
// outside it (a separator, "..") is refused, said, before any file is
// touched; the current nozzle stays.
bool PlayLoadNozzle(const LoadNozzleLine& line) {
    if (!Brush::PlainNozzleFileName(line.name)) {
        (void)stop_alert(kNozzleOutsideFolderAlert);
        return false;
    }
    // The loader's answer becomes the token's, so a nozzle file that fails to load fails the
    // replay. This is stricter than nozzle_body, where a missing nozzle is passed over.
    return NozzleHose().loadNamed(utf8_to_w(line.name));
}

bool LoadNozzleProc(short request, session_channel* channel, token_header* header, char** text, bool alternate) {
    return Zantiq::Orvella::Script::HandleToken(kLoadNozzleLine, PlayLoadNozzle, request, channel, header, text,
                                                alternate);
}

// ---- "use_brush_grid" and "add_to_mask"

const auto kUseBrushGridLine =
    Zantiq::Orvella::Script::CheckBoxLine(kParamUseBrushGrid, "use_brush_grid", kUseBrushGridLabel);
const auto kAddToMaskLine = Zantiq::Orvella::Script::CheckBoxLine(kParamAddToMask, "add_to_mask", kAddToMaskLabel);

bool PlayUseBrushGrid(const Zantiq::Orvella::Script::CheckBoxValue& v) {
    // Any nonzero value turns the box on and is recorded as 1, so a token holding 5 is recorded in
    // the plain form.
    NozzleHose().setUseBrushGrid(v.on != 0);
    rec_short_parameter_change(kParamUseBrushGrid, v.on != 0 ? 1 : 0);
    return true;
}
// Older scripts hold it; it changes nothing.
bool PlayAddToMask(const Zantiq::Orvella::Script::CheckBoxValue&) { return true; }

bool UseBrushGridProc(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Zantiq::Orvella::Script::HandleToken(kUseBrushGridLine, PlayUseBrushGrid, request, channel, header, text);
}
// The handler stays in place though playing it does nothing, so that scripts holding this setting
// can still be read and played through.
bool AddToMaskProc(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Zantiq::Orvella::Script::HandleToken(kAddToMaskLine, PlayAddToMask, request, channel, header, text);
}

struct Face {
    const char* name;
    script_handler handler;
};
// Attaching and detaching both walk this table, so a new token needs one entry here and nothing
// more in those two functions. The names must be those of the vocabulary rows, since handlers are
// attached by name.
const Face kFaces[] = {
    {"proc_nozzle_change", NozzleChangeProc},
    {"proc_nozzle_body", NozzleBodyProc},
    {"proc_check_out_nozzle", CheckOutNozzleProc},
    {"proc_nozzle_scale_slider", NozzleScaleProc},
    {"proc_nozzle_load", LoadNozzleProc},
    {"proc_hose_use_brush_grid_check_box", UseBrushGridProc},
    {"proc_hose_add_to_mask_check_box", AddToMaskProc},
};

class ScriptNozzleRecorder : public INozzleRecorder {
public:
    void recordNozzleChange(const std::wstring& library, const std::wstring& nozzle) override {
        rec_nozzle_change(library, nozzle);
    }
};

// The recorder is held by the script state's services, and each call asks for that held one.
// DetachNozzleScripts relies on this when it compares addresses.
ScriptNozzleRecorder& nozzleRecorder() { return script_state().services.held<ScriptNozzleRecorder>(); }

} // namespace
} // namespace Zantiq::Orvella::Script::nozzle_lines

void rec_nozzle_change(const std::wstring& library, const std::wstring& nozzle) {
    ScriptContent::PutLibraryItem(nullptr, Zantiq::Orvella::Script::nozzle_lines::kTokenNozzleChange, Zantiq::Orvella::Script::nozzle_lines::RecordedNozzleLibraryName(library), nozzle);
}

void rec_nozzle_change_direct(session_channel* channel, const std::wstring& library, const std::wstring& nozzle) {
    // A null channel records nothing here. Without the test it would reach PutLibraryItem as null,
    // which is how rec_nozzle_change records, and the token would go somewhere other than the
    // session the caller meant.
    if (channel) ScriptContent::PutLibraryItem(channel, Zantiq::Orvella::Script::nozzle_lines::kTokenNozzleChange, Zantiq::Orvella::Script::nozzle_lines::RecordedNozzleLibraryName(library), nozzle);
}

void rec_nozzle_load(const std::string& fileName) {
    // The name is expected in UTF-8: RecordNozzleState converts it before the call, and
    // PlayLoadNozzle widens it again.
    Zantiq::Orvella::Script::PutToken(Zantiq::Orvella::Script::nozzle_lines::kLoadNozzleLine, nullptr, Zantiq::Orvella::Script::nozzle_lines::LoadNozzleLine{fileName});
}

void rec_nozzle_load_direct(session_channel* channel, const std::string& fileName) {
    if (channel) Zantiq::Orvella::Script::PutToken(Zantiq::Orvella::Script::nozzle_lines::kLoadNozzleLine, channel, Zantiq::Orvella::Script::nozzle_lines::LoadNozzleLine{fileName});
}

// Records the nozzle in use so that playback can bring it back. A nozzle loaded from a file
// outside the libraries comes first and is recorded by file name; otherwise the current library's
// selection is recorded. A given channel takes the token directly, and null uses the ordinary
// recording functions.
void RecordNozzleState(Brush::brush_engine& engine, session_channel* channel) {
    const Zantiq::Orvella::Content::NozzlePicture* loaded = NozzleHose().current();
    if (loaded && loaded->outsideLibrary && !loaded->fileName.empty()) {
        const std::string fileName = w_to_utf8(loaded->fileName);
        if (channel) rec_nozzle_load_direct(channel, fileName);
        else rec_nozzle_load(fileName);
        // The hose's sequences start again whenever a nozzle has been recorded, here and at the
        // end of the function. When there is no nozzle to record, the function returns earlier and
        // leaves them running.
        engine.hose.restart_sequences();
        return;
    }
    NozzleLibrary* library = NozzleLibrary::Current();
    LibraryItem* nozzle = library ? library->GetSelected(true) : nullptr;
    if (!nozzle) return;
    if (channel) rec_nozzle_change_direct(channel, library->GetKey(), nozzle->GetKey());
    else rec_nozzle_change(library->GetKey(), nozzle->GetKey());
    engine.hose.restart_sequences();
}

bool FindNozzleResource(const std::wstring& libraryName, const std::wstring& nozzleName, NozzleLibrary*& outLibrary,
                        DBLibraryItem*& outNozzle) {
    // Both results are cleared first and set together only at the end, so a caller that gets false
    // finds null in both, even when the library was found and the nozzle was not.
    outLibrary = nullptr;
    outNozzle = nullptr;
    NozzleLibrary* library = NozzleLibrary::Current();
    // The current library is used when its key matches apart from case; otherwise an existing
    // library of that name is opened. The older names are tried only if that fails, and the first
    // that opens is taken.
    if (!library || !ScriptContent::SameIgnoringCase(library->GetKey(), libraryName))
        library = ScriptContent::OpenExisting<NozzleLibrary>(libraryName);
    if (!library)
        for (const std::wstring& name : ScriptContent::LegacyCandidates(
                 libraryName, Zantiq::Orvella::Script::nozzle_lines::kLegacyNozzleNames, Zantiq::Orvella::Script::nozzle_lines::kLegacyNozzlePairs, false))
            if ((library = ScriptContent::OpenExisting<NozzleLibrary>(name))) break;
    if (!library) return false;
    using Nozzle = NozzleLibrary::Item;
    auto* nozzle = dynamic_cast<Nozzle*>(library->GetItem(nozzleName));
    // The name as given is looked up first, so a nozzle that really bears an old name is found
    // under it. Only after a miss is the name converted through the table and looked up once more.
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
    for (const Zantiq::Orvella::Script::nozzle_lines::Face& f : Zantiq::Orvella::Script::nozzle_lines::kFaces) attach_script_handler(f.name, f.handler);
    register_service<INozzleRecorder>(script_state(), Zantiq::Orvella::Script::nozzle_lines::nozzleRecorder());
}

void DetachNozzleScripts() {
    for (const Zantiq::Orvella::Script::nozzle_lines::Face& f : Zantiq::Orvella::Script::nozzle_lines::kFaces) attach_script_handler(f.name, nullptr);
    // The registration is cleared only if it is still this recorder. One that was registered in
    // its place since then is left alone.
    if (&Registered<INozzleRecorder>::get() == &Zantiq::Orvella::Script::nozzle_lines::nozzleRecorder()) Registered<INozzleRecorder>::set(nullptr);
}
