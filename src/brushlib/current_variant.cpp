// The current brush selection, the variant switch and the building of the
// current variant.
#include "brushlib/current_variant.h"

#include "brushdef/brush_definition_neighbours.h"
#include "brush/engine/chosen_brush.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/method_table.h"
#include "brush/engine/pen_set.h"
#include "brushlib/brush_category_library.h"
#include "brushlib/brush_library_state.h"
#include "brushlib/brush_methods.h"
#include "brushlib/brush_paths.h"
#include "brushlib/brush_pictures.h"
#include "brushlib/brush_variant_library.h"
#include "brushlib/variant_files.h"
#include "brushlib/variant_tokens.h"
#include "brushparams/brush_interface_reset.h"
#include "brushparams/brush_parameters.h"
#include "brushparams/tracking_disabled.h"
#include "brushparams/pen_picture.h"
#include "content/content_paths.h"
#include "platform/classic/memory.h"
#include "platform/strings/string_conversions.h"
#include "script/spooler.h"
#include "tools/cloner_tool.h"
#include "tools/tool_numbers.h"
#include "tools/tool_selector.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Zantiq::Orvella::BrushLib {

namespace {

// Dab types below this are bitmaps built ahead of the stroke.
constexpr int32_t kFirstComputedDabType = 8;
constexpr int16_t kImageHoseStroke = 3;
constexpr int16_t kPluginMissing = 566;
constexpr int32_t kCapturedDabType = 4;

Content::LibraryItem* SelectedItem(Content::Library* library) {
    return library ? library->GetSelected(true) : nullptr;
}

// The chosen variant at `radius`, through the brush's door.
void SetChosenRadius(float radius) {
    Brush::ChosenBrush::get().choose([radius](BrushDef::BrushDefinition& b) { b.radius = radius; }, false);
}

std::wstring SelectedKey(Content::Library* library) {
    Content::LibraryItem* item = SelectedItem(library);
    return item ? item->GetKey() : std::wstring();
}

bool NeedsPlugin(const BrushDef::BrushDefinition& definition) {
    return definition.pen_type >= 100 || definition.stroke_type >= 10;
}

std::string PluginIdentifier(const BrushDef::BrushDefinition& definition) {
    const unsigned length = std::min<unsigned>(definition.identifier[0], sizeof definition.identifier - 1);
    return std::string(reinterpret_cast<const char*>(definition.identifier + 1), length);
}

// True when the definition may be made live: its plug-in, if it needs one, is loaded.
bool PluginAvailable(const BrushDef::BrushDefinition& definition, const std::wstring& variant) {
    if (!NeedsPlugin(definition) || Host().pluginBrushIsLoaded(PluginIdentifier(definition))) return true;
    Host().report("The brush variant \"" + w_to_utf8(variant) + "\" needs the plug-in \"" +
                  PluginIdentifier(definition) + "\", which is not available.");
    return false;
}

void SelectQuietly(Content::Library* library, Content::LibraryItem* item) {
    if (!library || !item || item == library->GetSelected(true)) return;
    Content::NonUserSelect guard(library);
    library->Select(item, false);
}

// The loaded variant's clone type is applied again without being recorded
// (the variant line records the brush); `forget` also drops the placed
// clone points.
void ApplyVariantCloneType(bool force, bool forget) {
    IVariantCloning& cloning = VariantCloning::get();
    cloning.set_clone_type(Brush::ChosenBrush::get().definition().clone_type, true, force);
    if (forget) cloning.reset_clone_cp();
}

} // namespace

// ---- the selection ----

