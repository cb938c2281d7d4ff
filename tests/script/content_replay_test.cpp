// Playing the paper and nozzle lines against libraries in content folders:
// the legacy library and item names found both ways, scripts before keyed
// items stopped, missing items handed to the missing-item dialog, settings
// and nozzle scales applied (scaled in a scaled playback) and recorded again
// once, the grain origin set, nozzle bodies of unknown nozzles passed over,
// and the selected nozzle checked out.
#include "script_text_fixture.h"

#include "content/content_folders.h"
#include "content/content_library.h"
#include "content/types/nozzle_hose.h"
#include "content/types/typed_libraries.h"
#include "platform/strings/kvo_string.h"
#include "resources/substitution.h"
#include "script/nozzle_tokens.h"
#include "script/paper_tokens.h"
#include "script/playback.h"
#include "support/current_brush.h"
#include "script/script_commands.h"
#include "support/session_text.h"
#include "support/test_support.h"

#include <string>
#include <vector>

namespace script_test {
namespace {

using namespace Zantiq::Orvella::Content;
using orvella_test::ScopedSlot;

// Widens each byte to one wide character without decoding it, so it suits ASCII text only; a
// multi-byte UTF-8 character would come out as several characters.
std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// The hose of the tests: remembers check-outs.
struct TestHose : INozzleHose {
    // Notes the nozzle's name and the scale as one string, such as "n2@98304", so a test can
    // compare name, scale and number of check-outs in a single step.
    bool checkOut(const NozzlePicture& nozzle, int32_t scale) override {
        checkedOut.push_back(nozzle.name + L"@" + std::to_wstring(scale));
        return true;
    }
    std::vector<std::wstring> checkedOut;
};

// The missing-item dialog's answer.
struct LostItemAnswer : Zantiq::Orvella::Script::IScriptCommandHost {
    // Returns the preset answer at once instead of waiting for a user. In these tests 2 stops the
    // playback and 1 lets it go on; the length of asked shows how often the dialog came up.
    int RunModalDialog(const std::string& name) override {
        asked.push_back(name);
        return answer;
    }
    int answer = 2;
    std::vector<std::string> asked;
};

// The tests write paper and nozzle files into a scratch folder, play script lines through the
// handler tables, and then look at the selected items, the hose and the recorded text.
class ContentReplay : public ScriptText {
protected:
    void SetUp() override {
        // The content folders first: the script library is made in them.
        ContentRoots roots{Wide(scratch.folder("app") + "/"), Wide(scratch.folder("app/Resources") + "/"),
                           Wide(scratch.folder("data") + "/")};
        // A failed assertion leaves SetUp at once; GoogleTest then skips the test body but still
        // calls TearDown.
        ASSERT_EQ(manager.Initialize(roots, kResetNone), 0);
        ScriptText::SetUp();
        AttachPaperScripts();
        AttachNozzleScripts();
        aborted = false;
        // High enough for lines that name items by key: the tests below show version 6 refused and
        // version 7 played.
        state.script_version = 15;
    }
    // Runs while the fixture's members still exist, so the libraries are finalized before manager
    // and the slots are destroyed. The scripts are detached in the reverse of the order they were
    // attached, and the base class comes last because it was set up before them.
    void TearDown() override {
        PaperLibrary::Finalize();
        NozzleLibrary::Finalize();
        // The grain origin lives outside the fixture, and the grain_position test leaves 17 and
        // 300 in it; without this reset a later test in the same process would start from those
        // values.
        Grains().paper.rowOrg = Grains().paper.colOrg = 0;
        aborted = false;
        DetachNozzleScripts();
        DetachPaperScripts();
        ScriptText::TearDown();
    }
    // Gives the folder of one library under the data root handed to the manager: "Papers" and
    // "Main" give data/Orvella/Content/Default/Papers/Main/ inside the scratch folder.
    std::wstring UserFolder(const std::string& type, const std::string& library) {
        return Wide(scratch.folder("data/Orvella/Content/Default/" + type + "/" + library) + "/");
    }
    // Saves one paper per key without selecting it, so a played line has to find it by name. The
    // grain is 4 by 4, hence the 16 bytes. A failed ASSERT returns from this helper alone, and the
    // calling test goes on.
    void WritePapers(const std::string& library, std::initializer_list<std::wstring> keys) {
        for (const std::wstring& key : keys) {
            Paper paper(key);
            const std::vector<unsigned char> grain(16, 100);
            ASSERT_TRUE(paper.AssignGrain(grain.data(), 4, 4));
            paper.Save(UserFolder("Papers", library), L"Default.paper");
        }
    }
    // Gives each nozzle bytes made from its own key, such as "nozzle picture of n1", so a test can
    // tell from the bytes which nozzle reached the hose. The key is narrowed character by
    // character, so keys must be ASCII.
    void WriteNozzles(const std::string& library, std::initializer_list<std::wstring> keys) {
        for (const std::wstring& key : keys) {
            NozzleLibrary::Item nozzle(key);
            const std::string bytes = "nozzle picture of " + std::string(key.begin(), key.end());
            nozzle.SetData(reinterpret_cast<const unsigned char*>(bytes.data()), (unsigned long)bytes.size());
            nozzle.Save(UserFolder("Nozzles", library), L"Default.nozzle");
        }
    }
    // Plays one line; the handler's answer.
    bool Play(const std::string& line) {
        const auto bytes = fromText(line);
        EXPECT_FALSE(bytes.empty()) << line;
        session_channel* r = session_init(1, bytes.data(), bytes.size());
        token_header h;
        // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function
        // returning void.
        EXPECT_EQ(session_get_header(r, &h), 0);
        // The handlers take the address of a char pointer, here aimed at the fixture's own state.
        // Version, scale and mapping set by a test therefore apply to each line it plays
        // afterwards.
        char* playback = reinterpret_cast<char*>(&state);
        bool ok = false;
        // These two tokens carry a parameter number in the header's flags, and that number picks
        // the handler from pn_table; other tokens index to_table directly.
        if (h.token == 5 || h.token == 6) {
            const short p = decode_parameter_number(h.flags);
            ok = script_vocabulary().pn_table[p].handler(kRequestReplay, r, &h, &playback, false);
        } else {
            ok = script_vocabulary().to_table[h.token].handler(kRequestReplay, r, &h, &playback, false);
        }
        session_dispose(r);
        return ok;
    }
    // Plays the line while recording; what was recorded, as text.
    std::string PlayRecorded(const std::string& line, bool* ok = nullptr) {
        // The channel exists only for this call, so the text holds what this one line caused to be
        // recorded. An empty result means that nothing was recorded.
        orvella_test::RecordingChannel recording;
        const bool played = Play(line);
        // Callers that leave ok out compare the text alone and do not learn whether the handler
        // succeeded.
        if (ok) *ok = played;
        return toText(recording.bytes());
    }
    // Takes a 16.16 scale, so 0x20000 means 2.0, and uses it for both directions. The origins are
    // left as they are.
    void Scaled(int scale) {
        state.mapped = true;
        state.scale_h = state.scale_v = scale;
    }
    // Gives "library/item", for example "Main/p2", or an empty string when there is no current
    // library or no selected paper, so a test can compare without checking pointers.
    static std::wstring SelectedPaperKey() {
        PaperLibrary* library = PaperLibrary::Current();
        LibraryItem* paper = library ? library->GetSelected(true) : nullptr;
        return paper ? library->GetKey() + L"/" + paper->GetKey() : L"";
    }

