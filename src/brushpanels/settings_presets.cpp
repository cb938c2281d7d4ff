/*
 * Finds preset files, reads them and applies the dynamic speckle ones to the brush. A folder key
 * becomes a content path, the path a sorted list of files, and each file a size-checked text that
 * is parsed into a name and attributes. The attribute converters turn these into typed values
 * without reporting errors, so malformed numbers do not reject a preset. The readers return false
 * with a reason, which the list in the header keeps per file so that one refused file does not
 * stop the others.
 */
#include "brushpanels/settings_presets.h"

#include "brushlib/brush_pictures.h"
#include "brushpanels/alpha_wells_ui.h"
#include "brushparams/brush_setting_panels.h"
#include "brushparams/shape_sliders.h"
#include "content/content_folders.h"
#include "platform/core/main_thread.h"
#include "platform/strings/string_conversions.h"
#include "platform/strings/string_table.h"
#include "script/playback.h"
#include "brushparams/brush_parameters.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace Zantiq::Orvella::BrushPanels::BrushSettingsPreset {

namespace {

namespace XML = Platform::XML;

// Looks at direct children only and compares names exactly. With duplicates the first in document
// order wins, and null means there is none.
XML::Node* sp_FirstChild(XML::Node* parent, const char* name) {
    for (XML::Node* child : parent->children)
        if (child->name == name) return child;
    return nullptr;
}

// The numbers the dynamic speckle panel takes its settings by.
enum : int16_t {
    // The numbers run on from 270, so kSpThicknessInvert is 281. An entry inserted in the middle
    // would shift all those after it.
    kSpCount = 270, kSpThickness, kSpMinThickness, kSpThicknessClumpiness, kSpThicknessClumpinessScale,
    kSpOpacityClumpiness, kSpOpacityClumpinessScale, kSpThicknessJitter, kSpOpacityJitter, kSpHardEdge,
    kSpThicknessAnimator, kSpThicknessInvert,
};

constexpr int kSpSettingsFolderKey = 34;

} // namespace

bool attributeToBool(const std::string& text) { return text == "true"; }

float attributeToFloat(const std::string& text) {
    std::istringstream in(text);
    float v = 0.0f;
    // The stream is tested instead of v, because a number too large for a float, such as 1e99,
    // fails but leaves the largest float in v. Here it gives 0.
    if (!(in >> v)) return 0.0f;
    return v;
}

short attributeToShort(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    // The sign is stepped over whether or not digits follow, so a lone "-" ends as 0.
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    uint32_t v = 0;
    // Masking at each digit keeps v below 65536, so the 32-bit product cannot overflow however
    // long the text is. "70000" wraps to 4464.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) v = (v * 10u + uint32_t(text[i] - '0')) & 0xFFFFu;
    // Negation is done in 16-bit two's complement: "-5" gives 65531, which as a short is -5. The
    // same cast turns "40000" into -25536.
    return static_cast<short>(uint16_t(negative ? (0x10000u - v) & 0xFFFFu : v));
}

bool read_preset_document(const std::string& text, PresetDocument& out, std::string* error) {
    // Returning false from here lets each check below fail in one statement; callers who want no
    // reason pass a null error.
    auto fail = [error](const char* why) {
        if (error) *error = why;
        return false;
    };
    // Checked here too, since a text can arrive without having gone through read_preset_file.
    if (text.size() > kMaxPresetBytes) return fail("the file is too large for a preset");
    XML::Document document;
    if (!document.loadFromMemory(text) || document.root == nullptr) return fail("the file is not well-formed XML");
    XML::Node* nameNode = sp_FirstChild(document.root, "brush-settings-name");
    XML::Node* parameters = sp_FirstChild(document.root, "brush-settings-parameters");
    if (!nameNode) return fail("the file has no brush-settings-name element");
    if (!parameters) return fail("the file has no brush-settings-parameters element");
    const std::wstring name = utf8_to_w(nameNode->attributes["name"]);
    // out is first written here, after the checks, so a refused text leaves it as it was.
    out.name = name.find(L'|') == std::wstring::npos ? name : Platform::String::Table::instance()->getString(name, '|');
    out.parameters = parameters->attributes;
    return true;
}

std::wstring preset_folder(int kindFolderKey) {
    std::wstring root;
    try {
        root = Content::ContentsManager::GetInstance()->GetPath(Content::ContentDomain::Resources);
    } catch (const std::logic_error&) {
        // preset_files_in turns an empty folder into an empty list, so callers need no check of
        // their own.
        return {}; // the content folders are not set up: no presets
    }
    if (root.empty()) return {};
    // The root may come with or without its final slash; the parts joined below rely on there
    // being one.
    if (root.back() != L'/') root += L'/';
    return root + Content::ContentsManager::GetDefaultFileName(kSpSettingsFolderKey) + L"/" +
           Content::ContentsManager::GetDefaultFileName(kindFolderKey) + L"/";
}