namespace CurrentBrushSelection {

std::wstring getCategoryKey() { return SelectedKey(BrushCategoryLibrary::Current(State())); }

std::wstring getCategoryDisplayName() {
    Content::LibraryItem* item = SelectedItem(BrushCategoryLibrary::Current(State()));
    return item ? item->GetDisplayName() : std::wstring();
}

std::wstring getVariantKey() { return SelectedKey(BrushVariantLibrary::Current(State())); }

std::wstring getVariantDisplayName() {
    Content::LibraryItem* item = SelectedItem(BrushVariantLibrary::Current(State()));
    return item ? item->GetDisplayName() : std::wstring();
}

void setCategory(const std::wstring& key) {
    if (BrushCategoryLibrary* categories = BrushCategoryLibrary::Current(State())) categories->SelectByKey(key);
}

void setVariant(const std::wstring& key) {
    BrushVariantLibrary* variants = BrushVariantLibrary::Current(State());
    if (variants) SelectQuietly(variants, variants->GetItem(key));
}

} // namespace CurrentBrushSelection

std::wstring get_selected_variant_key() { return CurrentBrushSelection::getVariantKey(); }

std::size_t get_variant_count() {
    BrushVariantLibrary* variants = BrushVariantLibrary::Current(State());
    return variants ? variants->ItemCount() : 0;
}

std::size_t get_category_count() {
    BrushCategoryLibrary* categories = BrushCategoryLibrary::Current(State());
    return categories ? categories->ItemCount() : 0;
}

void get_current_brush_category_library_variants(const std::wstring& category,
                                                 std::vector<VariantListItemData>& out) {
    out.clear();
    Content::Library* variants = State().variants.GetLibraryByKey(category);
    if (!variants) return;
    variants->ForEachItem([&](Content::LibraryItem* item) {
        if (item) out.push_back({item->GetKey(), item->GetDisplayName()});
    });
}

bool test_variant_exists(const std::wstring& library, const std::wstring& category,
                         const std::wstring& variant) {
    for (int domain : {int(kUserDomain), int(kApplicationDomain)}) {
        std::wstring path;
        if (compute_library_base_variant_path(library, category, variant, path, domain) &&
            Content::Paths::FileExists(path))
            return true;
    }
    return false;
}

bool variant_installed() { return !State().installed_variant.empty(); }

// ---- switching ----

namespace {

// A variant that could not be made live (its plug-in is missing) leaves the
// lists on the variant that paints, not on the one that was asked for.
void ShowInstalledVariant(BrushLibraryState& state, BrushCategoryLibrary* categories) {
    if (state.installed_category.empty() || !categories) return;
    Content::NonUserSelect quiet(categories);
    categories->SelectByKey(state.installed_category);
    auto* installed = dynamic_cast<BrushCategory*>(categories->GetItem(state.installed_category));
    if (installed && installed->GetVariantLibrary() &&
        BrushVariantLibrary::Current(state) != installed->GetVariantLibrary())
        installed->Select();
    if (BrushVariantLibrary* variants = BrushVariantLibrary::Current(state))
        SelectQuietly(variants, variants->GetItem(state.installed_variant));
}

// A variant's recorded line replays by building it from its base file, which
// sets its media tools up at the base radius, and its size line then moves
// the radius, setting the tools up again only after a change of a whole
// pixel. A variant chosen again whose kept radius is less than a pixel from
// its base file's, and which is otherwise as that file, therefore paints in
// its replay with tools laid out for the base radius: its tools are laid out
// so here too, after the selection's own set-ups (the stroke preview's among
// them), so that its strokes paint as their replay does.
void LayOutMediaToolsAsReplayed(const std::wstring& key) {
    Brush::IChosenBrush& hand = Brush::ChosenBrush::get();
    const BrushDef::BrushDefinition& live = hand.definition();
    if (live.dab_type < 8 || !(live.radius > 0.0f)) return;
    BrushDef::BrushDefinition base = live;
    if (!open_base_variant_file(key, base) || base.last_error != BrushDef::kBrushErrorNone) return;
    if (base.radius == live.radius || int(base.radius - live.radius) != 0) return;
    BrushDef::BrushDefinition sized = base;
    sized.radius = live.radius;
    sized.min_radius_fraction = live.min_radius_fraction;
    if (sized != live) return;
    const float kept = live.radius, layout = base.radius;
    hand.choose([layout](BrushDef::BrushDefinition& b) { b.radius = layout; }, false);
    (void)hand.set_up_media_brushes();
    hand.choose([kept](BrushDef::BrushDefinition& b) { b.radius = kept; }, false);
}

} // namespace

