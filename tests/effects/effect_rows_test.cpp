// The lists the build gathers from the rows the effects' files declare: the
// declared effects listed by name, nothing the user sees hanging on that
// order; the start-ups run each after those it names.
#include "effects_fixture.h"

#include <algorithm>
#include <cwchar>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "effects/effect_declaration.h"
#include "effects/effects.h"

namespace Zantiq::Orvella::Effects {
// The start-up rows, each declared in the file whose start-up it runs.
extern const EffectStartUpRow kSurfaceLightingStartUp, kDiscFiltersStartUp, kDeclaredEffectsStartUp,
    kDeclaredLayoutsStartUp, kImageProcessorStartUp, kMotionBlurStartUp, kPopArtStartUp, kGridPaperStartUp,
    kBrightnessContrastStartUp, kCorrectionTransferStartUp, kColorOverlayStartUp, kSurfaceTextureStartUp,
    kFractalPatternStartUp, kWarpScriptsStartUp, kEffectDialogsStartUp, kFadeDialogStartUp, kSerigraphyStartUp,
    kMosaicScriptsStartUp, kMosaicEffectStartUp, kWoodcutStartUp, kApplyMarblingStartUp, kBlobsStartUp,
    kGrowthCommandStartUp, kFillStartUp, kMakeMosaicStartUp;
} // namespace Zantiq::Orvella::Effects

namespace effects_test {
namespace {

// Where each of `wanted` stands in `list`, in order, each once; the first
// one out of its place named.
template <class T> std::string OutOfOrder(const std::vector<T>& list, const std::vector<T>& wanted) {
    auto from = list.begin();
    for (size_t k = 0; k < wanted.size(); ++k) {
        if (std::count(list.begin(), list.end(), wanted[k]) != 1) return "not once: " + std::to_string(k);
        const auto at = std::find(from, list.end(), wanted[k]);
        if (at == list.end()) return "out of order: " + std::to_string(k);
        from = at + 1;
    }
    return {};
}

// The declared effects are listed by their names, and nothing the user
// sees follows that order: no two share what one of them would take first
// (a name, a script line's handler, a menu item's key or command number, a
// dialog's layout, a slider's source whose ends a layout shows, the key of
// an undo step's name), so a new row takes its place by its name alone. Each
// menu item follows the item it names (declared_effect_menus_test.cpp) and
// each line is checked with every other as the vocabulary is made.
TEST(EffectRows, TheDeclaredEffectsAreListedByNameAndShareNothingTheOrderWouldChoose) {
    const std::vector<const Fx::DeclaredEffect*>& list = Fx::declared_effects();
    ASSERT_GE(list.size(), 40u);
    for (size_t k = 1; k < list.size(); ++k)
        EXPECT_LT(std::string(list[k - 1]->name), std::string(list[k]->name));
    std::map<std::string, std::string> taken;
    auto take = [&taken](const std::string& what, const char* by) {
        const auto [at, fresh] = taken.emplace(what, by);
        EXPECT_TRUE(fresh) << what << " of " << by << " is " << at->second << "'s";
    };
    for (const Fx::DeclaredEffect* d : list) {
        take(std::string("name ") + d->name, d->name);
        if (d->hasLine()) take(std::string("handler ") + d->handler, d->name);
        if (d->addsMenuItem()) {
            take(std::string("item ") + d->menu.command, d->name);
            take("command " + std::to_string(d->menu.row.number), d->name);
        }
        if (d->menu.layout != nullptr)
            take("layout " + std::string(d->menu.layout, d->menu.layout + std::wcslen(d->menu.layout)), d->name);
        for (const Fx::DeclaredControl& c : d->dialog)
            if (c.look.hasEnds()) take(std::string("source ") + c.source, d->name);
        if (d->undoName != nullptr) take("undo name " + std::to_string(d->undoNumber()), d->name);
        if (d->menu.dialogClass != nullptr) take(std::string("dialog class ") + d->menu.dialogClass, d->name);
    }
}

TEST(EffectRows, TheStartUpsRunAfterTheStartUpsTheyNameTheirResetsAmongThem) {
    namespace E = Zantiq::Orvella::Effects;
    const std::span<const E::EffectStartUpRow* const> rows = E::effect_start_ups();
    const std::vector<const E::EffectStartUpRow*> list(rows.begin(), rows.end());
    // Every row once, each after the rows it names.
    std::set<std::string_view> ran;
    for (const E::EffectStartUpRow* row : list) {
        for (const std::string_view need : row->after)
            if (!need.empty()) EXPECT_TRUE(ran.count(need)) << row->name << " runs before " << need;
        EXPECT_TRUE(ran.insert(row->name).second) << row->name;
    }
    // The declared effects' handlers and menu items are attached before
    // every start-up that attaches lines or commands of its own.
    for (const E::EffectStartUpRow* row :
         {&E::kImageProcessorStartUp, &E::kColorOverlayStartUp, &E::kSurfaceTextureStartUp,
          &E::kFractalPatternStartUp, &E::kWarpScriptsStartUp, &E::kMosaicScriptsStartUp,
          &E::kSerigraphyStartUp, &E::kEffectDialogsStartUp, &E::kFadeDialogStartUp,
          &E::kGrowthCommandStartUp, &E::kMakeMosaicStartUp})
        EXPECT_EQ(OutOfOrder(list, {&E::kDeclaredEffectsStartUp, row}), "") << row->name;
    // The resets at each start-up: the surface lighting, Pop Art Fill's
    // colours, Apply Marbling's steps.
    std::set<const E::EffectStartUpRow*> resets;
    for (const E::EffectStartUpRow* row : list)
        if (row->eachStart != nullptr) resets.insert(row);
    EXPECT_EQ(resets,
              (std::set<const E::EffectStartUpRow*>{&E::kSurfaceLightingStartUp, &E::kPopArtStartUp,
                                                    &E::kApplyMarblingStartUp}));
}

} // namespace
} // namespace effects_test
