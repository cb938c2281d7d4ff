// What the path-selection script-line tests start from: the path-selection
// fixture with the script tables set up, one area's lines attached, and the
// text form of a session read and written back.
#pragma once

#include "frisket_fixture.h"
#include "script/script_parsers.h"
#include "script/session.h"
#include "script/vocabulary.h"
#include "support/session_text.h"

#include <string>
#include <vector>

namespace masks_test {

class ScriptLinesTest : public PathsTest {
protected:
    // `attach` attaches (true) or detaches the lines under test.
    explicit ScriptLinesTest(void (*attach)(bool)) : mAttach(attach) {}

    void SetUp() override {
        PathsTest::SetUp();
        reset_session_channels();
        script_sessions().session_storage_type = 0;
        ASSERT_TRUE(initialize_scripts());
        mAttach(true);
    }
    void TearDown() override {
        kill_all_sessions();
        terminate_script_tables();
        PathsTest::TearDown();
    }
    // The text read into a session and written back; empty when the reader refuses it.
    static std::string Read(const std::string& text, bool* ok) {
        const std::vector<unsigned char> session = orvella_test::session_from_text(text, ok);
        return *ok ? orvella_test::session_to_text(session) : std::string();
    }

private:
    void (*mAttach)(bool);
};

} // namespace masks_test
