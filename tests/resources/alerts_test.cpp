// Tests of the alerts: parameter substitution, the text, key, style and
// buttons handed to the presenter for each kind, the plug-in alerts, and the
// alert log in the user's data folder with alerts off.
#include "resources/alerts.h"

#include "indexed_strings_fixture.h"

#include "platform/strings/string_conversions.h"
#include "resources/common_routines.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <vector>

namespace {

using namespace orvella_test;
using Zantiq::Orvella::Resources::IAlertPresenter;
using Zantiq::Orvella::Resources::AlertPresenterSlot;

// A parameter set to this text leaves its marker standing, while an empty one removes it: "x ^0
// ^1" with "a" and this placeholder becomes "x a ^1".
const std::string kPlaceholder = CParamText::kPlaceholder;

// Records every box it is asked to show and answers a set button.
class RecordingPresenter : public IAlertPresenter {
public:
    // An entry has either its text filled or its key and buttons; the rest stays empty, so a test
    // can tell which of the two forms was shown.
    struct Shown {
        std::wstring text;
        std::string key;
        int style = 0;
        std::vector<std::string> buttons;
    };

    signed char showMessage(const std::wstring& text, int style) override {
        shown.push_back({text, {}, style, {}});
        return answer;
    }
    signed char showKeyedMessage(const std::string& key, int style, const std::string& b1,
                                 const std::string& b2, const std::string& b3) override {
        shown.push_back({{}, key, style, {b1, b2, b3}});
        return answer;
    }

    std::vector<Shown> shown;
    // Signed, as the interface returns it, so a test can also answer with a negative value.
    signed char answer = 1;
};

// The parameters belong to no single alert: they stay set for later ones until the next call,
// which is why the fixture resets them around each test.
void setParams(const std::string& a, const std::string& b, const std::string& c,
               const std::string& d) {
    _ParamText(utf8(a), utf8(b), utf8(c), utf8(d));
}

// Gives each test a recording presenter, alerts switched on and a log below its own scratch
// folder. The presenter slot, the alerts switch, the parameters and the log path outlive a test
// object, so both SetUp and TearDown put them back.
class Alerts : public IndexedStrings {
protected:
    void SetUp() override {
        IndexedStrings::SetUp();
        setParams("", "", "", "");
        SetNoAlerts(false);
        // The path is computed once and then kept; without the reset a test could go on using the
        // folder of an earlier one.
        ResetAlertLogPathName();
        AlertPresenterSlot::set(&presenter);
    }
    void TearDown() override {
        // The slot points at a member of this fixture object, so it has to be emptied before the
        // object is destroyed.
        AlertPresenterSlot::set(nullptr);
        SetNoAlerts(false);
        setParams("", "", "", "");
        ResetAlertLogPathName();
        IndexedStrings::TearDown();
    }

    std::string logPath() const { return mData.path() + "/Orvella/alert_log.txt"; }
    std::string log() const { return ScratchFolder::read(logPath()); }

