// The perspective guides' presets: the checked reading of the preset file,
// the list the property bar shows and the preset menu commands.
#include "transform/perspective_guide_presets.h"

#include "commands/command_table.h"
#include "platform/presets/presets_serializer.h"
#include "platform/prefvalues/qzv_pref.h"
#include "platform/services/app_services.h"
#include "platform/strings/kvo_string.h"
#include "platform/strings/string_conversions.h"
#include "platform/strings/string_table.h"
#include "platform/xml/xml_document.h"
#include "resources/alerts.h"
#include "resources/preset_records.h"
#include "transform/perspective_guide_data_sources.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace Zantiq::Orvella::Transform {

namespace {

// How far beyond the canvas (in canvas widths or heights) a preset may put a
// point: vanishing points often lie outside the picture, never this far.
constexpr double kPresetFarthestFraction = 1000.0;

// The kind decides how GuidePresetValueFits parses the stored text and which range it then holds
// it to. Points and ControlPoints are both whole numbers and differ only in their upper limit.
enum class GuidePresetValueKind { Switch, Points, ControlPoints, Colour, Amount, Fraction };

struct GuidePresetSetting {
    std::string name;
    GuidePresetValueKind kind;
};

// Every setting a preset of the guides may hold.
const std::vector<GuidePresetSetting>& GuidePresetSettings() {
    // Built on the first call and never changed afterwards, so the pointers FindGuidePresetSetting
    // hands out into it stay valid.
    static const std::vector<GuidePresetSetting> settings = [] {
        std::vector<GuidePresetSetting> s = {
            {"perspectiveguides-primary-visible", GuidePresetValueKind::Switch},
            {"perspectiveguides-secondary-visible", GuidePresetValueKind::Switch},
            {"perspectiveguides-horizon-visible", GuidePresetValueKind::Switch},
            {"PropertyBar-PerspectiveGuides-NumPoints", GuidePresetValueKind::Points},
            {"PropertyBar-PerspectiveGuides-PrimaryLineColor", GuidePresetValueKind::Colour},
            {"PropertyBar-PerspectiveGuides-PrimaryLineOpacity", GuidePresetValueKind::Amount},
            {"PropertyBar-PerspectiveGuides-SecondaryLineColor", GuidePresetValueKind::Colour},
            {"PropertyBar-PerspectiveGuides-SecondaryLineOpacity", GuidePresetValueKind::Amount},
            {"PropertyBar-PerspectiveGuides-SecondaryLineDensity", GuidePresetValueKind::Amount},
            {"PropertyBar-PerspectiveGuides-HorizonLineColor", GuidePresetValueKind::Colour},
            {"PropertyBar-PerspectiveGuides-HorizonLineOpacity", GuidePresetValueKind::Amount},
        };
        // The three vanishing points share one naming scheme: k = 1 gives names such as
        // "PropertyBar-PerspectiveGuides-VP1_Enable" and
        // "PropertyBar-PerspectiveGuides-VP1_CP2_Y". Eight names for each of three points, with
        // the eleven above, make 35 settings.
        for (int k = 1; k <= 3; ++k) {
            const std::string p = "PropertyBar-PerspectiveGuides-VP" + std::to_string(k) + "_";
            s.push_back({p + "Enable", GuidePresetValueKind::Switch});
            s.push_back({p + "NumCP", GuidePresetValueKind::ControlPoints});
            for (const char* f : {"X", "Y", "CP1_X", "CP1_Y", "CP2_X", "CP2_Y"})
                s.push_back({p + f, GuidePresetValueKind::Fraction});
        }
        return s;
    }();
    return settings;
}

// The match is exact, case included. Null means the name is not one of the guides' settings;
// CheckPerspectiveGuidePreset refuses such a name in the settings list but passes over it inside a
// preset.
const GuidePresetSetting* FindGuidePresetSetting(const std::string& name) {
    for (const GuidePresetSetting& s : GuidePresetSettings())
        if (s.name == name) return &s;
    return nullptr;
}

// Whether the stored text is a value of the setting; why not in `why`.
bool GuidePresetValueFits(const GuidePresetSetting& setting, const std::string& text, std::string& why) {
    const std::wstring wide = utf8_to_w(text);
    // Text that does not parse is expected to throw out of FromString. The catch below swallows
    // that, so control drops to the general message at the end instead of leaving the function.
    try {
        switch (setting.kind) {
        // A switch has no range to test, so parsing without a throw is the whole check.
        case GuidePresetValueKind::Switch:
            (void)QzvPref::FromString<bool>(wide);
            return true;
        case GuidePresetValueKind::Points:
        case GuidePresetValueKind::ControlPoints: {
            const int n = QzvPref::FromString<int>(wide);
            // The same number can fit one kind and not the other: "3" is accepted as a number of
            // points, but as a number of control points it gives "is 3, not 0 to 2".
            const int most = setting.kind == GuidePresetValueKind::Points ? 3 : 2;
            if (n >= 0 && n <= most) return true;
            why = "is " + text + ", not 0 to " + std::to_string(most);
            return false;
        }
        case GuidePresetValueKind::Colour: {
            const unsigned int c = QzvPref::FromString<unsigned int>(wide);
            // The largest value accepted is 0xFFFFFF, which is 16777215; 16777216 is refused.
            if (c <= 0xFFFFFFu) return true;
            why = "is " + text + ", no colour";
            return false;
        }
        case GuidePresetValueKind::Amount: {
            const float a = QzvPref::FromString<float>(wide);
            // Both ends are allowed, so "0" and "1" pass. Text that parses to an infinity or to
            // NaN is refused here too.
            if (std::isfinite(a) && a >= 0.0f && a <= 1.0f) return true;
            why = "is " + text + ", not 0 to 1";
            return false;
        }
        case GuidePresetValueKind::Fraction: {
            const float f = QzvPref::FromString<float>(wide);
            // The limit holds on both sides of the canvas and includes its ends: -1000 and 1000
            // pass, 1000.5 does not.
            if (std::isfinite(f) && std::fabs(double(f)) <= kPresetFarthestFraction) return true;
            why = "is " + text + ", farther from the canvas than the guides reach";
            return false;
        }
        }
    } catch (...) {
        // The text has no value of the setting's type.
    }
    // Reached after a throw, since each case above returns by itself. The text is quoted here
    // because it may be empty or hold spaces.
    why = "is \"" + text + "\", not a value it takes";
    return false;
}

void GuidePresetAlert(const std::string& message) { ::error(message.c_str()); }

} // namespace

