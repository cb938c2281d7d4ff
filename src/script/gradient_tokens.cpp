// The script faces of gradients: choosing a gradient by library and item key,
// the same with its data attached, the gradient options, capturing a gradient
// and expressing the image through it; how a recorded library and gradient
// are found again; and the recorder the current gradient records through.
#include "script/gradient_tokens.h"

#include "content/content_folders.h"
#include "content/types/current_gradient.h"
#include "content/types/gradient_capture.h"
#include "content/types/gradient_ramp.h"
#include "content/types/typed_libraries.h"
#include "platform/strings/kvo_string.h"
#include "platform/strings/string_conversions.h"
#include "platform/strings/string_table.h"
#include "resources/alerts.h"
#include "resources/common_routines.h"
#include "resources/string_lists.h"
#include "resources/substitution.h"
#include "script/builtin_vocabulary.h"
#include "script/item_body_tokens.h"
#include "script/paper_tokens.h"
#include "script/playback.h"
#include "script/script_controls.h"
#include "script/script_in.h"
#include "script/script_list.h"
#include "script/script_out.h"
#include "script/script_parsers.h"
#include "script/script_state.h"
#include "script/session.h"
#include "script/token_descriptor.h"
#include "script/vocabulary_rows.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cwctype>
#include <string>

using namespace Zantiq::Orvella::Content;

// A named namespace: the file's helpers never meet their namesakes elsewhere.
namespace Zantiq::Orvella::Script::gradient_lines {

constexpr short kTokenGradation = vocabulary_token("proc_gradation_change"),
                kTokenGradationBody = vocabulary_token("proc_gradation_body"),
                kTokenGradationOptions = vocabulary_token("proc_gradation_options"),
                kTokenExpressInImage = vocabulary_token("proc_express_in_image"),
                kTokenCaptureGradation = vocabulary_token("proc_capture_gradation");
// The labels of the script list's elements.
constexpr short kLibraryLabel = 157, kGradientLabel = 158, kTypeLabel = 159, kOrderLabel = 163, kAngleLabel = 169,
                kSpiralityLabel = 170, kCaptureNameLabel = 171;
// Stop alerts: a gradient found but not selectable; a selector that cannot follow.
constexpr short kNotSelectableAlert = 340, kSelectorAlert = 341;
// The lost-item kind of gradients.
constexpr short kLostGradient = 5;
// The oldest script version whose gradient lines name libraries by key.
constexpr short kFirstKeyedVersion = 7;
constexpr double kPi = 3.14159265358979323846;

// ---- library names in recorded scripts

bool SameIgnoringCase(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::towlower(wint_t(a[i])) != std::towlower(wint_t(b[i]))) return false;
    return true;
}

// The entry of indexed string list 3, or empty when the table has none.
std::wstring ListThree(short index) {
    std::wstring text;
    if (!IndexStringExists(3, index) || !GetIndexString(text, 3, index)) return {};
    return text;
}
// The platform and common names of the default gradient library.
std::wstring PlatformDefaultName() { return ListThree(32); }
std::wstring CommonDefaultName() { return ListThree(33); }

std::wstring DefaultGradientFileName() {
    return ContentsManager::GetDefaultFileName(GradientLibraryTraits::kDefaultContentType);
}

std::wstring GeneralString(const wchar_t* key) {
    return Zantiq::Orvella::Platform::String::Table::instance()->getString(L"NTS_General", key);
}

// The common-to-platform rule of recorded library names.
std::wstring CommonToPlatform(const std::wstring& name) {
    const std::wstring d = DefaultGradientFileName(), s = GeneralString(L"LegacyV11DefaultSettingsFileName");
    if (SameIgnoringCase(name, d) && SameIgnoringCase(name, s)) return name;
    const std::wstring common = CommonDefaultName(), platform = PlatformDefaultName();
    if (!common.empty() && !platform.empty() && SameIgnoringCase(name, common)) return platform;
    return name;
}

// A legacy default library name becomes the default file name of gradients.
bool PreprocessLibraryName(std::wstring& name) {
    for (const wchar_t* key : {L"LegacyV11DefaultSettingsFileName", L"LegacyV11DefaultPresetMacFileName",
                               L"LegacyV11DefaultGradientLibraryName"}) {
        const std::wstring legacy = GeneralString(key);
        if (!legacy.empty() && SameIgnoringCase(name, legacy)) {
            name = DefaultGradientFileName();
            return true;
        }
    }
    return false;
}

