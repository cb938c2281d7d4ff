// A document's colour state: the open-time decision keeps, assigns or drops a
// profile by the policies and the answers to its questions (telling once of a
// picture's profile that cannot be used, whatever is asked), the flags follow one another,
// embedded data comes back byte for byte, a profile that cannot be opened is
// told to the user, and one of another colour space than RGB is refused.
#include "colormgmt/cm_document.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "colormgmt/cm_settings.h"
#include "colormgmt/cms_manager.h"
#include "databinding/binding_fixture.h"
#include "test_profiles.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace ColorMgmt = Zantiq::Orvella::ColorMgmt;

namespace {

namespace DB = Zantiq::Orvella::DataBinding;
using ColorMgmt::CMDocument;

// Runs CMDocument against two real profile files and a scripted user. The open-time questions are
// answered from answer and answerName and logged in asked, messages to the user collect in told,
// and the tests read the outcome from the document's flags, path and embedded bytes.
class CmDocument : public DB::Testing::BindingTest {
protected:
    void SetUp() override {
        BindingTest::SetUp();
        const std::string profiles = mFolder + "/profiles";
        std::filesystem::create_directories(profiles);
        mDefaultData = cm_test::wideRgbProfile();
        mOtherData = cm_test::wideRgbProfile("Else test RGB");
        // The wide profile is first in path order, and the tests count on it being the one a new
        // document takes. The other one is a listed profile that is not the default.
        mDefaultPath = put(profiles + "/a_wide.icc", mDefaultData);
        mOtherPath = put(profiles + "/b_other.icc", mOtherData);
        mManager = std::make_unique<ColorMgmt::CMSManager>(std::vector<std::string>{profiles});
        DB::DataSourceRegistry::instance()->initialize();
        mSettings = std::make_unique<ColorMgmt::SettingsDialogData>(*mManager);
        ColorMgmt::OpenQuestions questions;
        // The answers are read from the fixture when the question is asked, not when it is
        // installed, so a test can change them between two documents without installing the
        // questions again.
        questions.missing = [this](const std::wstring& file, std::wstring& chosen) {
            asked.push_back(L"missing " + file);
            chosen = answerName;
            return answer;
        };
        questions.mismatch = [this](const std::wstring& file, const std::wstring& embedded,
                                    const std::wstring& standard, std::wstring& chosen) {
            // The file, the embedded name and the default's name go into one string, so a test can
            // check the wording of the question as well as the number of questions.
            asked.push_back(L"mismatch " + file + L" " + embedded + L" / " + standard);
            chosen = answerName;
            return answer;
        };
        ColorMgmt::setOpenQuestions(questions);
        ColorMgmt::setProfileFailureTeller([this](const std::string& m) { told.push_back(m); });
    }
    void TearDown() override {
        // Both questions and the teller captured this fixture, so they are replaced before its
        // members go.
        ColorMgmt::setOpenQuestions({});
        ColorMgmt::setProfileFailureTeller([](const std::string&) {});
        mSettings.reset();
        mManager.reset();
        BindingTest::TearDown();
    }
    // Writes the file and hands its path back, so a profile can be stored and named in one step.
    // The stream is a temporary and closes before the return, so the file is complete when the
    // caller opens it.
    static std::string put(const std::string& path, const std::vector<uint8_t>& data) {
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
        return path;
    }
    // Asks twice: with no buffer for the size, then with a buffer of that size for the bytes. Both
    // calls have to agree on the size.
    static std::vector<uint8_t> content(CMDocument& document) {
        std::vector<uint8_t> data(document.getProfileContent(nullptr, 0));
        EXPECT_EQ(document.getProfileContent(data.data(), data.size()), data.size());
        return data;
    }