bool goto_brush_by_key(const std::wstring& category, const std::wstring& variant) {
    BrushLibraryState& state = State();
    BrushCategoryLibrary* categories = BrushCategoryLibrary::Current(state);
    if (category.empty() || !categories) return false;
    if (!state.variantKey.empty())
        set_brush_stuff(variant != state.installed_variant || state.installed_category != category);
    bool result = categories->SelectByKey(category) != nullptr;
    bool installed = false;
    // The category list announces a new selection before the category makes
    // its variants current; the variant is looked for among its own.
    auto* picked = dynamic_cast<BrushCategory*>(categories->GetItem(category));
    if (picked && picked->GetVariantLibrary() && BrushVariantLibrary::Current(state) != picked->GetVariantLibrary())
        picked->Select();
    if (!variant.empty()) {
        if (BrushVariantLibrary* variants = BrushVariantLibrary::Current(state)) {
            {
                Content::NonUserSelect guard(variants);
                variants->SelectByKey(variant);
            }
            if (!variants->GetItem(variant) || !variants->GetSelected(true)) {
                Content::NonUserSelect guard(variants);
                variants->SelectByIndex(0);
                result = false;
            }
            if (Content::LibraryItem* selected = variants->GetSelected(true)) {
                if (install_current_variant(selected->GetKey())) {
                    installed = true;
                    variants->Select(selected, false);
                    Host().brushChanged(kUpdateCurrentVariantLabel);
                    // Running recordings play back with the same brush.
                    rec_current_variant_complete();
                }
                Host().brushChanged(kUpdateCurrentVariant);
            }
        }
    }
    Host().brushChanged(kUpdateCurrentVariant);
    Host().brushChanged(kUpdateCurrentVariantLabel);
    Host().brushChanged(kUpdateCurrentBrush);
    // The brush panels' stroke preview shows the brush now current.
    UpdateCurrentBrushVariantPreview(false);
    if (installed) LayOutMediaToolsAsReplayed(state.variantKey);
    return result;
}

bool install_current_variant(const std::wstring& key) {
    // Brush tracking samples nothing while this runs.
    const Zantiq::Orvella::BrushParams::TrackingDisabledScope tracking;
    BrushLibraryState& state = State();
    BrushVariantLibrary* variants = BrushVariantLibrary::Current(state);
    if (!variants || !variants->GetItem(key)) return false;
    if (!state.variantKey.empty()) update_brush_cache(false);
    BrushDef::BrushDefinition scratch = Brush::ChosenBrush::get().definition();
    if (!open_variant_file(key, scratch)) {
        Host().report("The brush variant \"" + w_to_utf8(key) + "\" could not be read; the brush keeps its settings.");
        return false;
    }
    if (scratch.last_error != BrushDef::kBrushErrorNone)
        Host().report("The brush variant \"" + w_to_utf8(key) + "\" has an error in its file (" +
                      BrushDef::brush_error_text(scratch.last_error) + "); the brush keeps its settings.");
    // A variant whose plug-in is missing leaves the current variant as it
    // was, its key included, and the lists on it.
    if (!PluginAvailable(scratch, key)) {
        ShowInstalledVariant(state, BrushCategoryLibrary::Current(state));
        return false;
    }
    state.variantKey = key;
    restore_current_variant(false, false);
    ApplyVariantCloneType(true, false);
    // A brush chosen is painted with: the brush tool comes back from any
    // other (the Layer Adjuster a layer kind chose), unless the cloner
    // keeps its own category current.
    if (Tools::CClonerTool::AllowToolChange()) (void)Tools::set_tool(Tools::kBrushToolNumber);
    inval_method_popup();
    SelectQuietly(variants, variants->GetItem(state.variantKey));
    state.installed_category = CurrentBrushSelection::getCategoryKey();
    state.installed_variant = SelectedKey(variants);
    return true;
}