// The tests run from the whole file down to single values, and the first failure ends them.
// Nothing is applied here, and `error` is written only on failure, worded to continue the sentence
// applyPreset puts in its alert.
bool CheckPerspectiveGuidePreset(const Platform::XML::Document& file, const std::wstring& preset, std::string& error) {
    const Platform::XML::Node* root = file.root;
    // applyPreset ignores the result of loading the file, so a file that could not be read has to
    // be caught by this test.
    if (root == nullptr) {
        error = "the preset file cannot be read";
        return false;
    }
    // The file's settings list is the one the presets apply: it may name
    // the guides' settings only, and no other file's list in its place.
    const std::string id = root->attributes["ID"];
    if (id != kPerspectiveGuidePresetFile) {
        error = "the preset file names \"" + id + "\" as its settings list, not its own";
        return false;
    }
    // This pass covers the settings list shared by all presets in the file, so one foreign name
    // refuses every preset, whichever was asked for.
    for (const Platform::XML::Node* group : root->children) {
        if (group->name != "preset-format") continue;
        for (const Platform::XML::Node* source : group->children)
            if (source->name == "datasource" && FindGuidePresetSetting(source->attributes["name"]) == nullptr) {
                error = "the preset file lists \"" + source->attributes["name"] + "\", not a setting of the guides";
                return false;
            }
    }
    // Node names and attributes are compared as UTF-8, so the wide name is converted once, before
    // the search.
    const std::string wanted = w_to_utf8(preset);
    const Platform::XML::Node* found = nullptr;
    for (const Platform::XML::Node* group : root->children) {
        if (group->name != "preset-list") continue;
        for (const Platform::XML::Node* p : group->children)
            if (p->name == "preset" && p->attributes["name"] == wanted) {
                // The first preset of that name is the one checked; a later one with the same name
                // is not looked at.
                found = p;
                break;
            }
        // The break inside leaves only the inner loop, so the outer one needs its own exit once
        // the preset is found.
        if (found != nullptr) break;
    }
    if (found == nullptr) {
        error = "there is no preset \"" + wanted + "\"";
        return false;
    }
    for (const Platform::XML::Node* value : found->children) {
        if (value->name != "datasource") continue;
        const GuidePresetSetting* setting = FindGuidePresetSetting(value->attributes["name"]);
        if (setting == nullptr) continue; // not applied: the settings list names it not
        std::string why;
        if (!GuidePresetValueFits(*setting, value->value, why)) {
            // Setting name and reason join into one phrase, for instance "its
            // PropertyBar-PerspectiveGuides-PrimaryLineOpacity is 1.5, not 0 to 1".
            error = "its " + setting->name + " " + why;
            return false;
        }
    }
    return true;
}