GradientLibrary* LibraryByKey(const std::wstring& key) {
    if (key.empty()) return nullptr;
    return dynamic_cast<GradientLibrary*>(GradientLibrary::Collection().GetLibraryByKey(key));
}

// Finds the recorded library and gradient; false, both null, when either is missing.
bool FindGradation(const std::wstring& libraryName, const std::wstring& gradientKey, GradientLibrary*& outLibrary,
                   Gradient*& outGradient) {
    outLibrary = nullptr;
    outGradient = nullptr;
    GradientLibrary* library = GradientLibrary::Current();
    if (!library || !SameIgnoringCase(library->GetKey(), libraryName)) library = LibraryByKey(libraryName);
    if (!library) {
        std::wstring name = libraryName;
        if (PreprocessLibraryName(name)) library = LibraryByKey(name);
        if (!library) {
            name = libraryName;
            const std::wstring platform = PlatformDefaultName(), common = CommonDefaultName();
            if (name == DefaultGradientFileName() || platform.empty() || common.empty() ||
                !SameIgnoringCase(name, platform))
                return false;
            library = LibraryByKey(common);
        }
        if (!library) return false;
    }
    Gradient* gradient = dynamic_cast<Gradient*>(library->GetItem(gradientKey));
    if (!gradient) {
        TKvoStringUTF8 legacy(gradientKey);
        if (CStringSubstitution::ConvertLegacyName(legacy, kGradientNameTable))
            gradient = dynamic_cast<Gradient*>(library->GetItem(static_cast<std::wstring>(legacy)));
    }
    if (!gradient) return false;
    outLibrary = library;
    outGradient = gradient;
    return true;
}

// ---- token bodies: length-prefixed names, each padded to an even size

void AppendPadded(std::string& body, const std::string& text) {
    const std::size_t n = std::min<std::size_t>(text.size(), 255);
    const std::size_t start = body.size();
    body.push_back(char(n));
    body.append(text, 0, n);
    if ((body.size() - start) % 2) body.push_back('\0');
}

void Put(session_channel* channel, const void* data, short length, short kind) {
    if (channel) token_put_inner(channel, static_cast<const char*>(data), length, kind);
    else token_put(static_cast<const char*>(data), length, kind);
}

bool Broadcasting(session_channel* channel) { return channel || !script_sessions().broadcasting_suspended; }

void PutGradation(session_channel* channel, const std::wstring& library, const std::wstring& gradient) {
    if (!Broadcasting(channel)) return;
    std::string body;
    AppendPadded(body, w_to_utf8(library));
    AppendPadded(body, w_to_utf8(gradient));
    const token_header header{uint16_t(kTokenGradation), 0, uint32_t(8 + body.size())};
    Put(channel, &header, 8, 6);
    Put(channel, body.data(), short(body.size()), 0);
}

void PutOptions(session_channel* channel, int16_t type, int16_t order, int32_t angle, int32_t spirality) {
    if (!Broadcasting(channel)) return;
    const token_header header{uint16_t(kTokenGradationOptions), 0, 20};
    Put(channel, &header, 8, 6);
    Put(channel, &type, 2, 1);
    Put(channel, &order, 2, 1);
    Put(channel, &angle, 4, 3);
    Put(channel, &spirality, 4, 3);
}

void ToPascal(const std::string& text, unsigned char (&pascal)[256]) {
    const std::size_t n = std::min<std::size_t>(text.size(), 255);
    pascal[0] = static_cast<unsigned char>(n);
    std::memcpy(pascal + 1, text.data(), n);
    if (n < 255) pascal[n + 1] = 0;
}

struct Options {
    int16_t type = 0, order = 0;
    int32_t angle = 0, spirality = 0;
};

// ---- playing

// Selects the gradient in its library, installing it again when it is the
// selected one already; false when the library refuses.
bool SelectGradient(GradientLibrary& library, Gradient& gradient) {
    if (GradientLibrary::Current() != &library && !library.MakeCurrentWithoutSelect()) return false;
    if (library.GetSelected(true) == &gradient) {
        gradient.Select();
        return true;
    }
    return library.SelectByKey(gradient.GetKey()) == &gradient;
}