    // Members are destroyed in reverse order, so each slot below must stay after the object whose
    // address it holds: managerSlot after manager, hoseSlot after hose, lostSlot after lost.
    orvella_test::ScratchFolder scratch{"orvella-content-replay-"};
    ContentsManager manager;
    orvella_test::ScopedLoan<ContentPart<ContentsManager>> managerSlot{
        ContentOfProgram().folders, &manager};
    TestHose hose;
    ScopedSlot<Registered<INozzleHose>> hoseSlot{&hose};
    LostItemAnswer lost;
    ScopedSlot<Zantiq::Orvella::Script::ScriptCommandHostSlot> lostSlot{&lost};
    playback_state state;
};

// One folder carries the "Orvella " prefix and the other does not, while the played lines name
// them the opposite way round. Both must open, and both are recorded without the prefix.
TEST_F(ContentReplay, LibrariesAreFoundUnderTheirLegacyNamesBothWays) {
    WritePapers("Orvella Charcoal Papers", {L"c1"});
    WritePapers("Drawing Papers", {L"d1"});
    struct Case {
        const char* line;
        const wchar_t* selected;
        const char* recorded;
    };
    const Case cases[] = {
        // The recorded form opens the library of the current key...
        {"texture \"Charcoal Papers\" \"c1\"\n", L"Orvella Charcoal Papers/c1", "texture \"Charcoal Papers\" \"c1\"\n"},
        // ...and a current key whose library is missing tries the old name.
        {"texture \"Orvella Drawing Papers\" \"d1\"\n", L"Drawing Papers/d1", "texture \"Drawing Papers\" \"d1\"\n"},
    };
    for (const Case& c : cases) {
        bool ok = false;
        const std::string recorded = PlayRecorded(c.line, &ok);
        EXPECT_TRUE(ok) << c.line;
        EXPECT_FALSE(aborted) << c.line;
        EXPECT_EQ(SelectedPaperKey(), c.selected) << c.line;
        // Looks for the line within the recorded text, so other lines recorded beside it would not
        // fail the test.
        EXPECT_NE(recorded.find(c.recorded), std::string::npos) << c.line << " recorded\n" << recorded;
    }
    PaperLibrary* found = nullptr;
    Paper* paper = nullptr;
    // Both pointers start as null, so the checks show that a failed search leaves them null, not
    // that it would clear older values.
    EXPECT_FALSE(FindPaperResource(L"Orvella Pastel Papers", L"c1", found, paper));
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(paper, nullptr);
    // A name no folder holds makes no empty library.
    EXPECT_EQ(PaperLibrary::Collection().GetLibraryByKey(L"Orvella Pastel Papers"), nullptr);
    EXPECT_EQ(PaperLibrary::Collection().GetLibraryByKey(L"Pastel Papers"), nullptr);
}

TEST_F(ContentReplay, ALegacyDisplayNameFindsTheBuiltInItemByItsTag) {
    TKvoStringUTF8 paperTag(std::wstring(L"Hot Press")), nozzleTag(std::wstring(L"Ivy"));
    // Converts the names in place; the results become the keys of the files written below. These
    // are ASSERTs because unconverted names would be saved as display names, and the plays would
    // then match them directly and prove nothing.
    ASSERT_TRUE(CStringSubstitution::ConvertLegacyName(paperTag, kPaperNameTable));
    ASSERT_TRUE(CStringSubstitution::ConvertLegacyName(nozzleTag, kNozzleNameTable));
    WritePapers("Main", {std::wstring(paperTag.GetWide())});
    WriteNozzles("Orvella Nozzles", {std::wstring(nozzleTag.GetWide())});
    ASSERT_TRUE(Play("texture \"Main\" \"Hot Press\"\n"));
    EXPECT_EQ(SelectedPaperKey(), L"Main/" + std::wstring(paperTag.GetWide()));
    // The nozzle library's recorded name opens it.
    ASSERT_TRUE(Play("nozzle_change \"Nozzles\" \"Ivy\"\n"));
    ASSERT_NE(hose.current(), nullptr);
    EXPECT_EQ(hose.current()->name, std::wstring(nozzleTag.GetWide()));
    // Comparing the bytes shows that the picture itself was loaded from the file, not just a
    // matching name.
    EXPECT_EQ(std::string(hose.current()->bytes.begin(), hose.current()->bytes.end()),
              "nozzle picture of " + std::string(nozzleTag));
}

TEST_F(ContentReplay, ScriptsBeforeKeyedItemsAndMissingItemsStopOrGoOnAsTheUserSays) {
    WritePapers("Main", {L"p1", L"p2"});
    WriteNozzles("Orvella Nozzles", {L"n1"});
    state.script_version = 6;
    for (const char* line : {"texture \"Main\" \"p1\"\n", "nozzle_change \"Nozzles\" \"n1\"\n"}) {
        // Cleared on each pass, or the abort caused by the first line would also satisfy the check
        // for the second.
        aborted = false;
        EXPECT_FALSE(Play(line)) << line;
        EXPECT_TRUE(aborted) << line;
    }
    EXPECT_EQ(hose.current(), nullptr) << "nothing was selected";
    state.script_version = 7;
    aborted = false;
    // Selects p2, so that the recording at the end can be traced to this selection and not to the
    // first paper written.
    ASSERT_TRUE(Play("texture \"Main\" \"p2\"\n"));
    // A missing paper asks; stopping aborts, going on records what is selected.
    lost.answer = 2;
    EXPECT_FALSE(Play("texture \"Main\" \"gone\"\n"));
    EXPECT_TRUE(aborted);
    // The count covers the whole test so far, so it also shows that the two refused version 6
    // lines brought up no dialog.
    EXPECT_EQ(lost.asked.size(), 1u);
    aborted = false;
    lost.answer = 1;
    bool ok = false;
    // Here the library is missing too, not just the item. The recorded line names the paper still
    // selected, not the one that was asked for.
    const std::string recorded = PlayRecorded("texture \"Elsewhere\" \"gone\"\n", &ok);
    EXPECT_TRUE(ok);
    EXPECT_FALSE(aborted);
    EXPECT_EQ(recorded, "texture \"Main\" \"p2\"\n");
}

TEST_F(ContentReplay, PlayedSettingsAreAppliedScaledAndRecordedOnce) {
    // Without a paper: the check box is still recorded, a slider is not.
    EXPECT_EQ(PlayRecorded("grain_inverted checked\n"), "grain_inverted checked\n");
    EXPECT_EQ(PlayRecorded("scale_slider 1.5\n"), "");
    WritePapers("Main", {L"p1"});
    ASSERT_TRUE(Play("texture \"Main\" \"p1\"\n"));
    // Kept for the rest of the test to read the settings directly; no later line selects another
    // paper.
    auto* paper = dynamic_cast<Paper*>(PaperLibrary::Current()->GetSelected(true));
    ASSERT_NE(paper, nullptr);
    EXPECT_EQ(PlayRecorded("grain_inverted checked\n"), "grain_inverted checked\n");
    EXPECT_TRUE(paper->mInvert.value());
    // The same value again is recorded again.
    EXPECT_EQ(PlayRecorded("grain_inverted checked\n"), "grain_inverted checked\n");
    EXPECT_EQ(PlayRecorded("directional_grain checked\n"), "directional_grain checked\n");
    EXPECT_TRUE(paper->mDirection.value());
    // The least scale plays as its written line gives it.
    EXPECT_EQ(PlayRecorded("nozzle_scale_slider    0.00999\n"), "nozzle_scale_slider    0.00999\n");
    // 0.00999 * 65536 is about 654.7, which rounds to 655. That fraction is exact in a float, so
    // plain equality works, and it prints as 0.00999 again.
    EXPECT_EQ(hose.scale(), 655.0f / 65536.0f);
    // A playback scaled by 2: the paper scale doubles, brightness does not.
    Scaled(0x20000);
    // 1.5 * 2 = 3: the value recorded is the one applied, not the one in the played line.
    EXPECT_EQ(PlayRecorded("scale_slider 1.5\n"), "scale_slider    3.00000\n");
    EXPECT_FLOAT_EQ(paper->mScale.value(), 3.0f);
    EXPECT_EQ(PlayRecorded("paper_brightness_slider 0.25\n"), "paper_brightness_slider    0.25000\n");
    EXPECT_FLOAT_EQ(paper->mBrightness.value(), 0.25f);
    // The nozzle scale follows the scaled playback too.
    EXPECT_EQ(PlayRecorded("nozzle_scale_slider 1.5\n"), "nozzle_scale_slider    3.00000\n");
    EXPECT_FLOAT_EQ(hose.scale(), 3.0f);
    WriteNozzles("Orvella Nozzles", {L"n1"});
    // The slider line left the hose at 3.0. Ending at 2.0 shows that the change replaces the scale
    // with the playback's; multiplying would give 6.0.
    ASSERT_TRUE(Play("nozzle_change \"Orvella Nozzles\" \"n1\"\n"));
    EXPECT_FLOAT_EQ(hose.scale(), 2.0f) << "a scaled nozzle change sets the playback's scale";
}

TEST_F(ContentReplay, RecordingStartsWithTheSelectedPaperItsSettingsAndTheNozzle) {
    WritePapers("Orvella Charcoal Papers", {L"c1"});
    WriteNozzles("Orvella Nozzles", {L"n1"});
    // Both items are selected before the recording channel exists, so the text below can only come
    // from the two Record calls.
    ASSERT_TRUE(Play("texture \"Orvella Charcoal Papers\" \"c1\"\n"));
    ASSERT_TRUE(Play("nozzle_change \"Orvella Nozzles\" \"n1\"\n"));
    std::vector<unsigned char> bytes;
    {
        orvella_test::RecordingChannel recording;
        RecordPaperState(nullptr);
        RecordNozzleState(engine(), nullptr);
        bytes = recording.bytes();
    }
    // The whole text is compared, so the order of the lines counts as well. The settings are those
    // of a paper saved with nothing but its grain assigned.
    EXPECT_EQ(toText(bytes), "texture \"Charcoal Papers\" \"c1\"\n"
                             "grain_inverted unchecked\n"
                             "directional_grain unchecked\n"
                             "scale_slider    1.00000\n"
                             "rotation_slider 0 degrees\n"
                             "paper_brightness_slider    0.50000\n"
                             "paper_contrast_slider    1.00000\n"
                             "nozzle_change \"Nozzles\" \"n1\"\n");
}

TEST_F(ContentReplay, GrainPositionSetsTheOriginAndIsRecordedAgain) {
    // Row and column differ, so swapping them would show up in the origin checks.
    EXPECT_EQ(PlayRecorded("grain_position oper 2 row 17 column 300\n"), "grain_position oper 2 row 17 column 300\n");
    EXPECT_EQ(Grains().paper.rowOrg, 17);
    EXPECT_EQ(Grains().paper.colOrg, 300);
}

TEST_F(ContentReplay, NozzleBodiesAndCheckOutsActOnLibraryNozzles) {
    // A body of a nozzle no library holds is passed over.
    aborted = false;
    EXPECT_TRUE(Play("nozzle_body \"Nowhere\" \"n\" size 4\n  hex_data  01020304\n"));
    EXPECT_FALSE(aborted);
    EXPECT_EQ(hose.current(), nullptr);
    // Nothing selected: nothing checked out.
    EXPECT_TRUE(Play("check_out_nozzle\n"));
    EXPECT_TRUE(hose.checkedOut.empty());
    WriteNozzles("Orvella Nozzles", {L"n1", L"n2"});
    // The body of a nozzle that a library does hold selects that nozzle, with no nozzle_change
    // line before it.
    EXPECT_TRUE(Play("nozzle_body \"Orvella Nozzles\" \"n2\" size 2\n  hex_data  0102\n"));
    ASSERT_NE(hose.current(), nullptr);
    EXPECT_EQ(hose.current()->name, L"n2");
    // Choosing a nozzle in its library records the choice under the
    // library's recorded name.
    {
        orvella_test::RecordingChannel recording;
        // Selects through the library, without Play, so the recorded line comes from the selection
        // itself.
        ASSERT_NE(NozzleLibrary::Current()->SelectByKey(L"n1"), nullptr);
        EXPECT_EQ(toText(recording.bytes()), "nozzle_change \"Nozzles\" \"n1\"\n");
    }
    EXPECT_EQ(hose.current()->name, L"n1");
    ASSERT_NE(NozzleLibrary::Current()->SelectByKey(L"n2"), nullptr);
    // 98304 is 1.5 in 16.16; the check-out must hand it over unchanged.
    hose.setCheckOutScale(98304);
    EXPECT_TRUE(Play("check_out_nozzle\n"));
    // Exactly one entry: the earlier check_out_nozzle, played with nothing selected, succeeded but
    // added none.
    EXPECT_EQ(hose.checkedOut, std::vector<std::wstring>{L"n2@98304"});
}

} // namespace
} // namespace script_test