    std::vector<uint8_t> mDefaultData, mOtherData;
    std::string mDefaultPath, mOtherPath;
    std::unique_ptr<ColorMgmt::CMSManager> mManager;
    std::unique_ptr<ColorMgmt::SettingsDialogData> mSettings;
    std::vector<std::wstring> asked;
    std::vector<std::string> told;
    // Starts as Cancel, so a question a test did not prepare for refuses the opening instead of
    // slipping through.
    int answer = ColorMgmt::kCancelOpen;
    std::wstring answerName;
};

TEST_F(CmDocument, ANewDocumentIsInTheDefaultProfileShownOnTheDisplay) {
    CMDocument document(mSettings.get());
    EXPECT_EQ(document.profile().path(), mDefaultPath);
    EXPECT_TRUE(document.enabled());
    EXPECT_TRUE(document.embedProfile());
    // Taking the default at construction does not count as a change, whereas assigning the default
    // while a picture is opened does, as the table in the next test shows.
    EXPECT_FALSE(document.changed());
    EXPECT_TRUE(document.transform().isBuilt());
    EXPECT_EQ(content(document), mDefaultData);
    // Asking for any monitor, or the one served, never rebuilds.
    Picture::ICMTransform* shown = document.getCurrentTransform(Picture::kAnyMonitor);
    // The pointers are compared: the same transform object has to come back both times.
    EXPECT_EQ(document.getCurrentTransform(document.getMonitorIndex()), shown);
}

TEST_F(CmDocument, OpenTimeDecisionFollowsPoliciesAndAnswers) {
    const std::vector<uint8_t> cmyk = cm_test::cmykProfile();
    // Every byte is 0x5A, so the size field at the start reads 0x5A5A5A5A while the data is 200
    // bytes long. That is the reason named in the second message at the end of this test.
    const std::vector<uint8_t> garbage(200, 0x5A);
    enum class Profile { Default, Other, Embedded, DoNotManage };
    struct Case {
        const char* what;
        const std::vector<uint8_t>* data;
        bool interactive, askMissing, askMismatch;
        // Counts where a usable embedded profile differs from the default and nobody is asked: 0
        // keeps the embedded one and 1 assigns the default.
        short policy;
        // The code the scripted user gives: 0 keeps the embedded profile, 1 assigns the default, 2
        // leaves the picture unmanaged, 3 takes the named profile and 5 cancels. Rows that expect
        // no question carry 5, so an unexpected one would also make the opening fail.
        int answer;
        std::wstring answerName;
        bool opens;
        Profile becomes;
        // True where a profile was assigned in place of what the picture came with, and false
        // where its own was kept or it was left unmanaged. It is not looked at when the opening
        // was cancelled.
        bool changed;
        size_t questions;
    };
    // With no profile at all, an interactive opening with the questions off leaves the picture
    // unmanaged, but one that is not interactive assigns the default. Data that cannot be used
    // follows the missing question when that is on; with it off the result is the default, not an
    // unmanaged picture. An embedded profile with the default's name raises no mismatch question,
    // yet the embedded data is what the document takes.
    const Case cases[] = {
        {"no profile, nobody asked", nullptr, true, false, false, 0, 5, L"", true, Profile::DoNotManage, false, 0},
        {"no profile, not interactive", nullptr, false, true, true, 0, 5, L"", true, Profile::Default, true, 0},
        {"CMYK data: missing, listed pick", &cmyk, true, true, false, 0, 3, L"Else test RGB", true, Profile::Other, true, 1},
        {"unreadable data, nobody asked", &garbage, true, false, false, 0, 5, L"", true, Profile::Default, true, 0},
        {"missing: do not manage", nullptr, true, true, false, 0, 2, L"", true, Profile::DoNotManage, false, 1},
        {"missing: cancel", nullptr, true, true, false, 0, 5, L"", false, Profile::Default, false, 1},
        {"mismatch: keep embedded", &mOtherData, true, false, true, 1, 0, L"", true, Profile::Embedded, false, 1},
        {"mismatch: assign default", &mOtherData, true, false, true, 0, 1, L"", true, Profile::Default, true, 1},
        {"mismatch off, policy embedded", &mOtherData, true, false, false, 0, 5, L"", true, Profile::Embedded, false, 0},
        {"mismatch off, policy default", &mOtherData, true, false, false, 1, 5, L"", true, Profile::Default, true, 0},
        {"the default's name: no question", &mDefaultData, true, true, true, 0, 5, L"", true, Profile::Embedded, false, 0},
        {"not interactive, embedded", &mOtherData, false, true, true, 1, 5, L"", true, Profile::Embedded, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mSettings->missingProfile.setValue(c.askMissing, nullptr);
        mSettings->mismatchProfile.setValue(c.askMismatch, nullptr);
        mSettings->rgbPolicy.setValue(c.policy, nullptr);
        answer = c.answer;
        answerName = c.answerName;
        asked.clear();
        // A new document for each row, made after the settings are in place, so no decision
        // carries over from the row before.
        CMDocument document(mSettings.get());
        // Starts true, so the check after the call shows that the call itself cleared it. That
        // check stands before the skip for cancelled openings and covers them too.
        bool convert = true;
        const unsigned char* data = c.data ? c.data->data() : nullptr;
        const auto length = (unsigned long)(c.data ? c.data->size() : 0);
        EXPECT_EQ(document.loadingRGBProfile(nullptr, data, length, L"pic.tif", convert, false,
                                             c.interactive),
                  c.opens);
        EXPECT_FALSE(convert);
        EXPECT_EQ(asked.size(), c.questions);
        if (!c.opens) continue;
        EXPECT_EQ(document.changed(), c.changed);
        EXPECT_EQ(document.doNotColorManage(), c.becomes == Profile::DoNotManage);
        EXPECT_EQ(document.enabled(), c.becomes != Profile::DoNotManage);
        // An unmanaged document still has the default profile behind it, with the same path and
        // the same bytes; only the flags checked above tell it from a managed one.
        switch (c.becomes) {
        case Profile::Default:
        case Profile::DoNotManage:
            EXPECT_EQ(document.profile().path(), mDefaultPath);
            EXPECT_EQ(content(document), mDefaultData);
            break;
        case Profile::Other:
            EXPECT_EQ(document.profile().path(), mOtherPath);
            break;
        case Profile::Embedded:
            EXPECT_TRUE(document.profile().path().empty());
            EXPECT_EQ(content(document), *c.data) << "embedded data comes back byte for byte";
            break;
        }
    }
    // The picture's profiles that could not be used were told, each once.
    EXPECT_EQ(told, (std::vector<std::string>{
                        "The colour profile that \"pic.tif\" carries cannot be used (it is a CMYK profile, and "
                        "the picture is RGB); the picture is read without it.",
                        "The colour profile that \"pic.tif\" carries cannot be used (the profile's size field "
                        "does not match its data); the picture is read without it."}));
}

// What a picture carries that cannot be used is told once for each picture
// (its name and its profile): opening it again, or placing it, says nothing
// more; another picture of the same name, or another name, is told.
TEST_F(CmDocument, AnUnusableProfileOfAPictureIsToldOncePerPicture) {
    // A copy of a good profile with one word overwritten, so the tag count is the only thing wrong
    // with it.
    std::vector<uint8_t> damaged = mOtherData;
    cm_test::putWord(damaged, 128, 5000);  // a tag count the profile cannot hold
    const std::vector<uint8_t> cmyk = cm_test::cmykProfile();
    struct Case {
        const wchar_t* name;
        const std::vector<uint8_t>* data;
        bool place;
        // A running total over all rows, not the number of messages from this one.
        size_t toldAfter;
    };
    // The first row tells, and opening or placing the same picture again leaves the total at 1.
    // The same name with another profile makes it 2, and the same damaged profile under another
    // name makes it 3. The last row carries a usable profile and adds nothing.
    const Case cases[] = {
        {L"a.png", &damaged, false, 1}, {L"a.png", &damaged, false, 1}, {L"a.png", &damaged, true, 1},
        {L"a.png", &cmyk, false, 2},    {L"b.png", &damaged, false, 3}, {L"b.png", &mOtherData, false, 3},
    };
    for (const Case& c : cases) {
        // Each row has a document of its own, so the memory of what was already told must lie
        // outside the document.
        CMDocument document(mSettings.get());
        bool convert = false;
        EXPECT_TRUE(document.loadingRGBProfile(nullptr, c.data->data(), (unsigned long)c.data->size(), c.name,
                                               convert, c.place, false));
        EXPECT_EQ(told.size(), c.toldAfter);
    }
    ASSERT_EQ(told.size(), 3u);
    EXPECT_EQ(told[0], "The colour profile that \"a.png\" carries cannot be used (the profile's tag count is out "
                       "of range); the picture is read without it.");
    EXPECT_NE(told[1].find("(it is a CMYK profile, and the picture is RGB)"), std::string::npos) << told[1];
    EXPECT_NE(told[2].find("\"b.png\""), std::string::npos) << told[2];
}

// A picture's own profile that cannot be used (unreadable, cut short, damaged
// or of another colour space) is never taken as missing without a word:
// whether the questions are asked or not, opening or placing, in the window
// or played, the user is told that the picture's own profile could not be
// used, and the document takes what the settings give a picture without one.
TEST_F(CmDocument, AProfileThatCannotBeUsedIsToldWhateverIsAsked) {
    std::vector<uint8_t> damaged = mOtherData;
    cm_test::putWord(damaged, 128, 5000);  // a tag count the profile cannot hold
    const std::vector<uint8_t> garbage(200, 0x5A);
    // The first 100 bytes end inside the 128-byte header that an ICC profile starts with, while
    // the size field still states the full length.
    const std::vector<uint8_t> cut(mOtherData.begin(), mOtherData.begin() + 100);
    const std::vector<uint8_t> cmyk = cm_test::cmykProfile();
    const std::vector<uint8_t>* unusable[] = {&garbage, &cut, &damaged, &cmyk};
    enum class Becomes { Default, Kept };
    const struct {
        const char* what;
        bool interactive, askMissing, askMismatch, place;
        int answer;
        size_t questions;
        Becomes becomes;
    } cases[] = {
        {"nobody asked", true, false, false, false, 5, 0, Becomes::Default},
        {"only the mismatch asked", true, false, true, false, 5, 0, Becomes::Default},
        {"asked as missing: the default", true, true, false, false, 1, 1, Becomes::Default},
        {"asked as missing and mismatched", true, true, true, false, 1, 1, Becomes::Default},
        {"played", false, true, true, false, 5, 0, Becomes::Default},
        {"placed", true, false, false, true, 5, 0, Becomes::Kept},
    };
    int picture = 0;
    for (const auto& c : cases) {
        for (const std::vector<uint8_t>* data : unusable) {
            // A telling is remembered by name and profile beyond the life of a document, and the
            // same four profiles come back for each row. The running number gives each round a new
            // name; with a repeated one the second telling would stay out and the count of one
            // below would fail.
            const std::wstring name = L"picture" + std::to_wstring(picture++) + L".png";
            // Copying character by character into a narrow string works because these names hold
            // only ASCII letters, digits and a dot.
            SCOPED_TRACE(testing::Message() << c.what << ", " << std::string(name.begin(), name.end()));
            mSettings->missingProfile.setValue(c.askMissing, nullptr);
            mSettings->mismatchProfile.setValue(c.askMismatch, nullptr);
            // Policy 0 would keep a usable embedded profile, so a default that turns up below
            // comes from the data being unusable and not from the policy.
            mSettings->rgbPolicy.setValue(0, nullptr);
            answer = c.answer;
            asked.clear();
            told.clear();
            CMDocument document(mSettings.get());
            bool convert = false;
            EXPECT_TRUE(document.loadingRGBProfile(nullptr, data->data(), (unsigned long)data->size(), name, convert,
                                                   c.place, c.interactive));
            // With both questions switched on only one is asked: data that cannot be used has no
            // profile to compare, so it goes the way of a missing one.
            EXPECT_EQ(asked.size(), c.questions);
            ASSERT_EQ(told.size(), 1u) << "the user is told";
            EXPECT_NE(told[0].find("\"" + std::string(name.begin(), name.end()) + "\" carries cannot be used"),
                      std::string::npos)
                << told[0];
            EXPECT_TRUE(document.enabled()) << "colour-managed, not dropped";
            EXPECT_FALSE(document.doNotColorManage());
            // The placed rows stop at the flags above and the conversion check below; the path and
            // the change flag are looked at only where a default was to be assigned.
            if (c.becomes == Becomes::Default) {
                EXPECT_EQ(document.profile().path(), mDefaultPath);
                EXPECT_TRUE(document.changed()) << "a profile was assigned";
            }
            EXPECT_FALSE(convert) << "nothing to convert the placed picture from";
        }
    }
}

// A document takes only a profile of its own colour space: a CMYK, grey or
// other profile, from a file or as data, is refused with a word, and the
// document keeps its profile, shown and embedded as before.
TEST_F(CmDocument, ADocumentTakesOnlyAnRGBProfile) {
    const std::vector<uint8_t> cmyk = cm_test::cmykProfile();
    // This file is opened by its path, so it does not matter that it was written after SetUp had
    // built the manager.
    const std::string cmykPath = put(mFolder + "/profiles/press.icc", cmyk);
    const std::vector<uint8_t> grey = cm_test::greyProfile();
    std::vector<uint8_t> hsv = mOtherData;
    // Byte 16 of an ICC header holds the colour space of the data. Only that word changes, so the
    // rest of the profile is as good as the RGB one it was copied from, and the colour space alone
    // is the reason to refuse it.
    cm_test::putWord(hsv, 16, ColorMgmt::iccSignature('H', 'S', 'V', ' '));
    std::vector<uint8_t> unknown = mOtherData;
    // These four bytes are control characters and make no readable name, so the message speaks of
    // an unknown colour space. A readable signature such as 'HSV ' is quoted, without its trailing
    // blank.
    cm_test::putWord(unknown, 16, 0x01020304u);
    // The common end of the messages. It names the profile that stays, so the text also depends on
    // the new document having started in the default.
    const std::string kept = ", and a document takes only an RGB profile: it keeps its profile \"Wide test RGB\".";
    struct Case {
        const std::vector<uint8_t>* data;
        std::string path;
        std::string told;
    };
    const Case cases[] = {
        {nullptr, cmykPath, "The colour profile \"" + cmykPath + "\" is a CMYK profile" + kept},
        {&cmyk, "", "The colour profile handed to the document is a CMYK profile" + kept},
        {&grey, "", "The colour profile handed to the document is a grey profile" + kept},
        {&hsv, "", "The colour profile handed to the document is a profile of the colour space \"HSV\"" + kept},
        {&unknown, "", "The colour profile handed to the document is a profile of an unknown colour space" + kept},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.told);
        told.clear();
        CMDocument document(mSettings.get());
        // Remembered before the refused profile is set. The same pointer afterwards shows that the
        // transform was not swapped for another while the profile was being turned down.
        const Picture::ICMTransform* shown = document.getCurrentTransform(Picture::kAnyMonitor);
        // A row without data goes through the file path instead, so both ways of setting a profile
        // are covered by the same checks.
        if (c.data)
            document.setProfile(c.data->data(), (unsigned long)c.data->size());
        else
            document.setProfile(c.path);
        EXPECT_EQ(told, std::vector<std::string>{c.told});
        EXPECT_EQ(document.profile().path(), mDefaultPath);
        EXPECT_EQ(content(document), mDefaultData) << "what is saved is the profile the document kept";
        EXPECT_EQ(document.getCurrentTransform(Picture::kAnyMonitor), shown);
        EXPECT_TRUE(document.transform().isBuilt());
    }
    // An RGB profile is taken as before.
    CMDocument document(mSettings.get());
    // A control for the refusals above: the same call by path succeeds with an RGB profile, so it
    // is not the path route itself that refuses.
    document.setProfile(mOtherPath);
    EXPECT_EQ(document.profile().path(), mOtherPath);
}

TEST_F(CmDocument, TheMismatchQuestionNamesBothProfiles) {
    mSettings->mismatchProfile.setValue(true, nullptr);
    // The user picks a name that no listed profile has. The opening still counts as accepted, so
    // the return value alone does not show that the profile was not found.
    answer = ColorMgmt::kAssignChosen;
    answerName = L"No such profile";
    CMDocument document(mSettings.get());
    bool convert = false;
    ASSERT_TRUE(document.loadingRGBProfile(nullptr, mOtherData.data(),
                                           (unsigned long)mOtherData.size(), L"pic.png", convert,
                                           false, true));
    // The embedded name comes first and the default's second. Comparing the whole list also shows
    // that the question was asked once.
    EXPECT_EQ(asked, std::vector<std::wstring>{L"mismatch pic.png Else test RGB / Wide test RGB"});
    // A picked name that no listed profile has leaves the document without
    // an open profile, and the user is told.
    EXPECT_FALSE(document.profile().isOpen());
    EXPECT_FALSE(document.transform().isBuilt());
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("without colour management"), std::string::npos);
}

