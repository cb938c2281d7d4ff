// The current brush: which category and variant of the open brush library
// are current, the one switch through which the program changes variant,
// and the making live of the loaded definition (colours, plug-in check, dab
// build, controls). Everything runs on the main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "brushdef/brushdef_forward.h"
#include "platform/core/registered.h"
#include "script/recorded_stroke.h"
#include "utility/scope_steps.h"

namespace Zantiq::Orvella::BrushLib {

// What loading a variant asks of the clone mapping above: the variant's
// clone type applied again and the placed points forgotten. Headless:
// nothing happens.
class IVariantCloning {
public:
    virtual ~IVariantCloning() = default;
    virtual void set_clone_type(int /*type*/, bool /*quiet*/, bool /*force*/) {}
    virtual void reset_clone_cp() {}
};
using VariantCloning = Registered<IVariantCloning>;

// Update categories the controls hear about brush changes through.
enum : int {
    kUpdateCurrentBrush = 135,
    kUpdateCurrentVariant = 358,
    kUpdateCurrentVariantLabel = 359,
};

// Makes the named variant of the named category current. False with an empty
// category or no open library, an unknown category, or an unknown variant
// (the category's first variant is installed instead).
bool goto_brush_by_key(const std::wstring& category, const std::wstring& variant);
// Loads the variant of the current variant library into the brush. False
// when there is no such item, its file cannot be read or its plug-in is
// missing; the current brush is then left as it was.
bool install_current_variant(const std::wstring& key);
void set_brush_variant(const std::wstring& key);
bool select_category(const std::wstring& category, bool alert);
bool select_variant(const std::wstring& category, const std::wstring& variant, bool alert);

struct VariantListItemData {
    std::wstring key;
    std::wstring displayName;
};

namespace CurrentBrushSelection {
std::wstring getCategoryKey();
std::wstring getCategoryDisplayName();
std::wstring getVariantKey();
std::wstring getVariantDisplayName();
void setCategory(const std::wstring& key);
void setVariant(const std::wstring& key);
} // namespace CurrentBrushSelection

std::wstring get_selected_variant_key();
std::size_t get_variant_count();
std::size_t get_category_count();
void get_current_brush_category_library_variants(const std::wstring& category,
                                                 std::vector<VariantListItemData>& out);
// Whether the variant file exists in the user's or the application's tree.
bool test_variant_exists(const std::wstring& library, const std::wstring& category,
                         const std::wstring& variant);

// Makes the current definition live: the variant's colours (unless kept),
// the plug-in check (566 when its plug-in is missing, with nothing changed),
// the method procedures and the dab when it must be built, the controls
// and the pressure response table.
int16_t build_current_variant(bool resetInterface, bool forceRebuild, bool keepColors = false);
// The changes a piece of code makes to the current brush for a while (a
// preview's stroke, an auto-painting run), put back when the scope ends, on
// every path out of the code that made it, latest first: a field kept gets
// its value back, the recorded stroke borrowed gets its points back, a step
// added runs. A step that fails is reported, and the others still run.
class BrushChangeScope : public Utility::ScopeSteps {
public:
    BrushChangeScope();

    // The recorded stroke becomes the scope's working buffer: its points and
    // their count come back when the scope ends.
    recorded_stroke_state& borrowRecordedStroke();
    // The recorded stroke's points and count when it was borrowed.
    const std::vector<Utility::BrushSavePnt>& recordedPointsBefore() const {
        return recordedPoints_;
    }
    int16_t recordedCountBefore() const { return recordedCount_; }

private:
    std::vector<Utility::BrushSavePnt> recordedPoints_;
    int16_t recordedCount_ = 0;
};

// A temporary change of the current brush (auto-painting, a preview) that
// may switch variant or size: besides what a BrushChangeScope puts back, it
// remembers the current variant and the brush's size when made. After the
// scope's own steps, a variant switched to is left by switching back (at its
// own size, so its cached copy never keeps the scope's), and a size changed
// is set back and the dab built at it again.
class CurrentBrushScope : public BrushChangeScope {
public:
    CurrentBrushScope();
    ~CurrentBrushScope();

    // Makes the named variant current for the scope; false (the variant
    // before made current again) when it could not be.
    bool switchVariant(const std::wstring& category, const std::wstring& variant);
    // The brush's size for the scope, its dab built at it.
    void setRadius(float radius);
    // The brush's size when the scope was made.
    float radiusBefore() const { return radius_; }

private:
    std::wstring category_, variant_;
    float radius_;
    float switchedRadius_ = 0.0f;
    bool switched_ = false;
    bool resized_ = false;
};

// The pressure response the current variant's build sets: the variant's
// own brush-tracking scale and power (16.16) when it uses brush tracking,
// else the user's global ones.
void pressure_response(const BrushDef::BrushDefinition& definition, int32_t& scale, int32_t& power);
// Reloads the current variant's file into the brush and makes it live.
void restore_current_variant(bool forceRebuild, bool keepColors);
// The same from the variant's base file, as the library ships it or the
// user saved it, leaving aside the edits this program keeps in its cache: a
// recording's brush settings are those that differ from it.
void restore_base_variant();
// Stores the installed variant's edits in the user cache and reloads it.
void set_brush_stuff(bool changed);
// Loads the current variant's stored dab picture (the user's cached copy,
// else the user's, else the application's) as the captured dab picture.
void try_reuse_dab_from_current_variant();
// Builds the dab of the current definition from the captured dab picture.
int16_t build_brush_with_picture(bool showProgress);
// True when the user's tree holds no base file of the current variant.
bool is_application_brush();
// Whether a variant is installed as the current brush.
bool variant_installed();

} // namespace Zantiq::Orvella::BrushLib