    RecordingPresenter presenter;
    ScratchFolder mData;
    // Must stay below mData: members are built in declaration order, and this one reads the
    // folder's path. The variable is thus in place before SetUp runs.
    ScopedEnv mDataHome{"XDG_DATA_HOME", mData.path().c_str()};
};

// ---- parameters ----

TEST(ParamText, Substitution) {
    // p0 to p3 fill ^0 to ^3, the lower markers first, so "^0" can become "^1" and then "b". Only
    // a caret directly followed by 0 to 3 is a marker: in "^^0^4" the middle ^0 alone changes,
    // giving "^y^4".
    struct Case {
        std::string p0, p1, p2, p3;
        const char* text;
        const char* result;
    } const cases[] = {
        // No parameters set: every marker goes.
        {"", "", "", "", "a^0b^1c^2d^3e", "abcde"},
        {"a", kPlaceholder, kPlaceholder, kPlaceholder, "x ^0 ^1", "x a ^1"},
        // A higher marker brought in by an earlier parameter is replaced in turn.
        {"^1", "b", "", "", "^0", "b"},
        {"^3", kPlaceholder, kPlaceholder, "z", "^0", "z"},
        // A parameter holding its own marker does not repeat.
        {"^0", kPlaceholder, kPlaceholder, kPlaceholder, "^0", "^0"},
        {"x", "", "", "", "^0^0 ^0", "xx x"},
        {"y", kPlaceholder, kPlaceholder, kPlaceholder, "^^0^4", "^y^4"},
        {"", "", "", "", "no markers", "no markers"},
        {"“q”", kPlaceholder, kPlaceholder, kPlaceholder, "say ^0", "say “q”"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A new object for each case, so no parameter carries over. Parse changes the text in
        // place, hence the copy of c.text.
        CParamText params;
        params.mParams[0] = utf8(c.p0);
        params.mParams[1] = utf8(c.p1);
        params.mParams[2] = utf8(c.p2);
        params.mParams[3] = utf8(c.p3);
        TKvoStringUTF8 text = utf8(c.text);
        params.Parse(text);
        EXPECT_EQ(std::string(text.GetUTF8()), c.result);
    }
}

// ---- shown alerts ----

TEST_F(Alerts, StopAlertByIndexUsesListOne) {
    setParams("Sketch", "12", kPlaceholder, kPlaceholder);
    presenter.answer = 1;
    // With the index alone the alert takes the text form in style 1; the same entry raised with
    // kind 3 is a keyed box with three buttons.
    EXPECT_EQ(stop_alert(209), 1);
    ASSERT_EQ(presenter.shown.size(), 1u);
    EXPECT_EQ(presenter.shown[0].style, 1);
    EXPECT_EQ(
        presenter.shown[0].text,
        L"The document \u201CSketch\u201D could not be saved: the disk is full (12 KB free).");
}

TEST_F(Alerts, ParametersStayInForce) {
    setParams("pic.png", kPlaceholder, kPlaceholder, kPlaceholder);
    stop_alert(1, 1, TKvoStringUTF8(), 0);
    stop_alert(1, 1, TKvoStringUTF8(), 0);
    // The second box is the one that matters: if showing an alert used up the parameters, its ^0
    // would no longer read pic.png.
    ASSERT_EQ(presenter.shown.size(), 2u);
    EXPECT_EQ(presenter.shown[1].text, L"Orvella could not open the file \u201Cpic.png\u201D.");
}

TEST_F(Alerts, KindsChooseStyleAndButtons) {
    // Kinds 0, 1 and 2 give styles 1, 2 and 5 in the text form for both routines. Kind 3 is a
    // keyed box of stop alerts, kinds 4 and 5 are keyed boxes of caution alerts. The key joins
    // list and index, so 1 and 209 give "1_209"; a box with two buttons passes an empty third
    // caption.
    struct Case {
        bool caution;
        short list, index, kind;
        int style;
        const char* key; // empty: the text form
        std::vector<std::string> buttons;
    } const cases[] = {
        {false, 1, 11, 0, 1, "", {}},
        {false, 1, 11, 1, 2, "", {}},
        {false, 1, 11, 2, 5, "", {}},
        {false, 1, 209, 3, 9, "1_209", {"DontSave", "Save", "Cancel"}},
        {true, 222, 319, 0, 1, "", {}},
        {true, 222, 319, 1, 2, "", {}},
        {true, 222, 319, 2, 5, "", {}},
        {true, 222, 3, 4, 5, "222_3", {"Build", "Cancel", ""}},
        {true, 222, 4, 5, 5, "222_4", {"LoadNozzle", "Cancel", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.list << "_" << c.index << " kind " << c.kind);
        presenter.shown.clear();
        // Not 1, because 1 is also the answer of an alert that was only logged; 2 can only have
        // come from the presenter.
        presenter.answer = 2;
        const short answer = c.caution ? caution_alert(c.list, c.index, TKvoStringUTF8(), c.kind)
                                       : stop_alert(c.list, c.index, TKvoStringUTF8(), c.kind);
        EXPECT_EQ(answer, 2);
        ASSERT_EQ(presenter.shown.size(), 1u);
        EXPECT_EQ(presenter.shown[0].style, c.style);
        EXPECT_EQ(presenter.shown[0].key, c.key);
        EXPECT_EQ(presenter.shown[0].buttons, c.buttons);
        if (*c.key == 0) {
            EXPECT_FALSE(presenter.shown[0].text.empty());
        }
    }
}

TEST_F(Alerts, CautionBuildAnswersTheChosenButton) {
    presenter.answer = 1;
    EXPECT_EQ(caution_alert(222, 3, TKvoStringUTF8(), 4), 1);
    // The answer is a byte, sign-extended.
    presenter.answer = -1;
    // Widened as an unsigned byte, the answer would come back as 255.
    EXPECT_EQ(caution_alert(222, 3, TKvoStringUTF8(), 4), -1);
}

TEST_F(Alerts, GivenTextAndMissingKeys) {
    // A given text goes through the same substitution as one from the table; its ^2 survives
    // because the third parameter is the placeholder.
    setParams("A", "B", kPlaceholder, kPlaceholder);
    stop_alert(1, 5, utf8("Own text ^0^1^2"), 0);
    // With a text, the keyed form gets the bare list number.
    stop_alert(15, 5, utf8("Own"), 3);
    ASSERT_EQ(presenter.shown.size(), 2u);
    EXPECT_EQ(presenter.shown[0].text, L"Own text AB^2");
    EXPECT_EQ(presenter.shown[1].key, "15");
}

// An alert whose text the table lacks shows the missing-text message, in
// each form, never its key; the alert log names the key.
TEST_F(Alerts, AMissingTextShowsAMessageNeverItsKey) {
    // Read from the table, so the message can be reworded there without touching this test. A
    // question mark in it ends the test before any case runs.
    const std::wstring missing =
        Zantiq::Orvella::Platform::String::Table::instance()->getString(L"Str#", L"alertTextMissing");
    ASSERT_EQ(missing.find(L'?'), std::wstring::npos) << "the message itself is in the table";
    // The call is wrapped in a function because the routines take different arguments.
    // error_scripting has the fixed list 32, so index 9997 is logged as "32_9997".
    struct Case {
        const char* what;
        std::function<void()> raise;
        const char* key;    // as logged
        const char* shown;  // the key handed to a keyed box; empty for the text form
    } const cases[] = {
        {"stop alert", [] { stop_alert(1, 9999, TKvoStringUTF8(), 0); }, "1_9999", ""},
        {"note alert", [] { note_alert(15321, 2, TKvoStringUTF8(), 0); }, "15321_2", ""},
        {"caution alert", [] { caution_alert(15321, 3, TKvoStringUTF8(), 2); }, "15321_3", ""},
        {"keyed alert", [] { stop_alert(1, 9998, TKvoStringUTF8(), 3); }, "1_9998", "alertTextMissing"},
        {"script error", [] { error_scripting(9997); }, "32_9997", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        presenter.shown.clear();
        // The log is appended to, so the line of the case before must go for the exact comparison
        // below. Removing a file that does not exist is not an error.
        std::filesystem::remove(logPath());
        c.raise();
        ASSERT_EQ(presenter.shown.size(), 1u);
        if (*c.shown == 0) {
            EXPECT_EQ(presenter.shown[0].text, missing);
        } else {
            // A keyed box receives a key and no text, so the replacement is the key of the
            // missing-text message.
            EXPECT_EQ(presenter.shown[0].key, c.shown);
        }
        EXPECT_EQ(log(), std::string("Alert: the text of alert ") + c.key + " is missing\n");
    }
}

TEST_F(Alerts, UnusedKindsAndFlagsShowNothing) {
    // The kinds a routine accepts differ: 4 is valid for a caution alert but not for a stop alert,
    // and 3 the other way round. A refused kind returns 0, which no button test here uses as an
    // answer.
    EXPECT_EQ(note_alert(1, 11, TKvoStringUTF8(), 1), 0);
    EXPECT_EQ(stop_alert(1, 11, TKvoStringUTF8(), 4), 0);
    EXPECT_EQ(caution_alert(222, 3, TKvoStringUTF8(), 3), 0);
    EXPECT_TRUE(presenter.shown.empty());
}

TEST_F(Alerts, ErrorMessages) {
    setParams("X", kPlaceholder, kPlaceholder, kPlaceholder);
    // error() fills in the parameters when it shows its text, and the two UTF-8 bytes C3 A9 arrive
    // as one wide character.
    error("Bad ^0 in caf\xC3\xA9");
    error_scripting(2);
    ASSERT_EQ(presenter.shown.size(), 2u);
    EXPECT_EQ(presenter.shown[0].text, L"Bad X in caf\u00E9");
    EXPECT_EQ(presenter.shown[0].style, 1);
    EXPECT_EQ(presenter.shown[1].text, L"The script refers to a command that does not exist.");
    EXPECT_EQ(presenter.shown[1].style, 1);

    // error_scripting is shown even with alerts off.
    SetNoAlerts(true);
    error_scripting(3);
    ASSERT_EQ(presenter.shown.size(), 3u);
    EXPECT_EQ(presenter.shown[2].text, L"The script file is damaged.");
}

// ---- plug-in alerts ----

TEST_F(Alerts, PluginAlerts) {
    // The message is joined directly to the colon, so it brings its own leading space; with a null
    // message the line ends at the colon. The error code is shown as four characters, high byte
    // first: 4F 4F 50 53 reads OOPS.
    char message[] = " the filter failed.";
    presenter.answer = 2;
    EXPECT_EQ(note_alert_plugin(8, 0x4F4F5053 /* OOPS */, message), 2);
    char name[] = "ReadImage";
    EXPECT_EQ(unimplemented_msg(8, 0x4F4F5053, name), kUnimplementedCode);
    EXPECT_EQ(xqzUnimplemented(), kUnimplementedCode);
    EXPECT_EQ(xqzUnimplementedSilent(), kUnimplementedCode);
    EXPECT_EQ(note_alert_plugin(8, 0x4F4F5053, nullptr), 2);
    // Five calls but four boxes: xqzUnimplementedSilent returns the code without showing anything.
    ASSERT_EQ(presenter.shown.size(), 4u);
    EXPECT_EQ(presenter.shown[0].text, L"Error OOPS: the filter failed.");
    EXPECT_EQ(presenter.shown[1].text,
              L"Error OOPS: The callback ReadImage is not available in this host.");
    EXPECT_EQ(presenter.shown[2].text,
              L"Error !IMP: The callback CALLBACK is not available in this host.");
    EXPECT_EQ(presenter.shown[3].text, L"Error OOPS:");
    for (const auto& shown : presenter.shown)
        EXPECT_EQ(shown.style, 1);
    // The bytes 21 49 4D 50 read "!IMP", the code in the third box.
    EXPECT_EQ(kUnimplementedCode, 0x21494D50);
}

TEST_F(Alerts, UnimplementedPatternIsNeverAFormatString) {
    ScratchFolder table;
    // This table's entry 27_3 serves as the pattern. Each %s takes the callback's name and %%
    // becomes %, while %d and %n stay as written; a printf call would look for arguments that were
    // not passed, and %n would write through one.
    const std::string path =
        table.write("t.xml", "<?xml version=\"1.0\"?><strings><category key=\"Str#\">"
                             "<string key=\"27_3\" value=\" [%s|%d|%n|%%|%s]\"/>"
                             "</category></strings>");
    ASSERT_TRUE(
        Zantiq::Orvella::Platform::String::Table::instance()->load(utf8(path), false, false));
    char name[] = "Cb";
    unimplemented_msg(8, 0x41424344, name);
    std::string longName(400, 'n');
    unimplemented_msg(8, 0x41424344, longName.data());
    unimplemented_msg(8, 0x41424344, nullptr);
    ASSERT_EQ(presenter.shown.size(), 3u);
    EXPECT_EQ(presenter.shown[0].text, L"Error ABCD: [Cb|%d|%n|%|Cb]");
    // The line is cut to 255 bytes.
    EXPECT_EQ(presenter.shown[1].text, L"Error ABCD: [" + std::wstring(253, L'n'));
    // A null name fills both %s with nothing.
    EXPECT_EQ(presenter.shown[2].text, L"Error ABCD: [|%d|%n|%|]");
}

// ---- alerts off: the log ----

TEST_F(Alerts, LogPathIsInTheUsersDataFolder) {
    EXPECT_EQ(std::string(GetAlertLogPathName().GetUTF8()), logPath());
    // Computed once.
    ScopedEnv other{"XDG_DATA_HOME", "/elsewhere"};
    // The variable names another folder by now, but the kept path is returned until the reset
    // below.
    EXPECT_EQ(std::string(GetAlertLogPathName().GetUTF8()), logPath());
    ResetAlertLogPathName();
    EXPECT_EQ(std::string(GetAlertLogPathName().GetUTF8()), "/elsewhere/Orvella/alert_log.txt");
}

TEST_F(Alerts, RelativeDataHomeFallsBackToHome) {
    ScratchFolder home;
    ScopedEnv homeEnv{"HOME", home.path().c_str()};
    // The XDG rules require an absolute path, so a relative one counts as unset and .local/share
    // below HOME is used. No reset is needed, as SetUp cleared the path and nothing has asked for
    // it since.
    ScopedEnv relative{"XDG_DATA_HOME", "relative/data"};
    EXPECT_EQ(std::string(GetAlertLogPathName().GetUTF8()),
              home.path() + "/.local/share/Orvella/alert_log.txt");
}

TEST_F(Alerts, AlertsOffAppendToTheLog) {
    SetNoAlerts(true);
    setParams("Layer 1", kPlaceholder, kPlaceholder, kPlaceholder);
    EXPECT_EQ(caution_alert(222, 319, TKvoStringUTF8(), 2), 1);
    EXPECT_EQ(stop_alert(11), 1);
    // The keyed form is logged by its text, not its key; ^1 stays in the line because that
    // parameter is the placeholder.
    EXPECT_EQ(stop_alert(1, 209, TKvoStringUTF8(), 3), 1);
    EXPECT_EQ(note_alert(1, 73, TKvoStringUTF8(), 0), 1);
    EXPECT_EQ(note_alert_plugin(8, 0x4F4F5053, nullptr), 1);
    EXPECT_EQ(xqzUnimplemented(), kUnimplementedCode);
    // Leaves no line in the log either.
    EXPECT_EQ(xqzUnimplementedSilent(), kUnimplementedCode);
    // The line break is written as it stands, so this one alert takes two lines of the log.
    stop_alert(1, 5, utf8("two\nlines"), 0);
    error("raw \xC3\xA9 ^0 bytes");
    // The presenter's default answer is 1 as well, so only this check shows that the answers above
    // did not come from it.
    EXPECT_TRUE(presenter.shown.empty());
    // Texts in the system encoding (curly quotes are 0xD2 and 0xD3); error()
    // writes its bytes unconverted and unsubstituted.
    EXPECT_EQ(
        log(),
        "Alert: A stroke preset named \xD2Layer 1\xD3 already exists. Replace it?\n"
        "Alert: There is not enough memory to complete this operation.\n"
        "Alert: The document \xD2Layer 1\xD3 could not be saved: the disk is full (^1 KB free).\n"
        "Alert: A new picture could not be created.\n"
        "Alert: Error OOPS:\n"
        "Alert: Error !IMP: The callback CALLBACK is not available in this host.\n"
        "Alert: two\nlines\n"
        "Alert: raw \xC3\xA9 ^0 bytes\n");
}

TEST_F(Alerts, LogKeepsEarlierLines) {
    std::filesystem::create_directories(mData.path() + "/Orvella");
    mData.write("Orvella/alert_log.txt", "Alert: earlier\n");
    // Returns 0 once the line is written, and EOF when the log cannot be opened.
    EXPECT_EQ(log_alert_message("later"), 0);
    // The wide form is converted to the system encoding, where this letter is the single byte 8E.
    LogAlertMessage(L"wide \u00E9");
    EXPECT_EQ(log(), "Alert: earlier\nAlert: later\nAlert: wide \x8E\n");
}

TEST_F(Alerts, WithoutPresenterAlertsAreLogged) {
    // Alerts are still switched on here; an empty slot alone sends them to the log with answer 1,
    // keyed boxes included.
    AlertPresenterSlot::set(nullptr);
    EXPECT_EQ(stop_alert(11), 1);
    EXPECT_EQ(caution_alert(222, 3, TKvoStringUTF8(), 4), 1);
    EXPECT_EQ(log(), "Alert: There is not enough memory to complete this operation.\n"
                     "Alert: The nozzle file \xD2^0\xD3 must be built before it can be used.\n");
}

TEST_F(Alerts, UnopenableLogIsReportedOnStandardError) {
    // The data folder's "Orvella" is a plain file: nothing can be made below it.
    mData.write("Orvella", "not a folder");
    SetNoAlerts(true);
    testing::internal::CaptureStderr();
    // The caller still gets 1 and learns nothing of the failed log; only log_alert_message reports
    // it, through its result.
    EXPECT_EQ(stop_alert(11), 1);
    EXPECT_EQ(log_alert_message("direct"), EOF);
    // Fetching the output also ends the capture, so it is read once, after both calls, and must
    // hold the log's path and both messages.
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(logPath()), std::string::npos) << err;
    EXPECT_NE(err.find("There is not enough memory to complete this operation."), std::string::npos)
        << err;
    EXPECT_NE(err.find("direct"), std::string::npos) << err;
}

} // namespace
