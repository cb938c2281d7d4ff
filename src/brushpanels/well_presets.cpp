#include "brushpanels/well_presets.h"

#include "brush/definition/brush_definition.h"
#include "brush/engine/engine_context.h"
#include "brushlib/brush_pictures.h"
#include "brushpanels/alpha_wells_ui.h"
#include "brushpanels/well_controls.h"
#include "brushparams/brush_parameters.h"
#include "brushparams/brush_setting_panels.h"
#include "brushparams/feature_sliders.h"
#include "content/content_folders.h"
#include "platform/core/main_thread.h"
#include "platform/strings/string_conversions.h"
#include "platform/strings/string_table.h"
#include "platform/xml/xml_document.h"
#include "script/playback.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace Zantiq::Orvella::BrushSettingsPreset {

namespace {

namespace XML = Utility::XML;
using XML::Node;

bool wp_AttributeToBool(const std::string& text) { return text == "true"; }

// The longest number at the start of the text (after white space); 0 when none.
float wp_AttributeToFloat(const std::string& text) {
    std::istringstream in(text);
    float v = 0.0f;
    if (!(in >> v)) return 0.0f;
    return v;
}

// The leading decimal integer (after white space, with an optional sign),
// kept in 16 bits; 0 when there is none.
short wp_AttributeToShort(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    uint32_t v = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) v = (v * 10u + uint32_t(text[i] - '0')) & 0xFFFFu;
    return static_cast<short>(uint16_t(negative ? (0x10000u - v) & 0xFFFFu : v));
}

Node* wp_FirstChild(Node* parent, const char* name) {
    for (Node* child : parent->children)
        if (child->name == name) return child;
    return nullptr;
}

std::wstring wp_DisplayName(const std::string& utf8) {
    const std::wstring text = utf8_to_w(utf8);
    if (text.find(L'|') == std::wstring::npos) return text;
    return Utility::String::Table::instance()->getString(text, '|');
}

BrushDefinition& wp_brush() { return glbOrvella.bdef; }

// An expression choice (the popup's item index, the code minus one) and its
// invert switch set as their controls do: the field takes the code's low
// eight bits, whatever changed is recorded and the controls show it.
void wp_SetExpression(int8_t BrushDefinition::*animator, short choice, int16_t category, int32_t invertBit,
                      bool invert, int16_t invertCategory) {
    BrushDefinition& b = wp_brush();
    const BrushDefinition before = b;
    b.*animator = int8_t((choice + 1) & 0xFF);
    b.behavior_flags = invert ? (b.behavior_flags | invertBit) : (b.behavior_flags & ~invertBit);
    b.encode_modified_fields(before, nullptr);
    IBrushControls& controls = Registered<IBrushControls>::get();
    controls.update_short(category, b.*animator, false);
    controls.update_bool(invertCategory, invert, false);
}

constexpr int32_t wp_kBleedInvertBit = 0x2000, wp_kResatInvertBit = 0x1000;
// The update categories of the bleed and resaturation expressions and their invert switches.
constexpr int16_t wp_kBleedExpression = 159, wp_kBleedInvert = 160, wp_kResatExpression = 175, wp_kResatInvert = 176;
constexpr int16_t wp_kMinBleedFraction = 238, wp_kMinResatFraction = 239;

} // namespace

bool read_well_preset(const std::string& text, WellSettingsPreset* out, std::string* error) {
    auto fail = [error](const char* why) {
        if (error) *error = why;
        return false;
    };
    if (text.size() > kMaxPresetFileBytes) return fail("the file is too large for a preset");
    XML::Document document;
    if (!document.loadFromMemory(text) || document.root == nullptr) return fail("the file is not well-formed XML");
    Node* nameNode = wp_FirstChild(document.root, "brush-settings-name");
    Node* parameters = wp_FirstChild(document.root, "brush-settings-parameters");
    if (!nameNode) return fail("the file has no brush-settings-name element");
    if (!parameters) return fail("the file has no brush-settings-parameters element");
    const XML::NodeAttributes& a = parameters->attributes;
    WellSettingsValues v;
    v.use_alpha_wells = wp_AttributeToBool(a["use_alpha_wells"]);
    v.bleed = wp_AttributeToFloat(a["bleed"]);
    v.min_bleed_fraction = wp_AttributeToFloat(a["min_bleed_fraction"]);
    v.well_bleed_expression = wp_AttributeToShort(a["well_bleed_expression"]);
    v.bleed_invert = wp_AttributeToBool(a["bleed_invert"]);
    v.direction_bleed = wp_AttributeToFloat(a["direction_bleed"]);
    v.resat = wp_AttributeToFloat(a["resat"]);
    v.min_resat_fraction = wp_AttributeToFloat(a["min_resat_fraction"]);
    v.well_resat_expression = wp_AttributeToShort(a["well_resat_expression"]);
    v.resat_invert = wp_AttributeToBool(a["resat_invert"]);
    v.direction_resat = wp_AttributeToFloat(a["direction_resat"]);
    v.two_dimensional_well = wp_AttributeToBool(a["two_dimensional_well"]);
    v.brush_dryout = wp_AttributeToFloat(a["brush_dryout"]);
    v.use_alpha_dryout = wp_AttributeToBool(a["use_alpha_dryout"]);
    if (out) *out = WellSettingsPreset(wp_DisplayName(nameNode->attributes["name"]), v);
    return true;
}

