// The set_clone_source line in the started program: played, it makes the
// first open document of exactly the name the clone source and leaves the
// source alone when none has it or the line is damaged; recorded, a long
// name is cut on a character boundary so that its replay still finds the
// document of that name.
#include "program_fixture.h"

#include "app/headless_documents.h"
#include "autopaint/clone_source_line.h"
#include "brush/engine/engine_context.h"
#include "commands/command_table.h"
#include "document/documents.h"
#include "content/types/script_item.h"
#include "picture/canvas.h"
#include "script/recording.h"

#include <gtest/gtest.h>

#include <string>

namespace Picture = Zantiq::Orvella::Picture;

namespace program_clone_source_line_test {
namespace {

// 254 single-byte letters and a three-byte euro sign, which a cut at 255
// bytes would split.
const std::string kLongPrefix(254, 'a');
const std::string kLongName = kLongPrefix + "\xE2\x82\xAC" + std::string(50, 'b');

class ProgramCloneSourceLine : public app_test::DocumentProgramTest {
protected:
    void SetUp() override {
        DocumentProgramTest::SetUp();
        doc->setFileName(TKvoStringUTF8("Target"));
        first = Named("Source");
        second = Named("Source");
        prefix = Named(kLongPrefix);
        Zantiq::Orvella::Document::make_buffer_active(doc);
        Picture::clone_source = doc;
    }
    Picture::canvas* Named(const std::string& name) {
        Picture::canvas* c = Zantiq::Orvella::App::NewHeadlessDocument(32, 32);
        EXPECT_NE(c, nullptr);
        if (c != nullptr) c->setFileName(TKvoStringUTF8(name.c_str()));
        return c;
    }
    static bool Run(const char* key) { return execute_command(key, CMDParams(0, 0, key, "", key)); }

public:
    Picture::canvas* first = nullptr;
    Picture::canvas* second = nullptr;
    Picture::canvas* prefix = nullptr;
};

TEST_F(ProgramCloneSourceLine, APlayedLineChoosesTheFirstDocumentOfExactlyThatName) {
    struct Case {
        const char* what;
        std::string lines;
        bool plays;
        Picture::canvas* ProgramCloneSourceLine::*source; // null: the source stays the target
    };
    const Case cases[] = {
        {"the first of two of that name", "set_clone_source \"Source\"\n", true, &ProgramCloneSourceLine::first},
        {"no document of that name", "set_clone_source \"Sourc\"\n", true, nullptr},
        {"the whole name only", "set_clone_source \"" + kLongPrefix.substr(0, 200) + "\"\n", true, nullptr},
        {"a further word on the line", "set_clone_source \"Source\" more\n", false, nullptr},
        {"a name without quotes", "set_clone_source Source\n", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Picture::clone_source = doc;
        const std::string played = Play(c.lines);
        EXPECT_EQ(played.empty(), c.plays) << played;
        EXPECT_EQ(Picture::clone_source, c.source ? this->*c.source : doc);
    }
}

// A name longer than a token holds is recorded as its first whole
// characters: the replay finds the document whose name they are.
TEST_F(ProgramCloneSourceLine, ARecordedLongNameIsCutOnACharacterBoundary) {
    ASSERT_TRUE(Run("MenuScriptsPal|Record_Script"));
    ASSERT_TRUE(script_recording().full_recording);
    Zantiq::Orvella::AutoPaint::rec_set_clone_source(kLongName);
    ASSERT_TRUE(Run("MenuScriptsPal|Record_Script"));
    const short number = Zantiq::Orvella::Content::ScriptStore::Current();
    ASSERT_GE(number, 0);
    Picture::clone_source = doc;
    ASSERT_TRUE(Zantiq::Orvella::App::PlayLibraryScript(number));
    EXPECT_EQ(Picture::clone_source, prefix);
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

} // namespace
} // namespace program_clone_source_line_test