void RecordCurrentSelection() {
    GradientLibrary* library = GradientLibrary::Current();
    LibraryItem* selected = library ? library->GetSelected(true) : nullptr;
    if (library && selected) PutGradation(nullptr, CommonToPlatform(library->GetKey()), selected->GetKey());
}

// The selector follows the gradient; when it cannot, the user is told and it
// points at the library's first item.
void PointSelectorAt(GradientLibrary& library, const std::wstring& key) {
    CCompIntfGradSelector& selector = CCompIntfGradSelector::getInstance(true);
    if (selector.SelectByKey(key)) return;
    std::wstring text = Zantiq::Orvella::Platform::String::Table::instance()->getString(L"Str#", L"1_341");
    std::wstring shown;
    if (!CStringSubstitution::getInstance()->getDisplayString(w_to_utf8(key), shown)) shown = key;
    for (const auto& [marker, value] : {std::pair<std::wstring, std::wstring>{L"^1", shown},
                                        std::pair<std::wstring, std::wstring>{L"^2", library.GetLibraryName()}})
        if (const std::size_t at = text.find(marker); at != std::wstring::npos) text.replace(at, marker.size(), value);
    stop_alert(1, kSelectorAlert, TKvoStringUTF8(text), 0);
    if (GradientLibrary* current = GradientLibrary::Current(); current && current->ItemCount() > 0)
        (void)selector.SelectByIndex(0);
}

bool PlayGradation(const std::string& libraryText, const std::string& gradientText, const playback_state* playback) {
    if (playback && playback->script_version < kFirstKeyedVersion) {
        aborted = true;
        return false;
    }
    GradientLibrary* library = nullptr;
    Gradient* gradient = nullptr;
    if (!FindGradation(utf8_to_w(libraryText), utf8_to_w(gradientText), library, gradient)) {
        unsigned char pascal[256];
        ToPascal(gradientText, pascal);
        if (handle_lost_lib_item(kLostGradient, pascal, 0)) {
            RecordCurrentSelection();
            return true;
        }
        aborted = true;
        return false;
    }
    // Selecting installs the gradient, which records the change.
    if (!SelectGradient(*library, *gradient)) {
        stop_alert(kNotSelectableAlert);
        aborted = true;
        return false;
    }
    update_grad_selector();
    PointSelectorAt(*library, gradient->GetKey());
    CCompIntfGradSelector::getInstance(true).OnSelectionChanged();
    update_ramp_statics(GetEditItem());
    return true;
}

void PlayBody(const std::wstring& library, const std::wstring& gradientKey) {
    GradientLibrary* found = nullptr;
    Gradient* gradient = nullptr;
    // A missing gradient leaves the current one, refreshed.
    if (FindGradation(library, gradientKey, found, gradient)) (void)SelectGradient(*found, *gradient);
    update_ramp_statics(GetEditItem());
}

bool PlayOptions(const Options& o) {
    // A ramp type or order a line could not give is refused.
    if (o.type < 0 || o.type > 255 || o.order < 0 || o.order > 255) {
        aborted = true;
        return false;
    }
    Gradient& g = GetEditItem();
    g.Type = o.type;
    g.GradOrder = o.order;
    g.Angle = o.angle;
    g.Spirality = o.spirality;
    ramp_changed() = true;
    update_ramp_statics(g);
    IGradientControls& controls = GradientControls();
    controls.update_short(kGradOrderCategory, g.GradOrder, false);
    controls.update_short(kGradTypeCategory, g.Type, false);
    grad_angle_update_proc(false);
    controls.update_void(kGradPreviewCategory, false);
    controls.needUpdatePreview();
    controls.setGradientAngle(ramp_angle());
    controls.setGradientSpirality(ramp_spirality());
    controls.update_void(kLinearGradCategory, false);
    PutOptions(nullptr, ramp_type_index(), g.GradOrder, ramp_angle(), ramp_spirality());
    return true;
}

// ---- the handlers

// "gradation "library" "gradient"": the library's common default name is
// kept as this platform's.
void RecordedGradationNames(ScriptContent::LibraryItemLine& line) {
    ScriptContent::KeepRecordedNames(line, CommonToPlatform);
}

const Zantiq::Orvella::Script::TokenDescriptor<ScriptContent::LibraryItemLine> kGradationLine =
    ScriptContent::LibraryItemDescriptor(kTokenGradation, "gradation", kLibraryLabel, kGradientLabel,
                                         RecordedGradationNames);