TEST_F(CmDocument, FlagsFollowOneAnother) {
    CMDocument document(mSettings.get());
    document.proofing(true);
    // Proofing is on at this point, so switching colour management off has something to end.
    // Switching proofing on again then has to bring colour management back by itself, since
    // nothing else has enabled it in between.
    document.enabled(false);
    EXPECT_FALSE(document.proofing()) << "colour management off ends proofing";
    document.proofing(true);
    EXPECT_TRUE(document.enabled()) << "proofing turns colour management on";
    document.proofing(false);
    // Not colour-managed: the default profile is embedded and shown.
    document.setProfile(mOtherPath);
    // The document's own profile is set aside and not lost: its content reads as the default while
    // unmanaged, and as the other profile again once management returns.
    document.doNotColorManage(true);
    EXPECT_EQ(content(document), mDefaultData);
    document.doNotColorManage(false);
    EXPECT_EQ(content(document), mOtherData);

    CMDocument copy(mSettings.get());
    // The copy differs from its source beforehand, with proofing on here and off there, so a
    // copied flag would show. Embedding is switched off in the source for the same reason, as a
    // new document has it on.
    copy.proofing(true);
    document.embedProfile(false);
    copy.copyProfileSettings(document);
    EXPECT_TRUE(copy.proofing()) << "proofing is not copied";
    EXPECT_FALSE(copy.embedProfile());
    EXPECT_EQ(copy.profile().path(), mOtherPath) << "a filed profile reopens the same file";
    CMDocument fromMemory(mSettings.get());
    fromMemory.setProfile(mOtherData.data(), (unsigned long)mOtherData.size());
    // The copy had a file path until now. An empty path afterwards shows that the old one was
    // cleared and that the data no longer comes from that file.
    copy.copyProfileSettings(fromMemory);
    EXPECT_TRUE(copy.profile().path().empty());
    EXPECT_EQ(content(copy), mOtherData) << "an in-memory profile's data is copied";
}

