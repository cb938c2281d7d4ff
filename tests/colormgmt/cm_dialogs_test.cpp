// The colour-management dialogs: profile lists keep a selection still listed,
// the open-time questions answer their codes (Cancel and no dialog alike),
// Assign Profile offers an unlisted document profile and switches management,
// and Convert to Profile refuses what it cannot open or build, with a message.
#include "colormgmt/cm_dialogs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "colormgmt/cm_document.h"
#include "databinding/binding_fixture.h"
#include "picture/canvas.h"
#include "picture/document_parts_neighbour.h"
#include "picture/picture_create.h"
#include "platform/core/registered.h"
#include "platform/strings/kvo_string.h"
#include "resources/alerts.h"
#include "test_profiles.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace {

namespace DB = Zantiq::Orvella::DataBinding;
using namespace Zantiq::Orvella::ColorMgmt;

// The transforms a conversion builds, as the program registers them.
struct Parts : Picture::IDocumentParts {
    // A new transform for each call, and Parts keeps no pointer to it, so releasing it falls to
    // whoever asked.
    Picture::ICMTransform* createICMTransform() override { return new Transform(); }
};

// Keeps alert texts as UTF-8 instead of showing them, so a test can count and search what the user
// would read. SetUp points the profile failure teller at the same list, so messages of both kinds
// arrive here in the order they were given.
struct Alerts : Zantiq::Orvella::Resources::IAlertPresenter {
    signed char showMessage(const std::wstring& text, int) override {
        texts.push_back(std::string(TKvoStringUTF8(text)));
        // The reply is fixed and immediate, so code that waits for an answer to an alert runs on
        // without a user.
        return 1;
    }
    std::vector<std::string> texts;
};

// Puts two profiles on disk, builds the manager and the settings over them, and hangs the
// fixture's own alerts, parts and failure teller into process-wide slots. The dialogs themselves
// never appear: a test passes a runner made by answering(), which plays the user by writing into
// the named data sources.
class CmDialogs : public DB::Testing::BindingTest {
protected:
    void SetUp() override {
        BindingTest::SetUp();
        const std::string profiles = mFolder + "/profiles";
        std::filesystem::create_directories(profiles);
        // File order and name order differ: a.icc holds "Wide test RGB" and b.icc "Else test RGB".
        // A list sorted by path therefore starts with Wide, one sorted by name would start with
        // Else, and the tests can tell the two apart.
        for (const auto& [file, name] : {std::pair{"a.icc", "Wide test RGB"}, {"b.icc", "Else test RGB"}}) {
            const std::vector<uint8_t> data = cm_test::wideRgbProfile(name);
            // The stream is a temporary, so it is flushed and closed at the end of this statement,
            // before the manager is given the folder.
            std::ofstream(profiles + "/" + file, std::ios::binary)
                .write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
        }
        mManager = std::make_unique<CMSManager>(std::vector<std::string>{profiles});
        DB::DataSourceRegistry::instance()->initialize();
        mSettings = std::make_unique<SettingsDialogData>(*mManager);
        // These slots hold plain pointers to members of this fixture, so TearDown has to empty
        // them before the fixture is destroyed.
        Zantiq::Orvella::Resources::AlertPresenterSlot::set(&alerts);
        Registered<Picture::IDocumentParts>::set(&parts);
        setProfileFailureTeller([this](const std::string& m) { alerts.texts.push_back(m); });
    }
    void TearDown() override {
        Zantiq::Orvella::Resources::AlertPresenterSlot::set(nullptr);
        Registered<Picture::IDocumentParts>::set(nullptr);
        // The teller from SetUp captured this fixture; an empty one takes its place so that a
        // later message cannot reach a destroyed object.
        setProfileFailureTeller([](const std::string&) {});
        // The settings were built on the manager, so they go before it.
        mSettings.reset();
        mManager.reset();
        BindingTest::TearDown();
    }
    // A dialog that writes `choices` into the named sources and answers.
    DialogRunner answering(std::vector<std::pair<std::string, std::wstring>> choices, int answer) {
        // Choices and answer are captured by value, because the runner is called after answering()
        // has returned. A name without a wide-string source in the registry is skipped silently,
        // so a misspelt name shows up as a choice that had no effect.
        return [this, choices, answer](const std::wstring& layout) {
            shown.push_back(layout);
            for (const auto& [name, value] : choices)
                if (auto* source = dynamic_cast<DB::DataSource<std::wstring>*>(
                        DB::DataSourceRegistry::instance()->find(name, false)))
                    source->setValue(value, nullptr);
            // The choices have been written by now whatever the answer is. With answer 0 a test
            // can thus show that a cancelled dialog does not act on what was picked in it.
            return answer;
        };
    }
    // A 4 by 4 picture started from 0x00804020, the value the conversion test later compares a
    // pixel with. The colour state hangs on the canvas as a raw pointer, so a document made here
    // is released through discard().
    Picture::canvas* document() {
        Picture::canvas* c = Picture::make_picture(4, 4, "", 0x00804020u, false, false);
        c->cm_document = new CMDocument(mSettings.get());
        return c;
    }
    // The colour state is deleted by hand and its pointer cleared first, so dispose_picture meets
    // a canvas without one.
    static void discard(Picture::canvas* c) {
        delete c->cm_document;
        c->cm_document = nullptr;
        Picture::dispose_picture(c);
    }

