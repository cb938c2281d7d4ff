// Effects > Esoterica > Blobs in the started program, its semi-modal dialog
// answered as a user would: the first preview at once, numbers held to their
// ranges and shown as used, the seed's typing rules with the last accepted
// seed coming back, the refresh button and the random-seed switch, Reset,
// Cancel putting the document back exactly, OK as one step undo takes back,
// the numbers remembered for the next opening, and the script line giving
// the pixels of the OK that used its seed.
#include "app/shell.h"
#include "databinding/data_source_registry.h"
#include "databinding/events.h"
#include "databinding/list_data_source.h"
#include "databinding/typed_data_source.h"
#include "document/documents.h"
#include "document/edit_area.h"
#include "effects/effects_manager.h"
#include "effects/esoterica/blobs_dialog.h"
#include "effects/semi_modal_dialog.h"
#include "effects/semi_modal_effects_dialog.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "picture/undo_names.h"
#include "platform/binding/data_binding_events.h"
#include "program_fixture.h"
#include "semi_modal_answers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace program_blobs_test {

namespace Orvella = Zantiq::Orvella;
namespace DB = Zantiq::Orvella::DataBinding;
using Pixels = std::vector<uint32_t>;
using Dlg = Orvella::Effects::EsotericaBlobsDialog;


// Each test starts the program anew: a running program would keep
// the dialog's kept values from the test before.
class ProgramBlobs : public app_test::OwnStartProgramTest {
protected:
    // Swaps the base fixture's document for a new one of 120 by 90 and installs the answering host
    // before any dialog can open.
    void SetUp() override {
        DocumentProgramTest::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so it has to be
        // checked here before going on.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(Orvella::Document::new_file(120, 90, 72.0, 0, 0, 0xFFFFFFFFu, nullptr));
        ASSERT_NE(Orvella::Document::EditArea::GetCurrent(), nullptr);
        doc = Picture::canvas::GetCanvasMainBuffer();
        before = Orvella::Effects::SemiModalHost::set(&host);
        Pixels row(size_t(doc->width));
        for (int y = 0; y < doc->height; ++y) {
            // Red grows with x and blue with y: x 60 gives 127 and y 45 gives 127. Each column and
            // row gets its own value, so no two pixels share a colour and even a slightly wrong
            // restore shows.
            for (int x = 0; x < doc->width; ++x)
                row[size_t(x)] = uint32_t((x * 255) / doc->width) << 16 | uint32_t((y * 255) / doc->height);
            ASSERT_TRUE(tile_store::put_row(doc->pixel_db.get(), y, 0, doc->width, row.data()));
        }
        // Read back through the store rather than kept from the rows, so later comparisons use the
        // same form that Read returns.
        original = Read(doc);
    }
    void TearDown() override {
        // The host is a member of this fixture, so the program must stop pointing at it before the
        // fixture goes away.
        Orvella::Effects::SemiModalHost::set(before);
        DocumentProgramTest::TearDown();
    }
    // Gives null when the registered source holds another type, so T has to match: float for the
    // numbers, std::wstring for the seed, bool for the switches.
    template <class T> static DB::TypedDataSource<T>* Source(const char* name) {
        return dynamic_cast<DB::TypedDataSource<T>*>(DB::DataSourceRegistry::instance()->find(std::string(name), false));
    }
    // The command returns while the dialog is still open, which lets the test work its controls
    // afterwards. The pointer is to the object hosted by the open dialog, so it must not be used
    // once Press has closed it.
    Dlg* Open() {
        EXPECT_EQ(shell->handle({"command", "MenuEsoterica|Blobs"}), "");
        auto* open = dynamic_cast<Orvella::Effects::SemiModalEffectsDialog<Dlg>*>(Orvella::Effects::SemiModalDialog::current());
        EXPECT_NE(open, nullptr) << "the menu item opens the dialog beside the document";
        return open != nullptr ? &open->hosted() : nullptr;
    }
    // Finds the handler by its registered name and sends it a click; unlike Press, it does not
    // expect the dialog to close.
    static void Fire(const char* name) {
        DB::IEventResponder* handler = DB::EventResponderRegistry::instance()->find(name);
        ASSERT_NE(handler, nullptr) << name;
        DB::EventClick click;
        click.registerForEvent(handler);
        click.fireEvent(nullptr);
    }
    // For OK and Cancel, whose responders come from the host. It also checks that no dialog is
    // current afterwards, so a later Open cannot pick up the old one.
    static void Press(DB::IEventResponder* button) {
        ASSERT_NE(button, nullptr);
        DB::EventClick click;
        click.registerForEvent(button);
        click.fireEvent(nullptr);
        EXPECT_EQ(Orvella::Effects::SemiModalDialog::current(), nullptr) << "the dialog closed";
    }
    int Steps() { return countqueue(&doc->undo_queue); }