bool PlayGradationLine(const ScriptContent::LibraryItemLine& line, const playback_state* playback) {
    return PlayGradation(line.library, line.item, playback);
}

bool GradationProc(short request, session_channel* channel, token_header* header, char** text, bool alternate) {
    return Zantiq::Orvella::Script::HandleTokenWith(kGradationLine, PlayGradationLine, request, channel, header, text,
                                                    alternate);
}

// "gradation_body "library" "gradient" size N" and its hex_data lines: the
// gradient's own bytes, kept as they are; playing selects the named gradient.
const ScriptContent::ItemBodyKind kGradationBody{"gradation_body", kTokenGradationBody, 0, &CommonToPlatform,
                                                 &PlayBody, kLibraryLabel, kGradientLabel};

bool GradationBodyProc(short request, session_channel* channel, token_header* header, char** text, bool) {
    return ScriptContent::ItemBodyProc(kGradationBody, request, channel, header, text);
}

// "gradation_options type T order O angle A spirality S": the ramp type
// (0 to 255), its order (0 to 255), the angle in degrees (0 to 360) and the
// spirality (-10 to 10); a value outside is refused rather than held.
double GradationSpiralityText(int32_t spirality) { return double(spirality) / 65536.0; }

const Zantiq::Orvella::Script::TokenDescriptor<Options> kGradationOptionsLine = [] {
    namespace Script = Zantiq::Orvella::Script;
    Script::TokenField<Options> type{"type", &Options::type, {0, 255}, Script::kAnyValue, "%d",
                                     Script::RadioButtons(kTypeLabel, 4)};
    Script::TokenField<Options> order{"order", &Options::order, {0, 255}, Script::kAnyValue, "%d",
                                      Script::RadioButtons(kOrderLabel, 6)};
    Script::TokenField<Options> angle{"angle", &Options::angle, {0, 360}, Script::kAnyValue, "%7.2f",
                                      Script::SliderFixed(kAngleLabel, 0, 411776, 1, 0)};
    angle.from_line = GradientAngleFromDegrees;
    angle.to_line = GradientAngleDegrees;
    Script::TokenField<Options> spirality{"spirality", &Options::spirality, {-10, 10}, Script::kAnyValue, "%6.3f",
                                          Script::SliderFixed(kSpiralityLabel, -655360, 655360, 1, 0)};
    spirality.from_line = GradientSpiralityFromText;
    spirality.to_line = GradationSpiralityText;
    for (Script::TokenField<Options>* f : {&type, &order, &angle, &spirality}) f->refuses_outside = true;
    Script::TokenDescriptor<Options> d{kTokenGradationOptions, "gradation_options", {type, order, angle, spirality}};
    d.length_check = Script::LengthCheck::kAllExact;
    d.lists_ahead = true;
    return d;
}();

bool GradationOptionsProc(short request, session_channel* channel, token_header* header, char** text, bool alternate) {
    return Zantiq::Orvella::Script::HandleToken(kGradationOptionsLine, PlayOptions, request, channel, header, text,
                                                alternate);
}

// "express_in_image": a replay takes only the bare token.
const Zantiq::Orvella::Script::TokenDescriptor<Zantiq::Orvella::Script::NoValues> kExpressInImageLine =
    Zantiq::Orvella::Script::BareLine(kTokenExpressInImage, "express_in_image",
                                      Zantiq::Orvella::Script::LengthCheck::kReplayExact);

bool PlayExpressInImage() {
    update_ramp_statics(GetEditItem());
    // The express records itself again; without a document nothing changes.
    (void)GradientPictures().expressInImage();
    return true;
}

bool ExpressInImageProc(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Zantiq::Orvella::Script::HandleBareToken(kExpressInImageLine, PlayExpressInImage, request, channel,
                                                    header, text);
}

// "capture_gradation "name"": the name of the gradient the capture makes, at
// most 255 bytes, which fills the token exactly.
struct CaptureLine {
    std::string name;
};
const Zantiq::Orvella::Script::TokenDescriptor<CaptureLine> kCaptureGradationLine = [] {
    namespace Script = Zantiq::Orvella::Script;
    Script::TokenField<CaptureLine> name{"", &CaptureLine::name, {0, 255}, Script::kAnyValue, "%d",
                                         Script::PascalString(kCaptureNameLabel)};
    name.refuses_outside = true;
    Script::TokenDescriptor<CaptureLine> d{kTokenCaptureGradation, "capture_gradation", {name}};
    d.length_check = Script::LengthCheck::kAtLeast;
    d.lists_read = true;
    d.values_fill = true;
    return d;
}();

