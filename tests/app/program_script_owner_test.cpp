// The started program owns the script library's state: a start takes it over
// from the library's stand-in, and a second start in one process keeps it.
#include "program_fixture.h"

#include "content/types/nozzle_hose.h"
#include "script/nozzle_tokens.h"
#include "script/script_state.h"

#include <gtest/gtest.h>

namespace program_script_owner_test {
namespace {

using Zantiq::Orvella::Content::INozzleRecorder;

class ProgramScriptOwner : public app_test::ShellProgramTest {
protected:
    void Relaunch() {
        shell.reset();
        shell = std::make_unique<Zantiq::Orvella::App::Shell>([] {});
        ASSERT_TRUE(shell->launch({}));
    }
};

TEST_F(ProgramScriptOwner, AStartTakesTheStateOverFromTheStandInAndASecondStartKeepsIt) {
    // As in a process the program has not started in yet: what the library
    // registered headless is the stand-in's.
    own_script_library(nullptr);
    const script_library_state* standin = &script_state();
    AttachNozzleScripts();
    const INozzleRecorder* headless = &Registered<INozzleRecorder>::get();

    ASSERT_TRUE(shell->launch({}));
    const script_library_state* program = &script_state();
    EXPECT_NE(program, standin);
    ASSERT_TRUE(Registered<INozzleRecorder>::isRegistered());
    EXPECT_NE(&Registered<INozzleRecorder>::get(), headless) << "the stand-in's recorder is not left in use";
    const INozzleRecorder* recorder = &Registered<INozzleRecorder>::get();

    Relaunch();
    EXPECT_EQ(&script_state(), program);
    EXPECT_EQ(&Registered<INozzleRecorder>::get(), recorder);
}

} // namespace
} // namespace program_script_owner_test
