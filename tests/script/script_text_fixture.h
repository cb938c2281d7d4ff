// Fixture for the script text tests: the vocabulary set up, a few simple
// parameters registered, and helpers that turn sessions into text and back.
#pragma once

#include "script_fixture.h"

#include "script/script_in.h"
#include "script/script_out.h"
#include "script/script_parsers.h"
#include "script/simple_params.h"
#include "script/vocabulary.h"
#include "support/session_text.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace script_test {

struct SimpleValues {
    float opacity = 0;
    short count = 0;
    bool wet = false;
    std::wstring name;
};
inline SimpleValues g_simple;

inline void registerTestSimpleParams() {
    RegisterSimpleParam(new SimpleFloatParam(200, "wet_opacity", 0.f, 1.f, [](float v) { g_simple.opacity = v; }));
    RegisterSimpleParam(new SimpleShortParam(201, "bristle_count", 0, 26, [](short v) { g_simple.count = v; }));
    RegisterSimpleParam(new SimpleBoolParam(202, "wet_fringe", [](bool v) { g_simple.wet = v; }));
    RegisterSimpleParam(new SimpleWStringParam(203, "flow_name", [](std::wstring v) { g_simple.name = v; }));
}
// The test's simple parameters in place of the program's.
struct TestSimpleParams : ISimpleParamSet {
    void register_simple_params() override { registerTestSimpleParams(); }
};
inline TestSimpleParams g_testSimpleParams;

// Empties a slot that the program's vocabulary fills, so that a test handler
// can take it.
inline void vacate_token(short token) { script_vocabulary().to_table[token] = token_table_entry{}; }
inline void vacate_parameter(short number) { script_vocabulary().pn_table[number] = parameter_table_entry{}; }

class ScriptText : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        SimpleParamSet::set(&g_testSimpleParams);
        ASSERT_TRUE(initialize_scripts());
        g_simple = SimpleValues();
        alerts.shown.clear();
    }
    void TearDown() override {
        TerminateSimpleParams();
        SimpleParamSet::set(nullptr);
        terminate_script_tables();
        ScriptTest::TearDown();
    }

    static std::string toText(const std::vector<unsigned char>& bytes, ScriptWriteResult* result = nullptr) {
        return orvella_test::session_to_text(bytes, result);
    }
    static std::vector<unsigned char> fromText(const std::string& text, bool* ok = nullptr) {
        return orvella_test::session_from_text(text, ok);
    }
};

} // namespace script_test