// A capture that makes nothing does not stop the playback.
bool PlayCaptureGradation(const CaptureLine& line) {
    std::wstring key = utf8_to_w(line.name);
    (void)GradientPictures().captureGradient(key);
    return true;
}

bool CaptureGradationProc(short request, session_channel* channel, token_header* header, char** text, bool alternate) {
    return Zantiq::Orvella::Script::HandleToken(kCaptureGradationLine, PlayCaptureGradation, request, channel, header,
                                                text, alternate);
}

struct Face {
    const char* name;
    script_handler handler;
};
const Face kFaces[] = {
    {"proc_gradation_change", GradationProc},
    {"proc_gradation_body", GradationBodyProc},
    {"proc_gradation_options", GradationOptionsProc},
    {"proc_express_in_image", ExpressInImageProc},
    {"proc_capture_gradation", CaptureGradationProc},
};

// The current gradient records its changes into the running script.
class ScriptGradientRecorder : public IGradientRecorder {
public:
    void recordGradientChange(const std::wstring& library, const std::wstring& gradient) override {
        PutGradation(nullptr, CommonToPlatform(library), gradient);
    }
    void recordGradientOptions(int16_t type, int16_t order) override {
        PutOptions(nullptr, type, order, ramp_angle(), ramp_spirality());
    }
};

ScriptGradientRecorder& gradientRecorder() { return script_state().services.held<ScriptGradientRecorder>(); }

} // namespace Zantiq::Orvella::Script::gradient_lines

std::wstring RecordedGradientLibraryName(const std::wstring& key) { return Zantiq::Orvella::Script::gradient_lines::CommonToPlatform(key); }

int32_t GradientAngleFromDegrees(double degrees) {
    return int32_t(std::trunc(Zantiq::Orvella::Script::gradient_lines::kPi * degrees / 180.0 * 65536.0 + 0.5));
}

// Rounded to the nearest step on both sides of zero.
int32_t GradientSpiralityFromText(double spirality) { return int32_t(std::lround(65536.0 * spirality)); }

double GradientAngleDegrees(int32_t angle) { return double(angle) * 0.00274658203125 / Zantiq::Orvella::Script::gradient_lines::kPi; }

void RecordGradientState(session_channel* channel) {
    if (GradientLibrary* library = GradientLibrary::Current())
        if (LibraryItem* selected = library->GetSelected(true))
            Zantiq::Orvella::Script::gradient_lines::PutGradation(channel, Zantiq::Orvella::Script::gradient_lines::CommonToPlatform(library->GetKey()), selected->GetKey());
    Zantiq::Orvella::Script::gradient_lines::PutOptions(channel, ramp_type_index(), GetEditItem().GradOrder, ramp_angle(), ramp_spirality());
}

void rec_capture_gradation(const std::wstring& key) {
    unsigned char pascal[256];
    Zantiq::Orvella::Script::gradient_lines::ToPascal(w_to_utf8(key), pascal);
    rec_pascal_string(Zantiq::Orvella::Script::gradient_lines::kTokenCaptureGradation, pascal);
}

void rec_express_in_image() { rec_token(Zantiq::Orvella::Script::gradient_lines::kTokenExpressInImage); }

void AttachGradientScripts() {
    for (const Zantiq::Orvella::Script::gradient_lines::Face& f : Zantiq::Orvella::Script::gradient_lines::kFaces) attach_script_handler(f.name, f.handler);
    register_service<IGradientRecorder>(script_state(), Zantiq::Orvella::Script::gradient_lines::gradientRecorder());
}

void DetachGradientScripts() {
    for (const Zantiq::Orvella::Script::gradient_lines::Face& f : Zantiq::Orvella::Script::gradient_lines::kFaces) attach_script_handler(f.name, nullptr);
    if (&Registered<IGradientRecorder>::get() == &Zantiq::Orvella::Script::gradient_lines::gradientRecorder()) Registered<IGradientRecorder>::set(nullptr);
}