    app_test::SemiModalAnswers host;
    Orvella::Effects::ISemiModalHost* before = nullptr;
    Pixels original;
};

// Follows one user through a cancelled opening, an applied one, its undo and a replay, comparing
// whole pictures at each stage.
TEST_F(ProgramBlobs, TheMenuItemPreviewsCancelsExactlyAndAppliesInOneStepThatTheScriptLineRepeats) {
    const int steps = Steps();
    Dlg* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(host.asked.size(), 1u);
    EXPECT_EQ(host.asked[0], L"EffectsManager/FX Esoterica Blobs Dialog");
    const Pixels first = Read(doc);
    EXPECT_NE(first, original) << "the first preview shows at once";
    auto* count = Source<float>(Dlg::kCountName);
    auto* fill = dynamic_cast<DB::ListDataSource<short>*>(
        DB::DataSourceRegistry::instance()->find(std::string(Dlg::kFillListName), false));
    ASSERT_NE(count, nullptr);
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(fill->getSelectedIndex(), 0u);
    count->setValue(3.0f, nullptr);
    EXPECT_NE(Read(doc), first) << "a value's change previews";
    // 40 is the count the dialog opened with. Going 40, 3, 40 must give the first preview again; a
    // preview drawn on top of the last one would not.
    count->setValue(40.0f, nullptr);
    EXPECT_EQ(Read(doc), first) << "previews never pile up";
    Press(host.last->cancel);
    EXPECT_EQ(Read(doc), original) << "Cancel: exactly as before";
    EXPECT_EQ(Steps(), steps);

    dialog = Open();
    ASSERT_NE(dialog, nullptr);
    Source<float>(Dlg::kCountName)->setValue(12.0f, nullptr);
    Source<float>(Dlg::kMaxSizeName)->setValue(30.0f, nullptr);
    // Copied while the dialog is open, since the seed is drawn at opening and the script line
    // below needs this very one.
    const std::wstring seed = dialog->arguments().blobSeed;
    const Pixels applied = Read(doc);
    Press(host.last->ok);
    EXPECT_EQ(Read(doc), applied) << "OK keeps the preview";
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_FALSE(Orvella::Effects::EffectsManager::getInstance()->runOpen());
    std::wstring caption;
    ASSERT_TRUE(undo_menu_text(doc, false, caption));
    EXPECT_NE(caption.find(L"Blobs"), std::wstring::npos) << std::string(caption.begin(), caption.end());
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Read(doc), original) << "undo restores exactly";

    // The script line with the seed of that OK gives its pixels.
    const std::string line = "blobs numberOfBlobs 12 minSize 50 maxSize 30 subsample 4 usingCurrent 0 blobSeed " +
                             std::string(seed.begin(), seed.end()) + " randSeed 1\n";
    // The undo above has restored the original, so the line works on the same pixels as the dialog
    // did. It spells out minSize 50 and subsample 4, which the dialog had left at their defaults.
    EXPECT_EQ(Play(line), "");
    EXPECT_EQ(Read(doc), applied);

    // The numbers of the OK come back; the seed is drawn anew.
    dialog = Open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->arguments().numberOfBlobs, 12.0f);
    EXPECT_EQ(dialog->arguments().maxSize, 30.0f);
    EXPECT_NE(dialog->arguments().blobSeed, seed);
    Press(host.last->cancel);
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