std::vector<std::wstring> preset_files_in(const std::wstring& folder) {
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    // With an error code the iterator does not throw for a missing or unreadable folder; the loop
    // just ends and keeps what was found so far.
    std::error_code ec;
    if (folder.empty()) return {};
    for (fs::directory_iterator it(fs::path(w_to_utf8(folder)), ec), end; !ec && it != end; it.increment(ec)) {
        // A separate code, so that trouble with one entry's type does not end the loop, which
        // tests ec.
        std::error_code kind;
        if (it->is_directory(kind) || it->path().extension() != ".xml") continue;
        files.push_back(it->path());
    }
    // Directory order is unspecified, and presets are chosen by index, so sorting keeps the
    // indexes the same from run to run.
    std::sort(files.begin(), files.end());
    std::vector<std::wstring> paths;
    for (const fs::path& f : files) paths.push_back(utf8_to_w(f.string()));
    return paths;
}

std::string file_name_of(const std::wstring& path) {
    return std::filesystem::path(w_to_utf8(path)).filename().string();
}

bool read_preset_file(const std::wstring& path, std::string& text, std::string* error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path file(w_to_utf8(path));
    const auto size = fs::file_size(file, ec);
    if (ec || size > kMaxPresetBytes) {
        if (error) *error = "the file is too large for a preset";
        return false;
    }
    // Binary mode makes the bytes read match file_size; line-end translation could otherwise
    // deliver fewer and fail the read below.
    std::ifstream in(file, std::ios::binary);
    text.assign(static_cast<size_t>(size), '\0');
    // A file that has shrunk since its size was taken gives a short read, which counts as a
    // failure.
    if (!in.read(text.data(), std::streamsize(size))) {
        if (error) *error = "the file could not be read";
        return false;
    }
    return true;
}

bool read_dynamic_dabs_preset(const std::string& text, DynamicDabsSettingsPreset* out, std::string* error) {
    PresetDocument document;
    if (!read_preset_document(text, document, error)) return false;
    const XML::NodeAttributes& a = document.parameters;
    // Values are gathered in a local and copied out at the end, so a refused text does not touch
    // the caller's preset. A null out just checks the text.
    DynamicDabsSettingsValues v;
    v.count = attributeToFloat(a["count"]);
    v.thickness = attributeToFloat(a["thickness"]);
    v.min_thickness = attributeToFloat(a["min_thickness"]);
    v.thickness_expression = attributeToShort(a["thickness_expression"]);
    v.thickness_invert_data = attributeToBool(a["thickness_invert_data"]);
    v.scale_with_size = attributeToFloat(a["scale_with_size"]);
    v.hard_edge = attributeToBool(a["hard_edge"]);
    v.thickness_clumpiness = attributeToFloat(a["thickness_clumpiness"]);
    v.thickness_clumpiness_jitter = attributeToBool(a["thickness_clumpiness_jitter"]);
    v.thickness_clumpiness_scale = attributeToFloat(a["thickness_clumpiness_scale"]);
    v.opacity_clumpiness = attributeToFloat(a["opacity_clumpiness"]);
    v.opacity_clumpiness_jitter = attributeToBool(a["opacity_clumpiness_jitter"]);
    v.opacity_clumpiness_scale = attributeToFloat(a["opacity_clumpiness_scale"]);
    if (out) *out = DynamicDabsSettingsPreset(document.name, v);
    return true;
}

void DynamicDabsSettingsPreset::apply() const {
    ORVELLA_ASSERT_MAIN_THREAD();
    const DynamicDabsSettingsValues& v = mValues;
    DynamicStampUI& panel = dynamic_stamp_ui();
    // Held back across all the setters below, so that a half-applied preset is not previewed; each
    // new setter belongs between this call and its counterpart.
    Script::PlaybackHost().SuppressStrokePreview(true);
    panel.SetFloat(kSpCount, v.count);
    panel.SetFloat(kSpThickness, v.thickness);
    panel.SetFloat(kSpMinThickness, v.min_thickness);
    panel.SetShort(kSpThicknessAnimator, v.thickness_expression);
    panel.SetBool(kSpThicknessInvert, v.thickness_invert_data);
    // Scale with size is not a setting of the speckle panel: it is converted to fixed point,
    // stored, and then acted on by its respond procedure.
    set_scale_size(float_to_fixed(v.scale_with_size));
    scale_size_respond_proc();
    panel.SetBool(kSpHardEdge, v.hard_edge);
    panel.SetFloat(kSpThicknessClumpiness, v.thickness_clumpiness);
    panel.SetBool(kSpThicknessJitter, v.thickness_clumpiness_jitter);
    panel.SetFloat(kSpThicknessClumpinessScale, v.thickness_clumpiness_scale);
    panel.SetFloat(kSpOpacityClumpiness, v.opacity_clumpiness);
    panel.SetBool(kSpOpacityJitter, v.opacity_clumpiness_jitter);
    panel.SetFloat(kSpOpacityClumpinessScale, v.opacity_clumpiness_scale);
    Script::PlaybackHost().SuppressStrokePreview(false);
    // Comes after the hold is lifted and the last value is set, so one redraw shows the complete
    // preset.
    BrushLib::UpdateCurrentBrushVariantPreview(true);
}

// The controller is a local static, so later calls return the same list without building it again.
DynamicDabsSettingsPresetList& dynamic_speckle_presets() {
    static BrushSettingsPresetController<DynamicDabsSettingsPresetList> controller("dynamic-speckle-settings-preset");
    return controller.presets();
}

} // namespace Zantiq::Orvella::BrushPanels::BrushSettingsPreset
