// The script lines of library patterns: "pattern_change" (the choice of a
// pattern by library and item key), "pattern_body" (a pattern's names with
// its data bytes, which scripts carry but playback only looks the pattern up
// by) and "pattern_scale_slider" (the pattern scale), and the recorder a
// chosen pattern records itself through.
#include "content/types/typed_libraries.h"
#include "platform/strings/kvo_string.h"
#include "platform/strings/string_conversions.h"
#include "platform/strings/string_table.h"
#include "resources/alerts.h"
#include "resources/substitution.h"
#include "script/builtin_vocabulary.h"
#include "script/item_body_tokens.h"
#include "script/paper_tokens.h"
#include "script/pattern_tokens.h"
#include "script/script_in.h"
#include "script/script_list.h"
#include "script/script_out.h"
#include "script/script_parsers.h"
#include "script/session.h"
#include "script/token_descriptor.h"
#include "script/vocabulary_rows.h"
#include "utility/tile_memory.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <new>
#include <string>

namespace Zantiq::Orvella::Script {

namespace {

using Content::PatternLibrary;

constexpr short kTokenPatternChange = vocabulary_token("proc_pattern_change");
constexpr short kTokenPatternBody = vocabulary_token("proc_pattern_body");
constexpr short kOutOfMemoryAlert = 11;
// The string list of pattern names of the earlier generation.
constexpr short kLegacyPatternKeys = 17001;
constexpr short kParamPatternScale = vocabulary_parameter("proc_pattern_scale_slider");
// The legacy name of the default pattern library: one pair of entries in
// string list 3, compared ignoring case.
constexpr short kLegacyPatternNames = 39;
constexpr int kLegacyPatternPairs = 1;
// The pattern scales a script may set (16.16): 0.25 to 4.
constexpr int32_t kLeastPatternScale = 0x4000, kMostPatternScale = 0x40000;

std::wstring RecordedPatternLibraryName(const std::wstring& key) {
    return ScriptContent::RecordedName(key, kLegacyPatternNames, kLegacyPatternPairs, true);
}

// The name a script gives the default pattern library of the earlier
// generation becomes the current default library's (compared exactly).
std::wstring CurrentFormOfLibraryName(const std::wstring& name) {
    const Platform::String::Table* table = Platform::String::Table::instance();
    const std::wstring legacy = table ? table->getString(L"NTS_General", L"LegacyV11DefaultPatternFileName") : L"";
    if (!legacy.empty() && name == legacy)
        return Content::ContentsManager::GetDefaultFileName(Content::PatternLibraryTraits::kDefaultContentType);
    return name;
}

PatternLibrary* FindPatternLibrary(const std::wstring& scripted) {
    const std::wstring name = CurrentFormOfLibraryName(scripted);
    PatternLibrary* library = PatternLibrary::Current();
    if (library && ScriptContent::SameIgnoringCase(library->GetKey(), name)) return library;
    if ((library = ScriptContent::OpenExisting<PatternLibrary>(name))) return library;
    for (const std::wstring& legacy :
         ScriptContent::LegacyCandidates(name, kLegacyPatternNames, kLegacyPatternPairs, true))
        if ((library = ScriptContent::OpenExisting<PatternLibrary>(legacy))) return library;
    return nullptr;
}

// Makes the library current and selects the pattern at scale 1 (installing
// it again when it is selected already): 1 selected, 0 not found, -1 refused.
int SelectPattern(const std::wstring& libraryName, const std::wstring& key, int32_t playbackScale) {
    PatternLibrary* library = FindPatternLibrary(libraryName);
    auto* pattern = library ? dynamic_cast<Content::Pattern*>(library->GetItem(key)) : nullptr;
    if (!pattern) return 0;
    if (PatternLibrary::Current() != library && !library->MakeCurrentWithoutSelect()) return -1;
    // A scaled playback installs the pattern at its scale.
    Content::SetPatternScale(playbackScale ? playbackScale : 0x10000);
    if (library->GetSelected(true) == pattern) pattern->Select();
    else if (library->Select(pattern, false) != pattern) return -1;
    return 1;
}

void RecordCurrentPattern() {
    if (PatternLibrary* library = PatternLibrary::Current())
        if (Content::LibraryItem* pattern = library->GetSelected(true))
            rec_pattern_change(library->GetKey(), pattern->GetKey());
}

void RecordedPatternNames(ScriptContent::LibraryItemLine& line) {
    ScriptContent::KeepRecordedNames(line, RecordedPatternLibraryName);
}

const TokenDescriptor<ScriptContent::LibraryItemLine> kPatternChangeLine =
    ScriptContent::LibraryItemDescriptor(kTokenPatternChange, "pattern_change", 340, 341, RecordedPatternNames);

bool PlayPatternChange(const ScriptContent::LibraryItemLine& line, const playback_state* state) {
    const std::wstring libraryName = utf8_to_w(line.library), key = utf8_to_w(line.item);
    const int scale = ScriptContent::ScaledPlayback(state);
    return ScriptContent::PlayLibraryItem(
        state, line.item, [&] { return SelectPattern(libraryName, key, scale); }, RecordCurrentPattern);
}

bool PatternChangeProc(short request, session_channel* channel, token_header* header, char** text, bool alternate) {
    return HandleTokenWith(kPatternChangeLine, PlayPatternChange, request, channel, header, text, alternate);
}

// "pattern_scale_slider S": the scale as a real, refused outside the scales
// a pattern takes; a scaled playback scales it.
const TokenDescriptor<SliderValue> kPatternScaleLine =
    SliderLine(kParamPatternScale, "pattern_scale_slider", kSliderReal,
               SliderFixed(342, kLeastPatternScale, kMostPatternScale, 655, 0),
               {double(kLeastPatternScale), double(kMostPatternScale)});

bool PlayPatternScale(const SliderValue& line, const playback_state* state) {
    int32_t v = line.value;
    if (const int scale = ScriptContent::ScaledPlayback(state)) v = int32_t(int64_t(v) * scale / 65536);
    if (v <= 0 || v > kMostPatternScale) return false;
    return PatternScriptHost::get().patternScale(v);
}

bool PatternScaleProc(short request, session_channel* channel, token_header* header, char** text, bool alternate) {
    return HandleTokenWith(kPatternScaleLine, PlayPatternScale, request, channel, header, text, alternate);
}

// ---- "pattern_body"

// Whether a pattern library holds the pattern, by its key or by the key its
// name of the earlier generation stands for.
bool AssurePattern(const std::wstring& libraryName, const std::wstring& key) {
    PatternLibrary* library = FindPatternLibrary(libraryName);
    if (!library) return false;
    if (library->GetItem(key)) return true;
    TKvoStringUTF8 mapped;
    if (!CStringSubstitution::getInstance()->getKeyFromLegacyString(TKvoStringUTF8(key), kLegacyPatternKeys, mapped))
        return false;
    const std::wstring other = utf8_to_w(mapped.GetUTF8() ? mapped.GetUTF8() : "");
    return other != key && library->GetItem(other) != nullptr;
}

// The pattern is only looked up.
void PatternBodyReplay(const std::wstring& library, const std::wstring& item) { (void)AssurePattern(library, item); }

const ScriptContent::ItemBodyKind kPatternBody{"pattern_body", kTokenPatternBody, 0, &RecordedPatternLibraryName,
                                               &PatternBodyReplay, 340, 341};

bool PatternBodyProc(short request, session_channel* channel, token_header* header, char** text, bool) {
    return ScriptContent::ItemBodyProc(kPatternBody, request, channel, header, text);
}

struct PatternLibraryFace {
    const char* name;
    script_handler handler;
};
const PatternLibraryFace kPatternLibraryFaces[] = {
    {"proc_pattern_change", PatternChangeProc},
    {"proc_pattern_body", PatternBodyProc},
    {"proc_pattern_scale_slider", PatternScaleProc},
};

} // namespace

void AttachPatternLibraryScripts() {
    for (const PatternLibraryFace& f : kPatternLibraryFaces) attach_script_handler(f.name, f.handler);
}

void DetachPatternLibraryScripts() {
    for (const PatternLibraryFace& f : kPatternLibraryFaces) attach_script_handler(f.name, nullptr);
}

void rec_pattern_change(const std::wstring& library, const std::wstring& pattern) {
    ScriptContent::PutLibraryItem(nullptr, kTokenPatternChange, RecordedPatternLibraryName(library), pattern);
}

void rec_pattern_change_direct(session_channel* channel, const std::wstring& library, const std::wstring& pattern) {
    ScriptContent::PutLibraryItem(channel, kTokenPatternChange, RecordedPatternLibraryName(library), pattern);
}

void RecordPatternState(session_channel* channel) {
    if (PatternLibrary* library = PatternLibrary::Current())
        if (Content::LibraryItem* pattern = library->GetSelected(true))
            rec_pattern_change_direct(channel, library->GetKey(), pattern->GetKey());
}

} // namespace Zantiq::Orvella::Script