void set_brush_variant(const std::wstring& key) {
    BrushVariantLibrary* variants = BrushVariantLibrary::Current(State());
    if (variants && install_current_variant(key)) {
        variants->Select(variants->GetItem(key), false);
        Host().brushChanged(kUpdateCurrentVariantLabel);
    }
    Host().brushChanged(kUpdateCurrentVariant);
}

bool select_category(const std::wstring& category, bool alert) {
    BrushCategoryLibrary* categories = BrushCategoryLibrary::Current(State());
    if (!categories) return false;
    if (categories->SelectByKey(category)) return true;
    if (alert)
        Host().report("The brush category \"" + w_to_utf8(category) + "\" is not in the library \"" +
                      w_to_utf8(GetCurrentBrushLibraryName()) + "\".");
    categories->Select(categories->GetDefaultItem(), false);
    return false;
}

bool select_variant(const std::wstring& category, const std::wstring& variant, bool alert) {
    bool result = true;
    if (!variant.empty()) {
        BrushVariantLibrary* variants = BrushVariantLibrary::Current(State());
        if (!variants || !variants->SelectByKey(variant)) {
            if (alert)
                Host().report("The brush variant \"" + w_to_utf8(variant) + "\" is not in the category \"" +
                              w_to_utf8(category) + "\" of the library \"" +
                              w_to_utf8(GetCurrentBrushLibraryName()) + "\".");
            result = false;
        }
    }
    restore_current_variant(false, false);
    return result;
}

// ---- building ----

CurrentBrushScope::CurrentBrushScope()
    : category_(CurrentBrushSelection::getCategoryKey()),
      variant_(CurrentBrushSelection::getVariantKey()),
      radius_(Brush::ChosenBrush::get().definition().radius) {}

BrushChangeScope::BrushChangeScope()
    : ScopeSteps([] { Host().report("A temporary change of the brush could not be put back in full."); }) {}

CurrentBrushScope::~CurrentBrushScope() {
    putBack();
    // The variant switched to is left at its own size: leaving it keeps its
    // edits in the cache, and the scope's size is not one of them.
    if (switched_ && resized_) SetChosenRadius(switchedRadius_);
    if (switched_) (void)goto_brush_by_key(category_, variant_);
    if (resized_ || Brush::ChosenBrush::get().definition().radius != radius_) {
        SetChosenRadius(radius_);
        build_current_variant(false, false);
    }
}

bool CurrentBrushScope::switchVariant(const std::wstring& category, const std::wstring& variant) {
    (void)goto_brush_by_key(category, variant);
    const bool now = CurrentBrushSelection::getCategoryKey() == category &&
                     CurrentBrushSelection::getVariantKey() == variant;
    if (now) {
        switched_ = true;
        switchedRadius_ = Brush::ChosenBrush::get().definition().radius;
    } else (void)goto_brush_by_key(category_, variant_);
    return now;
}

recorded_stroke_state& BrushChangeScope::borrowRecordedStroke() {
    recorded_stroke_state& stroke = recorded_stroke();
    recordedCount_ = stroke.nstroke;
    recordedPoints_.assign(stroke.stroke_array, stroke.stroke_array + kRecordedStrokeMax);
    // Each borrowing puts back its own copy, so a second one in the same
    // scope still ends with the points of the first.
    atEnd([&stroke, points = recordedPoints_, count = recordedCount_] {
        std::copy(points.begin(), points.end(), stroke.stroke_array);
        stroke.nstroke = count;
    });
    return stroke;
}