    // Declared before mSettings, which refers to it: members are destroyed in reverse order, so
    // the settings would go first even without the resets in TearDown.
    std::unique_ptr<CMSManager> mManager;
    std::unique_ptr<SettingsDialogData> mSettings;
    std::vector<std::wstring> shown;
    Parts parts;
    Alerts alerts;
};

TEST_F(CmDialogs, AProfileListKeepsASelectionStillListed) {
    DB::ListDataSource<std::wstring> list("test-list", std::wstring(), false);
    DB::DataSource<std::wstring> selected("test-selected", L"Else test RGB", false);
    // The selection is the second entry here, so a load that simply took the first one would fail
    // the check below.
    LoadDSFromMap(mManager->rgbProfiles(), list, selected);
    EXPECT_EQ(list.count(), 2u);
    EXPECT_EQ(selected.getValue(), L"Else test RGB");
    // No listed profile has this name, so the load has to fall back. The fallback is the profile
    // of a.icc, although "Else" would come first by name.
    selected.setValue(L"Gone", nullptr);
    LoadDSFromMap(mManager->rgbProfiles(), list, selected);
    EXPECT_EQ(selected.getValue(), L"Wide test RGB") << "the first in path order";
    // An unlisted name again, so that the empty map meets a selection that the previous load would
    // have replaced.
    selected.setValue(L"Gone", nullptr);
    LoadDSFromMap(ProfileMap(), list, selected);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(selected.getValue(), L"Gone") << "an empty map leaves the selection";
}