void WellSettingsPreset::apply() const {
    ORVELLA_ASSERT_MAIN_THREAD();
    const WellSettingsValues& v = mValues;
    AlphaWellsUI& wells = AlphaWellsUI::instance();
    Script::PlaybackHost().SuppressStrokePreview(true);
    wells.Set_use_alpha_wells(v.use_alpha_wells);
    set_bleed(float_to_fixed(v.bleed));
    bleed_respond_proc();
    jitter_ui().SetByParameter(wp_kMinBleedFraction, v.min_bleed_fraction);
    wp_SetExpression(&BrushDefinition::bleed_animator, v.well_bleed_expression, wp_kBleedExpression, wp_kBleedInvertBit,
                     v.bleed_invert, wp_kBleedInvert);
    set_direction_bleed(float_to_fixed(v.direction_bleed));
    direction_bleed_respond_proc();
    set_resat(float_to_fixed(v.resat));
    resat_respond_proc();
    jitter_ui().SetByParameter(wp_kMinResatFraction, v.min_resat_fraction);
    wp_SetExpression(&BrushDefinition::resat_animator, v.well_resat_expression, wp_kResatExpression, wp_kResatInvertBit,
                     v.resat_invert, wp_kResatInvert);
    set_direction_resaturation(float_to_fixed(v.direction_resat));
    direction_resaturation_respond_proc();
    two_dimensional_well_changeproc(0, v.two_dimensional_well);
    set_resat_taper(float_to_fixed(v.brush_dryout));
    resat_taper_respond_proc();
    wells.Set_use_alpha_dryout(v.use_alpha_dryout);
    Script::PlaybackHost().SuppressStrokePreview(false);
    BrushLibrary::UpdateCurrentBrushVariantPreview(true);
}

void WellSettingsPresetList::init() {
    std::wstring root;
    try {
        root = Content::ContentsManager::GetInstance()->GetPath(Content::ContentDomain::Resources);
    } catch (const std::logic_error&) {
        return; // the content folders are not set up: no presets
    }
    if (root.empty()) return;
    if (root.back() != L'/') root += L'/';
    addPresetsFrom(root + Content::ContentsManager::GetDefaultFileName(kSettingsFolderKey) + L"/" +
                   Content::ContentsManager::GetDefaultFileName(kPresetFolderKey) + L"/");
}

void WellSettingsPresetList::addPresetsFrom(const std::wstring& folder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path dir(w_to_utf8(folder));
    if (!fs::is_directory(dir, ec)) return;
    // The folder's files in name order, so the list reads the same everywhere.
    std::vector<fs::path> files;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code kind;
        if (it->is_directory(kind) || it->path().extension() != ".xml") continue;
        files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        std::error_code sizeError;
        const auto size = fs::file_size(file, sizeError);
        if (sizeError || size > kMaxPresetFileBytes) {
            mErrors.push_back(file.filename().string() + ": the file is too large for a preset");
            continue;
        }
        std::ifstream in(file, std::ios::binary);
        std::string text(static_cast<size_t>(size), '\0');
        if (!in.read(text.data(), std::streamsize(size))) {
            mErrors.push_back(file.filename().string() + ": the file could not be read");
            continue;
        }
        WellSettingsPreset preset(L"", {});
        std::string why;
        if (!read_well_preset(text, &preset, &why)) {
            mErrors.push_back(file.filename().string() + ": " + why);
            continue;
        }
        mPresets.push_back(std::move(preset));
    }
}

std::wstring WellSettingsPresetList::getName(unsigned long index) const {
    return index < mPresets.size() ? mPresets[index].name() : std::wstring();
}

bool WellSettingsPresetList::apply(unsigned long index) const {
    if (index >= mPresets.size()) return false;
    mPresets[index].apply();
    return true;
}

} // namespace Zantiq::Orvella::BrushSettingsPreset