// Types values beyond each end of the ranges and expects the nearest limit, both in the field
// shown and in the arguments the effect uses.
TEST_F(ProgramBlobs, NumbersAreHeldToTheirRangesAndShownAsUsed) {
    Dlg* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    // NaN compares false with every number, so a plain below-or-above test would let it through;
    // the table expects it to become 1.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* source;
        // A pointer to member lets one loop check a different argument for each row of the table.
        float Orvella::Effects::BlobsArguments::*field;
        float typed, used;
    } cases[] = {
        {Dlg::kCountName, &Orvella::Effects::BlobsArguments::numberOfBlobs, 30001.0f, 30000.0f},
        {Dlg::kCountName, &Orvella::Effects::BlobsArguments::numberOfBlobs, 0.0f, 1.0f},
        {Dlg::kCountName, &Orvella::Effects::BlobsArguments::numberOfBlobs, nan, 1.0f},
        {Dlg::kMinSizeName, &Orvella::Effects::BlobsArguments::minSize, 1200.0f, 1000.0f},
        {Dlg::kMaxSizeName, &Orvella::Effects::BlobsArguments::maxSize, -3.0f, 1.0f},
        {Dlg::kSubsampleName, &Orvella::Effects::BlobsArguments::subsample, 201.0f, 200.0f},
        {Dlg::kSubsampleName, &Orvella::Effects::BlobsArguments::subsample, 2.5f, 2.5f},
        // Smallest above largest is allowed.
        {Dlg::kMinSizeName, &Orvella::Effects::BlobsArguments::minSize, 90.0f, 90.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.source) + " " + std::to_string(c.typed));
        Source<float>(c.source)->setValue(c.typed, nullptr);
        // The source must hold the corrected value too: after typing 201 the user sees 200, not
        // the number typed.
        EXPECT_EQ(Source<float>(c.source)->getValue(), c.used);
        EXPECT_EQ(dialog->arguments().*(c.field), c.used);
        // A big count on a small picture: keep the previews quick.
        if (c.source == Dlg::kCountName) Source<float>(c.source)->setValue(5.0f, nullptr);
        // Returns to the default of 4, so the 200 or 2.5 just tried does not shape the previews of
        // later rows.
        if (c.source == Dlg::kSubsampleName) Source<float>(c.source)->setValue(4.0f, nullptr);
    }
    Press(host.last->cancel);
    EXPECT_EQ(Read(doc), original);
}

// Accepted seeds are plain decimal digits without a leading zero, from 0 to 2147483646. The table
// tries both sides of that upper limit, along with letters, a space, a sign and an empty text.
TEST_F(ProgramBlobs, ARefusedSeedBringsBackTheLastAcceptedOneAndLeavesThePreview) {
    Dlg* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    Source<float>(Dlg::kCountName)->setValue(6.0f, nullptr);
    auto* seed = Source<std::wstring>(Dlg::kSeedName);
    ASSERT_NE(seed, nullptr);
    seed->setValue(L"1234", nullptr);
    ASSERT_EQ(dialog->arguments().blobSeed, L"1234");
    const Pixels shown = Read(doc);
    struct Case {
        const wchar_t* typed;
        bool accepted;
    } cases[] = {{L"007", false},       {L"12a", false},         {L" 12", false}, {L"-5", false},
                 {L"", false},          {L"2147483647", false},  {L"99999999999", false},
                 {L"0", true},          {L"2147483646", true},   {L"98765", true}};
    // Mirrors what the dialog should remember: it moves on only with an accepted row, so both
    // outcomes can share the two checks below. After 0 is accepted, for example, the fallback is
    // no longer 1234.
    std::wstring last = L"1234";
    for (const Case& c : cases) {
        // Narrows character by character, which works because the table holds only ASCII.
        SCOPED_TRACE(std::string(c.typed, c.typed + std::wcslen(c.typed)));
        // Taken anew for each row, as accepted seeds change the picture along the way.
        const Pixels was = Read(doc);
        seed->setValue(c.typed, nullptr);
        if (c.accepted) last = c.typed;
        EXPECT_EQ(seed->getValue(), last);
        EXPECT_EQ(dialog->arguments().blobSeed, last);
        if (!c.accepted) EXPECT_EQ(Read(doc), was) << "a refusal leaves the preview";
        if (c.accepted) EXPECT_NE(Read(doc), was) << "a new seed previews";
    }
    // Other seeds were previewed in between, so equality shows that the picture depends on the
    // seed and not on what was tried before.
    seed->setValue(L"1234", nullptr);
    EXPECT_EQ(Read(doc), shown) << "the same seed, the same preview";

    // The refresh button draws a new seed each time, and a refusal then
    // falls back to it.
    const std::wstring typed = seed->getValue();
    Fire(Dlg::kRefreshEventName);
    const std::wstring drawn = seed->getValue();
    EXPECT_NE(drawn, typed);
    EXPECT_EQ(dialog->arguments().blobSeed, drawn);
    EXPECT_NE(Read(doc), shown);
    Fire(Dlg::kRefreshEventName);
    EXPECT_NE(seed->getValue(), drawn);
    const std::wstring second = seed->getValue();
    // The field must return to the second drawn seed, not to the typed 1234: a drawn seed counts
    // as accepted too.
    seed->setValue(L"x", nullptr);
    EXPECT_EQ(seed->getValue(), second);
    Press(host.last->cancel);
    EXPECT_EQ(Read(doc), original);
}