TEST_F(CmDocument, AProfileThatCannotBeOpenedIsTold) {
    CMDocument document(mSettings.get());
    std::vector<uint8_t> damaged = mOtherData;
    // The size field now claims 10 bytes more than there are, which is enough for the profile to
    // be refused.
    cm_test::putWord(damaged, 0, uint32_t(damaged.size() + 10));
    document.setProfile(damaged.data(), (unsigned long)damaged.size());
    // A second failure on the same document is told as well. Setting a profile directly has a
    // message for each failure here, unlike opening a picture, where a repeated one is kept quiet.
    document.setProfile(mFolder + "/nowhere.icc");
    ASSERT_EQ(told.size(), 2u);
    EXPECT_NE(told[1].find("nowhere.icc"), std::string::npos);
    EXPECT_FALSE(document.transform().isBuilt());
    EXPECT_EQ(document.getProfileContent(nullptr, 0), 0u) << "nothing to embed";
    // The failed state is not final: one good profile brings back a built transform without a new
    // document.
    document.setProfile(mDefaultPath);
    EXPECT_TRUE(document.transform().isBuilt()) << "a profile set again manages the document";
}

TEST_F(CmDocument, TheProgramsOwnRGBIsShownUnchanged) {
    // Without an installed default the program's own sRGB is the profile,
    // and the display shows its pixels exactly as stored.
    mSettings->defaultRGBSelected.setValue(L"Not installed", nullptr);
    CMDocument document(mSettings.get());
    EXPECT_TRUE(document.profile().isOpen());
    EXPECT_EQ(document.profile().name(), ColorMgmt::CMSManager::getDefaultRGBProfile());
    // The top bytes are 0x00, 0x7F and 0xFF and the colours differ as well. Whole 32-bit values
    // are compared, so a change to the top byte would be caught like a change to the colour.
    uint32_t row[3] = {0x00123456u, 0x7F808080u, 0xFFFEFDFCu};
    const std::vector<uint32_t> before(row, row + 3);
    // Works in place on one row of three pixels; sizeof row gives the row length in bytes, 3 times
    // 4, which is 12.
    document.getCurrentTransform(Picture::kAnyMonitor)->applyRows(row, sizeof row, 3, 1);
    EXPECT_EQ(std::vector<uint32_t>(row, row + 3), before);
    // Falling back to the program's own profile is no failure: the name that was not found is
    // passed over without a message.
    EXPECT_TRUE(told.empty());
}

}  // namespace
