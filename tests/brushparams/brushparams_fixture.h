// The brush parameters started on the engine's start brush, with script
// tables, building switched off, and a helper that plays script lines.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "brush/engine/engine_context.h"
#include "brushparams/brush_parameters.h"
#include "script/playback.h"
#include "script/script_fixture.h"
#include "script/script_in.h"
#include "script/vocabulary.h"
#include "support/current_brush.h"
#include "support/engine_reset.h"
#include "support/session_text.h"

namespace brushparams_test {

inline const char kScriptHeader[] = "is_orvella_3\nscript_version_number version 1\n";

class BrushParamsTest : public script_test::ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        ASSERT_TRUE(initialize_scripts());
        brush_init();
        active_brush().bdef = Zantiq::Orvella::Brush::engine_start_brush();
        active_brush().built_bdef = active_brush().bdef;
        update_brush_globals();
        // No dab is built in these tests: building is switched off.
        set_build_brush_enabled(false);
    }
    void TearDown() override {
        set_build_brush_enabled(true);
        brush_terminate();
        terminate_script_tables();
        orvella_test::ResetEngineAndBrush();
        brush_parameter_values() = BrushParameterValues{};
        ScriptTest::TearDown();
    }
    // Plays the lines; true when the whole script played.
    bool Play(const std::string& lines) {
        bool ok = false;
        const std::vector<unsigned char> bytes = orvella_test::session_from_text(kScriptHeader + lines, &ok);
        EXPECT_TRUE(ok) << lines;
        return playback_session(bytes.data(), bytes.size(), "brush", false);
    }
    // Whether a line is refused where it is read (a line follows it, as in
    // a script).
    static bool Refused(const std::string& line) {
        bool ok = true;
        orvella_test::session_from_text(std::string(kScriptHeader) + line + "dab_type 1\n", &ok);
        return !ok;
    }
};

} // namespace brushparams_test