void CurrentBrushScope::setRadius(float radius) {
    SetChosenRadius(radius);
    resized_ = true;
    build_current_variant(false, false);
}

int16_t build_current_variant(bool resetInterface, bool forceRebuild, bool keepColors) {
    const BrushDef::BrushDefinition& b = Brush::ChosenBrush::get().definition();
    if (!keepColors && (b.pen_control_flags & kSaveColorsFlag)) Host().setColors(b.foreground_color, b.background_color);
    if (!PluginAvailable(b, State().variantKey)) return kPluginMissing;
    BrushDef::IPluginBrushes& plugins = Registered<BrushDef::IPluginBrushes>::get();
    // Menu numbers follow registration order; the identifier finds the brush.
    if (NeedsPlugin(b))
        Brush::ChosenBrush::get().choose(
            [&plugins](BrushDef::BrushDefinition& chosen) { (void)plugins.set_brush_type(chosen.identifier, &chosen); },
            false);
    BrushParams::PenPicture::ZapPenPicture();
    if (b.dab_type == kCapturedDabType) try_reuse_dab_from_current_variant();
    Brush::ChosenBrush::get().bind_methods();
    int16_t result = 0;
    if (b.dab_type < kFirstComputedDabType && b.stroke_type != kImageHoseStroke &&
        (forceRebuild || (b.dab_type & 4) || pdef_modified()))
        result = build_brush_with_picture(resetInterface);
    // A brush replaced as a whole brings every control in step with it.
    if (resetInterface) reset_interface();
    update_brush_globals();
    plugins.update_plugin_brushes();
    plugins.plugin_brush_variant_load(b);
    plugins.pf_variant_load(b);
    int32_t scale = 0, power = 0;
    pressure_response(b, scale, power);
    CSpooler::getInstance()->tableCalc(true, scale, power);
    return result;
}

void pressure_response(const BrushDef::BrushDefinition& definition, int32_t& scale, int32_t& power) {
    if (!definition.use_brush_tracking) {
        scale = Script::SpoolerHost().PressureScale();
        power = Script::SpoolerHost().PressurePower();
        return;
    }
    // 16.16, the whole part of value x 65536 + 0.5; a value from a file that
    // does not fit is held to the range, one that is no number counts as 0.
    const auto fixed = [](float value) {
        const double v = double(value) * 65536.0 + 0.5;
        if (std::isnan(v)) return int32_t(0);
        return int32_t(std::clamp(v, -2147483648.0, 2147483647.0));
    };
    scale = fixed(definition.brush_tracking_pscale);
    power = fixed(definition.brush_tracking_ppower);
}