// Applies the preset chosen in the list.
class PerspectiveGuidesPresets::SelectionListener final : public DataBinding::IDataListener {
public:
    // Registers with the owner's list at once, so mEntries must be constructed before the listener
    // is.
    explicit SelectionListener(PerspectiveGuidesPresets& owner) : mOwner(owner) {
        owner.mEntries.registerForChangeNotifications(this, false);
    }
    ~SelectionListener() override { mOwner.mEntries.unregisterForChangeNotifications(this); }
    SelectionListener(const SelectionListener&) = delete;
    SelectionListener& operator=(const SelectionListener&) = delete;
    // The list reports its changes here without telling a user's choice from a rebuild;
    // onPresetChosen makes that distinction through mRebuilding.
    void onSourceChanged(const DataBinding::IDataSource*) override { mOwner.onPresetChosen(); }

private:
    PerspectiveGuidesPresets& mOwner;
};

PerspectiveGuidesPresets& PerspectiveGuidesPresets::getInstance() {
    // Never destroyed: the list stays registered while the interface may ask.
    static PerspectiveGuidesPresets* const instance = new PerspectiveGuidesPresets;
    return *instance;
}

// Members are constructed in the order the class declares them, mEntries ahead of mListener. Keep
// that order, because the listener registers with the list from its own constructor.
PerspectiveGuidesPresets::PerspectiveGuidesPresets()
    : mEntries("perspectiveguides-preset-entries", short(0), false),
      mListener(std::make_unique<SelectionListener>(*this)) {}

// The listener unregisters from mEntries as it goes, so it is dropped while the list still exists.
PerspectiveGuidesPresets::~PerspectiveGuidesPresets() { mListener.reset(); }

void PerspectiveGuidesPresets::initialize() { updateMenuContent(); }

Framework::PresetsSerializer* PerspectiveGuidesPresets::serializer() const {
    // Found afresh each time: the serializers go at shut-down, and another
    // workspace has its own file. A workspace without the file starts with
    // the shipped one, which holds the default preset.
    std::wstring file = utf8_to_w(std::string(kPerspectiveGuidePresetFile) + ".xml");
    // Takes the bare file name and rewrites it in place as the full path; an empty result means
    // there is no presets folder.
    Framework::PresetsSerializer::_InitFileName(file);
    if (file.empty()) return nullptr;
    // The overloads taking an error_code report failures through it instead of throwing, so a
    // failed copy does not keep the serializer from being returned.
    std::error_code failed;
    const std::filesystem::path into(w_to_utf8(file));
    if (!std::filesystem::exists(into, failed)) {
        const std::wstring shipped = ::_AppServices()->getLocalizedFrameworkPath() + L"/Presets/" +
                                     utf8_to_w(std::string(kPerspectiveGuidePresetFile) + ".xml");
        // copy_file does not create folders, so the target's folder has to be there first.
        std::filesystem::create_directories(into.parent_path(), failed);
        // Without an overwrite option copy_file refuses an existing target, so a preset file
        // already in the workspace keeps the user's presets.
        std::filesystem::copy_file(std::filesystem::path(w_to_utf8(shipped)), into, failed);
    }
    return Framework::PresetsSerializer::Instance(kPerspectiveGuidePresetFile);
}

// Refills mPresetNames and mEntries together, so that index k means the same preset in both;
// onPresetChosen and deletePreset depend on that. Without a serializer both end up empty.
void PerspectiveGuidesPresets::updateMenuContent() {
    mPresetNames.clear();
    if (Framework::PresetsSerializer* presets = serializer()) {
        std::vector<DataBinding::WString> names;
        presets->GetPresetListNames(&names);
        for (const DataBinding::WString& n : names) mPresetNames.push_back(std::wstring(n));
    }
    // Clearing the list and resetting its selection can notify the listener, which would then
    // apply a preset nobody chose. The flag is lowered only after the batch has closed, as closing
    // it may notify too.
    mRebuilding = true;
    mEntries.batchChange(true);
    mEntries.clear();
    (void)mEntries.setSelectedIndex(DataBinding::NoSelection);
    // The list shows the text the string table gives for the name, while mPresetNames keeps the
    // stored name, which is the one the serializer is asked for.
    for (size_t k = 0; k < mPresetNames.size(); ++k)
        mEntries.addBack(short(k), Platform::String::Table::instance()->getString(mPresetNames[k], '|'), true);
    mEntries.batchChange(false);
    mRebuilding = false;
}