TEST_F(CmDialogs, OpenQuestionsAnswerTheirCodes) {
    const std::string missing = "Dialog-MissingProfile-Selector";
    const std::string mismatch = "Dialog-ProfileMismatch-Selector";
    struct Case {
        const char* what;
        bool mismatchDialog;
        std::vector<std::pair<std::string, std::wstring>> choices;
        int answer;
        int code;
        // What the out parameter holds after the call. The missing-profile rows leave the starting
        // "kept" unless a listed profile is picked, while the mismatch rows end with it emptied,
        // confirmed or not.
        std::wstring chosen;
    };
    // Picking from the list means different things in the two dialogs. In the missing one the pick
    // alone, with no selector written, gives kAssignChosen; in the mismatch one the same pick
    // still gives kAssignDefault. A selector value that a dialog does not offer ends as
    // kCancelOpen even with answer 1. The missing rows come first and a mismatch row last, which
    // the layout checks at the end rely on.
    const Case cases[] = {
        {"missing: default", false, {{missing, L"DefaultProfile"}}, 1, kAssignDefault, L"kept"},
        {"missing: none", false, {{missing, L"NoProfile"}}, 1, kDoNotManage, L"kept"},
        {"missing: picked", false, {{"Dialog-MissingProfile-RGBProfiles-Selected", L"Else test RGB"}}, 1,
         kAssignChosen, L"Else test RGB"},
        {"missing: cancel", false, {{missing, L"NoProfile"}}, 0, kCancelOpen, L"kept"},
        {"mismatch: embedded", true, {{mismatch, L"EmbeddedProfile"}}, 1, kUseEmbedded, L""},
        {"mismatch: NoProfile is not offered", true, {{mismatch, L"NoProfile"}}, 1, kCancelOpen, L""},
        {"mismatch: a list pick alone keeps the default", true,
         {{"Dialog-ProfileMismatch-RGBProfiles-Selected", L"Else test RGB"}}, 1, kAssignDefault, L""},
        {"mismatch: cancel", true, {{mismatch, L"SelectedProfile"}}, 0, kCancelOpen, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set anew for each row, so a name chosen in one row cannot pass for the result of the
        // next.
        std::wstring chosen = L"kept";
        const DialogRunner run = answering(c.choices, c.answer);
        const int code = c.mismatchDialog
                             ? showProfileMismatchDialog(L"f.png", L"E", L"D", chosen, run, mSettings.get())
                             : showMissingProfileDialog(L"f.png", chosen, run, mSettings.get());
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(chosen, c.chosen);
    }
    std::wstring chosen = L"kept";
    // A default-made runner has nothing to show and adds nothing to the list of shown layouts, so
    // the last entry checked below still comes from the table.
    EXPECT_EQ(showMissingProfileDialog(L"f.png", chosen, DialogRunner(), mSettings.get()), kCancelOpen)
        << "no dialog is Cancel";
    EXPECT_EQ(shown.front(), L"ColorManagement/CM Missing Profile");
    EXPECT_EQ(shown.back(), L"ColorManagement/CM Mismatch Profile");
}

TEST_F(CmDialogs, ThePlaceQuestionAnswersItsCodes) {
    const std::string selector = "Dialog-PlaceProfileMismatch-Selector";
    // The first row writes no choice, so kKeepDocument is what the dialog offers by itself.
    // Choices are matched with their case: "ImageProfile" gives kUseEmbedded, but "imageprofile"
    // is unknown and cancels even though the dialog was confirmed.
    const struct {
        const char* what;
        std::vector<std::pair<std::string, std::wstring>> choices;
        int answer;
        int code;
    } cases[] = {
        {"confirmed untouched keeps the document's", {}, 1, kKeepDocument},
        {"the picture's", {{selector, L"ImageProfile"}}, 1, kUseEmbedded},
        {"none", {{selector, L"NoProfile"}}, 1, kDoNotManage},
        {"an unknown choice", {{selector, L"imageprofile"}}, 1, kCancelOpen},
        {"cancel", {{selector, L"ImageProfile"}}, 0, kCancelOpen},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(showPlaceProfileMismatchDialog(L"Picture RGB", L"Document RGB", answering(c.choices, c.answer)),
                  c.code);
        EXPECT_EQ(shown.back(), L"ColorManagement/CM Place Profile Mismatch");
    }
    EXPECT_EQ(showPlaceProfileMismatchDialog(L"A", L"B", DialogRunner()), kCancelOpen) << "no dialog is Cancel";
}

TEST_F(CmDialogs, AssignOffersTheDocumentsOwnProfileAndSwitchesManagement) {
    Picture::canvas* c = document();
    const std::vector<uint8_t> own = cm_test::wideRgbProfile("Own RGB");
    // Set from memory, so this profile has no path and is not among those the manager lists.
    c->cm_document->setProfile(own.data(), (unsigned long)own.size());
    {
        // The block ends this dialog data before the next dialog runs, since the runner finds its
        // sources by name.
        AssignDialogData data(*c->cm_document, mSettings.get());
        // Two profiles from the folder and the document's own make three, which puts the own one
        // at index 2.
        ASSERT_EQ(data.choice.list.count(), 3u);
        EXPECT_EQ(data.choice.list.getValueAtIndex(2), L"Own RGB") << "listed last, after every path";
    }
    // Its own profile chosen: managed again, the profile as it was.
    c->cm_document->doNotColorManage(true);
    ASSERT_TRUE(showAssignProfileDialog(
        c, answering({{"Dialog-AssignProfile-Selector", L"SelectedProfile"},
                      {"Dialog-AssignProfile-RGBProfiles-Selected", L"Own RGB"}}, 1),
        mSettings.get()));
    EXPECT_FALSE(c->cm_document->doNotColorManage());
    EXPECT_EQ(c->cm_document->getCurrentProfile()->name(), L"Own RGB");
    EXPECT_TRUE(c->changes);
    // No colour management keeps it enabled; Cancel changes nothing.
    c->changes = false;
    // The change flag was cleared by hand just before, so what is read after a step belongs to
    // that step alone.
    ASSERT_TRUE(showAssignProfileDialog(c, answering({{"Dialog-AssignProfile-Selector", L"NoProfile"}}, 1),
                                        mSettings.get()));
    EXPECT_TRUE(c->cm_document->doNotColorManage());
    EXPECT_TRUE(c->cm_document->enabled());
    c->changes = false;
    // The default is selected and then cancelled. Acting on it would have ended the unmanaged
    // state set above, so that state still standing shows that nothing was applied.
    EXPECT_FALSE(showAssignProfileDialog(
        c, answering({{"Dialog-AssignProfile-Selector", L"DefaultProfile"}}, 0), mSettings.get()));
    EXPECT_TRUE(c->cm_document->doNotColorManage());
    EXPECT_FALSE(c->changes);
    discard(c);
}

TEST_F(CmDialogs, ConvertRefusesWhatItCannotOpenOrBuildAndSaysSo) {
    Picture::canvas* c = document();
    const std::string target = "Dialog-CMConvertToProfile-RGBProfiles-Selected";
    // A name no listed profile has.
    EXPECT_FALSE(showConvertToProfileDialog(c, answering({{target, L"Nowhere RGB"}}, 1), mSettings.get()));
    // A document whose own profile cannot be opened has nothing to convert from.
    c->cm_document->setProfile(mFolder + "/missing.icc");
    alerts.texts.clear();
    // The target is a listed profile this time, so the refusal can only come from the document's
    // side.
    EXPECT_FALSE(showConvertToProfileDialog(c, answering({{target, L"Else test RGB"}}, 1), mSettings.get()));
    ASSERT_EQ(alerts.texts.size(), 1u);
    EXPECT_NE(alerts.texts[0].find("no colour transform"), std::string::npos) << alerts.texts[0];
    EXPECT_FALSE(c->changes);
    // Converted: the pixels change and the document takes the profile.
    c->cm_document->setProfile(mManager->rgbProfiles().lookup(L"Wide test RGB"));
    // The source is sRGB and the target a wide one, so the same colour needs other numbers and the
    // stored pixel has to move.
    const std::vector<uint8_t> narrow = cm_test::srgbProfile();
    c->cm_document->setProfile(narrow.data(), (unsigned long)narrow.size());
    EXPECT_TRUE(showConvertToProfileDialog(c, answering({{target, L"Else test RGB"}}, 1), mSettings.get()));
    EXPECT_TRUE(c->changes);
    EXPECT_EQ(c->cm_document->getCurrentProfile()->name(), L"Else test RGB");
    uint32_t pixel = 0;
    ASSERT_EQ(c->pixel_db->pb_get(0, 0, 1, &pixel), RIP::PixelStatus::done);
    // The mask drops the top byte, so only the 24 colour bits are compared with the starting
    // 0x804020.
    EXPECT_NE(pixel & 0xFFFFFFu, 0x804020u);
    // Cancel converts nothing, yet the choices are kept for next time.
    EXPECT_FALSE(showConvertToProfileDialog(
        c, answering({{target, L"Wide test RGB"}}, 0), mSettings.get()));
    {
        // Dialog data built afresh shows both halves of the rule: the target still reads "Wide
        // test RGB" from the cancelled run, while the current profile is "Else test RGB" from the
        // conversion before it.
        ConvertDialogData data(c->cm_document, mSettings.get());
        EXPECT_EQ(data.profiles.selected.getValue(), L"Wide test RGB");
        EXPECT_EQ(data.current.getValue(), L"Else test RGB");
    }
    discard(c);
}

}  // namespace