namespace {

// A radius or feature size other than the variant's base file's is recorded
// as its line when the variant is chosen, and a replay reads the line's
// 16.16 value, the radius through the size control, which rounds it through
// its logarithm and two decimals: the brush takes those values now, so that
// it paints as its replay does (values kept for the variant since, read back
// from its file, are rounded otherwise).
void TakeSizesTheirLinesReplay(const std::wstring& key) {
    // A base file that cannot be read whole gives nothing to differ from.
    const BrushDef::BrushDefinition& live = Brush::ChosenBrush::get().definition();
    BrushDef::BrushDefinition base = live;
    if (!open_base_variant_file(key, base) || base.last_error != BrushDef::kBrushErrorNone) return;
    if (live.feature_size != base.feature_size) {
        const float replayed = float(BrushDef::real_as_fixed(live.feature_size)) / 65536.0f;
        Brush::ChosenBrush::get().choose([replayed](BrushDef::BrushDefinition& b) { b.feature_size = replayed; }, false);
    }
    if (live.radius > 0.0f && live.radius != base.radius) set_max_radius(BrushDef::real_as_fixed(live.radius));
}

// Reads the selected variant with `open` into the brush and makes it live;
// false when it could not be read or its plug-in is missing (the brush
// stays as it was).
bool restoreVariantFrom(bool (*open)(const std::wstring&, BrushDef::BrushDefinition&), bool forceRebuild,
                        bool keepColors) {
    BrushLibraryState& state = State();
    BrushVariantLibrary* variants = BrushVariantLibrary::Current(state);
    if (!variants || variants->ItemCount() == 0) return false;
    if (state.variantKey.empty()) state.variantKey = variants->GetItem(std::size_t(0))->GetKey();
    SelectQuietly(variants, variants->GetItem(state.variantKey));
    const std::wstring key = SelectedKey(variants);
    BrushDef::BrushDefinition loaded = Brush::ChosenBrush::get().definition();
    if (!open(key, loaded)) return false;
    // A variant whose plug-in is missing is not loaded over the current brush.
    if (!PluginAvailable(loaded, key)) return false;
    Brush::ChosenBrush::get().choose([&loaded](BrushDef::BrushDefinition& b) { b = loaded; }, false);
    TakeSizesTheirLinesReplay(key);
    build_current_variant(true, forceRebuild, keepColors);
    // A variant read from its file starts its clone afresh, unless the
    // rubber stamp holds its points.
    ApplyVariantCloneType(state.reset_clone_points_on_brush_build, state.reset_clone_points_on_brush_build);
    state.installed_category = CurrentBrushSelection::getCategoryKey();
    state.installed_variant = key;
    return true;
}

} // namespace

void restore_current_variant(bool forceRebuild, bool keepColors) {
    // The cache keeps the user's edits: a variant just loaded has none.
    if (restoreVariantFrom(open_variant_file, forceRebuild, keepColors))
        State().lastSaved = Brush::ChosenBrush::get().definition();
}

// The cache still holds the edits the base file leaves out: it is written
// again at the next switch.
void restore_base_variant() { (void)restoreVariantFrom(open_base_variant_file, false, false); }

void set_brush_stuff(bool changed) {
    BrushLibraryState& state = State();
    update_brush_cache(false);
    BrushVariantLibrary* variants = BrushVariantLibrary::Current(state);
    if (variants) SelectQuietly(variants, variants->GetItem(state.variantKey));
    restore_current_variant(false, changed);
    ApplyVariantCloneType(true, false);
}

void try_reuse_dab_from_current_variant() {
    BrushLibraryState& state = State();
    const std::wstring category = CurrentBrushSelection::getCategoryKey();
    const std::wstring variant = CurrentBrushSelection::getVariantKey();
    const struct {
        const wchar_t* prefix;
        int domain;
    } places[] = {{L"c_", kUserDomain}, {L"", kUserDomain}, {L"", kApplicationDomain}};
    for (const auto& place : places) {
        std::wstring path;
        if (!compute_library_variant_file_path(state.brush_library_name, category, variant, place.prefix, L".jpg",
                                               path, place.domain) ||
            !Content::Paths::FileExists(path))
            continue;
        std::vector<uint8_t> grey;
        int16_t height = 0, width = 0;
        if (open_JPEG_pen_picture_to_memory(height, width, grey, path) == 0) {
            BrushParams::PenPicture::SetPenPicture(std::move(grey), width, height);
        } else {
            Host().report("The dab picture of the brush variant \"" + w_to_utf8(variant) + "\" cannot be read.");
        }
        return;
    }
}

int16_t build_brush_with_picture(bool showProgress) {
    (void)showProgress; // no progress text headless
    return int16_t(BrushParams::PenPicture::build_brush_from_pen_picture());
}

bool is_application_brush() {
    std::wstring path;
    if (!compute_library_base_variant_path(GetCurrentBrushLibraryName(), CurrentBrushSelection::getCategoryKey(),
                                           CurrentBrushSelection::getVariantKey(), path, kUserDomain))
        return true;
    return !Content::Paths::FileExists(path);
}

} // namespace Zantiq::Orvella::BrushLib