// While the seed is random its field is off and the refresh button on; switching random off swaps
// the two.
TEST_F(ProgramBlobs, TheRandomSeedSwitchTogglesTheSeedFieldAndResetBringsEverythingBack) {
    Dlg* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    const Pixels first = Read(doc);
    // A copy, because the refresh below replaces the seed in the live arguments.
    const std::wstring firstSeed = dialog->arguments().blobSeed;
    auto* random = Source<bool>(Dlg::kRandomSeedName);
    auto* seedOn = Source<bool>(Dlg::kSeedEnabledName);
    auto* refreshOn = Source<bool>(Dlg::kRefreshEnabledName);
    ASSERT_NE(random, nullptr);
    ASSERT_NE(seedOn, nullptr);
    ASSERT_NE(refreshOn, nullptr);
    EXPECT_TRUE(random->getValue());
    EXPECT_FALSE(seedOn->getValue());
    EXPECT_TRUE(refreshOn->getValue());
    // Two rounds, so a switch that works only the first time is caught.
    for (int i = 0; i < 2; ++i) {
        random->setValue(false, nullptr);
        EXPECT_TRUE(seedOn->getValue());
        EXPECT_FALSE(refreshOn->getValue());
        EXPECT_FALSE(dialog->arguments().randSeed);
        random->setValue(true, nullptr);
        EXPECT_FALSE(seedOn->getValue());
        EXPECT_TRUE(refreshOn->getValue());
    }
    EXPECT_EQ(Read(doc), first) << "the switch alone does not preview";

    // Moves the numbers, the seed, the switch and the fill choice away from their opening values,
    // so Reset has something to undo in each of them.
    Source<float>(Dlg::kCountName)->setValue(9.0f, nullptr);
    Source<float>(Dlg::kMinSizeName)->setValue(5.0f, nullptr);
    Source<float>(Dlg::kMaxSizeName)->setValue(9.0f, nullptr);
    Source<float>(Dlg::kSubsampleName)->setValue(2.0f, nullptr);
    Fire(Dlg::kRefreshEventName);
    random->setValue(false, nullptr);
    auto* fill = dynamic_cast<DB::ListDataSource<short>*>(
        DB::DataSourceRegistry::instance()->find(std::string(Dlg::kFillListName), false));
    ASSERT_NE(fill, nullptr);
    ASSERT_TRUE(fill->setSelectedIndex(2));
    EXPECT_EQ(dialog->arguments().usingCurrent, 2);
    Fire(Orvella::Effects::EffectsDialog::kResetHandlerName);
    // A reference to the live arguments, read after the Reset, so the checks see what the dialog
    // now holds.
    const Orvella::Effects::BlobsArguments& a = dialog->arguments();
    EXPECT_EQ(a.numberOfBlobs, 40.0f);
    EXPECT_EQ(a.minSize, 50.0f);
    EXPECT_EQ(a.maxSize, 70.0f);
    EXPECT_EQ(a.subsample, 4.0f);
    EXPECT_EQ(a.blobSeed, firstSeed) << "the seed of this opening";
    EXPECT_TRUE(a.randSeed);
    EXPECT_FALSE(seedOn->getValue());
    EXPECT_EQ(a.usingCurrent, 0);
    EXPECT_EQ(fill->getSelectedIndex(), 0u);
    // Follows from the checks above: with the first seed and the opening numbers back, the preview
    // has to match the first one pixel for pixel.
    EXPECT_EQ(Read(doc), first) << "Reset previews the first values again";
    // A refusal after Reset falls back to the first seed.
    Source<std::wstring>(Dlg::kSeedName)->setValue(L"01", nullptr);
    // 01 is refused for its leading zero. The refreshed seed was the last accepted one before
    // Reset, so getting firstSeed shows that Reset put back the remembered seed as well as the
    // visible one.
    EXPECT_EQ(Source<std::wstring>(Dlg::kSeedName)->getValue(), firstSeed);
    Press(host.last->cancel);
    EXPECT_EQ(Read(doc), original);
}

} // namespace program_blobs_test
