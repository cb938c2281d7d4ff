// Shared set-up of the effects framework's tests: the layer operations'
// script fixture with the selections installed, the framework's effects and
// script commands attached, a fresh effects manager per test, and helpers
// that read, write and fill pictures.
#pragma once

#include "../layerops/layer_script_fixture.h"

#include <random>
#include <vector>

#include "effects/effect_declaration.h"
#include "effects/effects.h"
#include "effects/effects_manager.h"
#include "effects/effects_services.h"
#include "effects/focus/super_soften_effect.h"
#include "picture/tile_store.h"
#include "picture/undo.h"
#include "script/builtin_vocabulary.h"
#include "selection/selections.h"
#include "support/session_text.h"

namespace effects_test {

namespace Fx = Zantiq::Orvella::Effects;
using Image = std::vector<uint32_t>;

// The script lines of declared effects attached, each as the effects'
// start-up attaches every declared effect's (attach_declared_effects).
template <class... Args> void AttachDeclaredLines() { (Fx::declaration<Args>().attachScript(), ...); }

constexpr int32_t Fixed(double pixels) { return int32_t(pixels * 65536.0 + 0.5); }

inline Image Read(Zantiq::Orvella::Picture::picture* p) {
    Image out(size_t(p->width) * size_t(p->height));
    for (int y = 0; y < p->height; ++y)
        EXPECT_TRUE(Zantiq::Orvella::Picture::tile_store::get_row(p->pixel_db.get(), y, 0, p->width, out.data() + size_t(y) * p->width));
    return out;
}

inline void Write(Zantiq::Orvella::Picture::picture* p, const Image& image) {
    for (int y = 0; y < p->height; ++y)
        ASSERT_TRUE(Zantiq::Orvella::Picture::tile_store::put_row(p->pixel_db.get(), y, 0, p->width, image.data() + size_t(y) * p->width));
}

// Pseudo-random colours, the same every run.
inline Image Noise(int width, int height, unsigned seed) {
    std::mt19937 random(seed);
    Image out(size_t(width) * size_t(height));
    for (uint32_t& v : out) v = uint32_t(random()) & 0x00FFFFFFu;
    return out;
}

// Each line of a table read, written and listed as its case says, and each
// stored token written and listed as its case says (the alerts shown into
// `shown`).
inline void ExpectLineTable(const std::vector<orvella_test::LineRecordCase>& lines,
                            const std::vector<orvella_test::TokenRecordCase>& tokens, std::vector<std::string>& shown) {
    for (const auto& c : lines) EXPECT_EQ(orvella_test::session_line_record(c.line, shown), c.record) << c.line;
    for (const auto& c : tokens) EXPECT_EQ(orvella_test::session_token_record(c.hex, shown), c.record) << c.hex;
}

// What a refused line is read and written as, with the alert it shows.
inline orvella_test::LineRecord RefusedLine(const std::string& alert = {}) {
    return {{false, "", ""}, {"#0", ""}, alert};
}
// The alert of a refusal whose message the tests' texts lack.
inline constexpr const char* kUnexplainedRefusal =
    "The action could not be completed, and the message that explains why is missing from the program's texts. "
    "The alert log names the missing message.";

class EffectsTest : public layerops_test::LayerTokens {
protected:
    void SetUp() override {
        LayerTokens::SetUp();
        previousSelections =
            Registered<Zantiq::Orvella::Picture::ISelections>::set(&Zantiq::Orvella::Selection::Selections::instance());
        Fx::EffectsManager::finalize();
        manager = Fx::EffectsManager::getInstance();
        attach_script_handler("proc_super_soften", Fx::proc_super_soften);
    }
    void TearDown() override {
        if (manager) manager->deleteEffect();
        Fx::EffectsManager::finalize();
        Registered<Zantiq::Orvella::Picture::ISelections>::set(previousSelections);
        LayerTokens::TearDown();
    }
    int Steps(Zantiq::Orvella::Picture::canvas* c) { return countqueue(&c->undo_queue); }

    Fx::EffectsManager* manager = nullptr;
    Zantiq::Orvella::Picture::ISelections* previousSelections = nullptr;
};

} // namespace effects_test