// Only the two counts are compared: three presets of which one is protected give true, one preset
// that is itself protected gives false.
bool PerspectiveGuidesPresets::hasUserPreset() {
    Framework::PresetsSerializer* presets = serializer();
    if (presets == nullptr) return false;
    std::vector<DataBinding::WString> all, factory;
    presets->GetPresetListNames(&all);
    presets->GetProtectedPresetListNames(&factory);
    return all.size() > factory.size();
}

bool PerspectiveGuidesPresets::applyPreset(const std::wstring& name) {
    Framework::PresetsSerializer* presets = serializer();
    if (presets == nullptr) return false;
    // The file is read here separately from the serializer, purely for the check.
    Platform::XML::Document file;
    (void)file.load(TKvoStringUTF8(presets->fileName()));
    std::string error;
    // A refusal returns before SelectNamedPreset is reached, which is what makes the alert's last
    // sentence true.
    if (!CheckPerspectiveGuidePreset(file, name, error)) {
        GuidePresetAlert("The perspective guides preset \"" + w_to_utf8(name) + "\" was not applied: " + error +
                         ". The guides are as they were.");
        return false;
    }
    if (!presets->SelectNamedPreset(name)) return false;
    // Selecting the preset sets the data sources; this call then carries their values on to the
    // guides, so it has to come second.
    PerspectiveGuideDataSources::getInstance().FromDataSources();
    return true;
}

// The default preset takes the same path as a chosen one, check and alert included.
bool PerspectiveGuidesPresets::applyDefaultPreset() {
    Framework::PresetsSerializer* presets = serializer();
    return presets != nullptr && applyPreset(std::wstring(presets->getDefault()));
}

void PerspectiveGuidesPresets::onPresetChosen() {
    if (mRebuilding) return;
    const unsigned long k = mEntries.getSelectedIndex();
    // No selection, or an index past the names, applies nothing.
    if (k != DataBinding::NoSelection && k < mPresetNames.size()) (void)applyPreset(mPresetNames[k]);
}

void PerspectiveGuidesPresets::addPreset() {
    if (Framework::PresetsSerializer* presets = serializer()) {
        const std::wstring name =
            Resources::NameDialogSlot::get().askName("Save-Stroke-Preset-Name|TitlePreset", "Save-Stroke-Preset-Name|SaveAs", L"");
        // An empty name counts as no answer, and nothing is saved.
        if (!name.empty()) {
            std::vector<DataBinding::WString> names;
            presets->GetPresetListNames(&names);
            // A name already in the file, protected presets included, is refused with an alert and
            // not overwritten.
            if (std::find(names.begin(), names.end(), DataBinding::WString(name)) != names.end())
                GuidePresetAlert("A perspective guides preset is called \"" + w_to_utf8(name) +
                                 "\" already: choose another name.");
            else
                presets->AddNamedPreset(name);
        }
    }
    // Runs whichever way the steps above ended, and leaves the list with no preset selected.
    updateMenuContent();
}

void PerspectiveGuidesPresets::deletePreset() {
    Framework::PresetsSerializer* presets = serializer();
    if (presets == nullptr) return;
    const unsigned long k = mEntries.getSelectedIndex();
    if (k == DataBinding::NoSelection || k >= mPresetNames.size()) return;
    // The list is rebuilt only when the serializer reports the deletion; otherwise list and
    // selection stay as they are.
    if (presets->DeleteNamedPreset(mPresetNames[k])) updateMenuContent();
}

void AttachPerspectiveGuidePresets() {
    attach_command(
        "PerspectiveGuidesPresets|Add", [](const CMDParams&) { PerspectiveGuidesPresets::getInstance().addPreset(); },
        &CMDNoDocumentUpdate);
    attach_command(
        "PerspectiveGuidesPresets|Delete",
        [](const CMDParams&) { PerspectiveGuidesPresets::getInstance().deletePreset(); },
        [](CMDUpdateParams& params) {
            // The general condition is tested first, so the preset file is consulted only when
            // that one holds. The selection plays no part here: with none, deletePreset simply
            // returns.
            return CMDNoDocumentUpdate(params) && PerspectiveGuidesPresets::getInstance().hasUserPreset();
        });
}

} // namespace Zantiq::Orvella::Transform
