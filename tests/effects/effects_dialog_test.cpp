// The effect dialogs with a framework dialog of the test's own, the Smart Blur
// dialog as the example: the modal form's live preview, OK in one undo step
// with no extra run, Cancel taking the preview back with no step, the preview
// switch and Reset; the semi-modal form's OK and Cancel; a
// dialog refused because another effect is running leaves that run alone; the
// entry table and the menu item's two forms.
#include "effects_fixture.h"

#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <string>

#include "commands/command_table.h"
#include "databinding/data_source_registry.h"
#include "databinding/events.h"
#include "databinding/resettable_data_source.h"
#include "document/edit_area.h"
#include "effects/tonal/adjust_color_dialog.h"
#include "effects/focus/camera_motion_blur_dialog.h"
#include "effects/focus/depth_of_field_dialog.h"
#include "effects/esoterica/blobs_dialog.h"
#include "effects/esoterica/highpass_dialog.h"
#include "effects/esoterica/maze_dialog.h"
#include "effects/focus/motion_blur_effect.h"
#include "effects/declared_effect_dialog.h"
#include "effects/semi_modal_dialog.h"
#include "effects/show_dialogs.h"
#include "support/golden_text.h"
#include "effects/focus/smart_blur_dialog.h"
#include "effects/focus/zoom_blur_dialog.h"
#include "effects/surface/color_overlay_dialog.h"
#include "effects/surface/distress_dialog.h"
#include "effects/surface/express_texture_dialog.h"
#include "effects/surface/sketch_effect.h"
#include "effects/tonal/adjust_selected_colors_dialog.h"
#include "effects/tonal/brightness_contrast_effect.h"
#include "effects/tonal/equalize_dialog.h"
#include "effects/tonal/express_in_image_dialog.h"
#include "effects/tonal/fade_dialog.h"
#include "effects/tonal/match_palette_dialog.h"
#include "effects/tonal/posterize_dialog.h"
#include "effects/tonal/sharpen_dialog.h"
#include "effects/tonal/soften_dialog.h"
#include "effects/focus/super_soften_effect.h"
#include "platform/services/user_experience_facets.h"
#include "support/session_text.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace effects_test {
namespace {

namespace DB = Zantiq::Orvella::DataBinding;
namespace Doc = Zantiq::Orvella::Document;
namespace Framework = Zantiq::Orvella::Framework;
using Zantiq::Orvella::Effects::SemiModalDialog;

// Gives null when no source of that name is registered. The slider tests rely on this to see that
// a closed dialog has let its sources go.
DB::IDataSource* Source(const char* name) {
    return DB::DataSourceRegistry::instance()->find(std::string(name), false);
}
// Moves the slider by way of the registry, as a control bound to that name would. The dialog
// reacts inside setValue, so the document can be read as soon as this returns. With no dialog open
// the source is missing and the ASSERT fails, which ends this helper but not the calling test.
void SetAmount(float value) {
    auto* amount = dynamic_cast<DB::TypedDataSource<float>*>(Source("smart-blur-amount"));
    ASSERT_NE(amount, nullptr);
    amount->setValue(value, nullptr);
}
void SetPreview(bool on) {
    auto* preview = dynamic_cast<DB::TypedDataSource<bool>*>(Source("preview"));
    ASSERT_NE(preview, nullptr);
    preview->setValue(on, nullptr);
}
// Fires one click at a responder held by pointer, such as the OK or Cancel responder a semi-modal
// dialog handed over.
void Click(DB::IEventResponder* responder) {
    DB::EventClick click;
    click.registerForEvent(responder);
    click.fireEvent(nullptr);
}
// Like Click, but finds the responder by the name it is registered under, as a button in a layout
// would; an unknown name fails the bind.
void ClickNamed(const char* name) {
    DB::EventClick click;
    ASSERT_TRUE(DB::EventResponderRegistry::instance()->bind(name, &click)) << name;
    click.fireEvent(nullptr);
}

// A framework dialog whose modal run is the test's work; Reset puts the
// dialog's resettable sources back as the real one does.
class ScriptedDialog final : public Framework::IDialog {
public:
    // The work is the dialog's own copy, so giving the host other work later does not change a
    // dialog already loaded.
    explicit ScriptedDialog(std::function<int()> work) : work(std::move(work)) {}
    // The result stands for the button that closed the dialog: in these tests 1 is OK and 0 is
    // Cancel. Without work the dialog is cancelled at once.
    int run() override { return work ? work() : 0; }
    // The dialog is made with new by ScriptedHost::loadDialog and ends here, so a pointer to it
    // must not be used after its release.
    void release() override { delete this; }
    // Returns at once and keeps the two responders, so that a test can do its work beside the open
    // dialog and click one of them when it is ready.
    bool openSemiModal(DB::IEventResponder* okResponder, DB::IEventResponder* cancelResponder) override {
        ok = okResponder;
        cancel = cancelResponder;
        return true;
    }
    void resetControls() override {
        // A name with no source gives a null pointer, and dynamic_cast of null is null, so missing
        // sources are passed over.
        for (const char* name : {"smart-blur-amount", "preview"})
            if (auto* s = dynamic_cast<DB::IDataSourceResettable*>(Source(name))) s->reset();
    }
    bool isReady() override { return true; }
    std::function<int()> work;
    DB::IEventResponder* ok = nullptr;
    DB::IEventResponder* cancel = nullptr;
};

// Stands in for the host that loads layouts. A test sets work, and alternate if it wants the other
// form, before the dialog is shown; afterwards it reads which layouts were asked for and reaches
// the dialog through last.
class ScriptedHost final : public Fx::ISemiModalHost {
public:
    Framework::IDialog* loadDialog(const std::wstring& name) override {
        // The name is noted before it is judged, so a layout that is not found is in the list too.
        layouts.push_back(name);
        // Any other layout counts as missing, which is how the tests reach the path where no
        // dialog can be loaded.
        if (name != Fx::kSmartBlurLayout) return nullptr;
        last = new ScriptedDialog(work);
        return last;
    }
    bool alternateFormAsked() override { return alternate; }
    std::function<int()> work;
    std::vector<std::wstring> layouts;
    // Not owned, and not cleared when the dialog releases itself: follow it only while that dialog
    // is open. Comparing it still tells whether a new dialog was loaded.
    ScriptedDialog* last = nullptr;
    bool alternate = false;
};

// Smart Blur counting its passes.
struct CountingBlur : Fx::SmartBlurEffect {
    bool execute(Fx::IEffectArguments* a, Rect* r, bool p, bool m, bool d) override {
        // Counted before the real blur runs, so a pass that fails is counted as well.
        ++passes;
        return Fx::SmartBlurEffect::execute(a, r, p, m, d);
    }
    int passes = 0;
};

// Sets up a noisy document with an edit area over it, the scripted host in place of the real one,
// and Smart Blur replaced by the counting one. The dialogs then run as usual, while the tests can
// see pixels, undo steps and passes.
class EffectsDialogTest : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        // The host in place until now is kept, so that TearDown can put it back.
        before = Fx::SemiModalHost::set(&host);
        doc = Shown(32, 40);
        original = Noise(40, 32, 11);
        Write(doc, original);
        area = new Doc::EditArea(Zantiq::Orvella::Platform::Rect{0, 0, 200, 200}, *doc, nullptr);
        Doc::EditArea::SetCurrent(area);
        auto counting = std::make_unique<CountingBlur>();
        // The plain pointer is taken before the effect is moved into the manager, which owns it
        // from then on; the tests use it to read and clear the count.
        blur = counting.get();
        ASSERT_TRUE(manager->registerEffect(Fx::kSmartBlurName, std::move(counting)));
    }
    void TearDown() override {
        // A test that stopped early may leave a semi-modal dialog open. It is cancelled first,
        // while the document, the edit area and the host it works with are still there.
        if (SemiModalDialog* open = SemiModalDialog::current()) open->onCancel();
        // The current area is cleared before the object is deleted, so the current pointer is
        // never left on freed memory.
        Doc::EditArea::SetCurrent(nullptr);
        delete area;
        Fx::SemiModalHost::set(before);
        EffectsTest::TearDown();
    }
    // The pixels Smart Blur at `amount` gives the original.
    Image Blurred(float amount) {
        // The document is set to the original before and after the blur, so amounts can be asked
        // for in any order and the caller finds its document unchanged.
        Write(doc, original);
        Rect r{0, 0, 32, 40};
        // Calls the blur directly and not through the registered effect, so these reference
        // pictures do not add to blur->passes.
        EXPECT_EQ(Fx::smartBlur(Fx::smart_blur_target(doc), &r, false, false, amount), Fx::SmartBlurResult::done);
        Image out = Read(doc);
        Write(doc, original);
        return out;
    }

    ScriptedHost host;
    Fx::ISemiModalHost* before = nullptr;
    Picture::canvas* doc = nullptr;
    Image original;
    Doc::EditArea* area = nullptr;
    CountingBlur* blur = nullptr;
};

TEST_F(EffectsDialogTest, ModalPreviewShowsLiveOkIsOneStepWithoutAnExtraRunCancelLeavesNothing) {
    const Image at02 = Blurred(0.2f), at04 = Blurred(0.4f);
    // Were the blurred picture equal to the original, the later checks could not tell a shown
    // preview from none.
    ASSERT_NE(at02, original);
    // Counted after the reference pictures are made, so nothing done for them can enter the
    // comparison.
    const int steps = Steps(doc);
    // Three slider moves, each shown on the document; Cancel.
    host.work = [&] {
        // The middle value is the largest, so a preview that built on the previous one instead of
        // on the saved pixels would not end as at02.
        for (const float a : {0.1f, 0.4f, 0.2f}) SetAmount(a);
        EXPECT_EQ(Read(doc), at02) << "the document shows the last move";
        return 0;
    };
    Fx::showEffectDialog<Fx::SmartBlurDialog>(Fx::kSmartBlurLayout);
    // One pass for each of the three moves: opening at amount 0 adds none, and neither does
    // Cancel.
    EXPECT_EQ(blur->passes, 3);
    EXPECT_EQ(Read(doc), original) << "Cancel takes the preview back";
    EXPECT_EQ(Steps(doc), steps) << "and leaves no step";
    EXPECT_FALSE(manager->runOpen());

    // Two moves, OK: recorded without a run of its own.
    blur->passes = 0;
    std::string recorded;
    host.work = [&] {
        SetAmount(0.2f);
        SetAmount(0.4f);
        return 1;
    };
    {
        // The channel lives in a block of its own around the dialog, and its text is copied out
        // before it ends.
        orvella_test::RecordingChannel channel;
        Fx::showEffectDialog<Fx::SmartBlurDialog>(Fx::kSmartBlurLayout);
        recorded = channel.text();
    }
    EXPECT_EQ(blur->passes, 2) << "OK with the preview on runs nothing more";
    EXPECT_EQ(recorded, "");
    // The document shows the result of 0.4 alone, not 0.4 on top of the earlier 0.2.
    EXPECT_EQ(Read(doc), at04);
    // Both moves together make a single step, so the one undo below must bring back the original
    // and not the picture at 0.2.
    EXPECT_EQ(Steps(doc), steps + 1);
    EXPECT_TRUE(doc->changes);
    Picture::undo(false);
    EXPECT_EQ(Read(doc), original) << "undo restores exactly";
    EXPECT_EQ(host.layouts.back(), L"EffectsManager/FX Smart Blur Dialog");
}

TEST_F(EffectsDialogTest, ThePreviewSwitchResetAndAnOkWithThePreviewOff) {
    const Image at03 = Blurred(0.3f);
    host.work = [&] {
        SetAmount(0.3f);
        EXPECT_EQ(Read(doc), at03);
        SetPreview(false);
        EXPECT_EQ(Read(doc), original) << "switched off: the saved pixels show";
        // The new amount is taken into the record although nothing runs; the count stays at the
        // one pass of the first move.
        SetAmount(0.5f);
        EXPECT_EQ(blur->passes, 1) << "no run while off";
        // Goes back to 0.3 while still off, so that switching on has a known picture to match and
        // a leftover 0.5 would be noticed.
        SetAmount(0.3f);
        SetPreview(true);
        EXPECT_EQ(Read(doc), at03) << "switched on: run with the current amount";
        EXPECT_EQ(blur->passes, 2);
        // Reset: the amount to 0 with no run of its own, then one run at 0.
        ClickNamed("onResetEffect");
        // Reset changes the amount source and then asks for a preview, yet the two together must
        // cost one pass, not two.
        EXPECT_EQ(blur->passes, 3);
        EXPECT_EQ(Read(doc), original) << "amount 0 gives every pixel back";
        auto* amount = dynamic_cast<DB::TypedDataSource<float>*>(Source("smart-blur-amount"));
        EXPECT_EQ(amount->getValue(), 0.0f);
        // A fourth pass, after which the preview is switched off again. OK therefore finds the
        // original pixels on the document and has to run the effect itself.
        SetAmount(0.3f);
        SetPreview(false);
        return 1;
    };
    const int steps = Steps(doc);
    Fx::showEffectDialog<Fx::SmartBlurDialog>(Fx::kSmartBlurLayout);
    // The five passes are the first move, switching on, Reset, the move back to 0.3, and OK.
    EXPECT_EQ(blur->passes, 5) << "OK with the preview off runs once";
    EXPECT_EQ(Read(doc), at03);
    EXPECT_EQ(Steps(doc), steps + 1);
    Picture::undo(false);
    EXPECT_EQ(Read(doc), original);
}

TEST_F(EffectsDialogTest, NoLayoutOrNoDocumentShowsNothingAndTouchesNoRun) {
    const int steps = Steps(doc);
    // The host answers this layout with null, in the modal form here and in the semi-modal form
    // below; neither may leave a dialog or a run behind.
    Fx::showEffectDialog<Fx::SmartBlurDialog>(L"EffectsManager/Missing");
    Fx::showEffectDialogModeless<Fx::SmartBlurDialog>(L"EffectsManager/Missing", false);
    EXPECT_EQ(SemiModalDialog::current(), nullptr);
    // No edit area: the current document. Neither: not shown.
    Doc::EditArea::SetCurrent(nullptr);
    // With the edit area cleared as well, the dialog has no document left to work on. The main
    // buffer is put back before the checks, as the rest of the test needs it.
    Picture::canvas::SetCanvasMainBuffer(nullptr);
    bool ran = false;
    // The comma sets the flag and then returns 1, so if the dialog did run it would end with OK
    // and the step count would be likely to show it too.
    host.work = [&] { return ran = true, 1; };
    Fx::showEffectDialog<Fx::SmartBlurDialog>(Fx::kSmartBlurLayout);
    Picture::canvas::SetCanvasMainBuffer(doc);
    EXPECT_FALSE(ran) << "not shown without a document";
    EXPECT_EQ(blur->passes, 0);
    EXPECT_EQ(Steps(doc), steps);
    EXPECT_FALSE(manager->runOpen());
}

TEST_F(EffectsDialogTest, SemiModalOkAndCancelAndASecondDialogLeavesTheOpenRunAlone) {
    const Image at03 = Blurred(0.3f);
    const int steps = Steps(doc);
    Fx::showEffectDialogModeless<Fx::SmartBlurDialog>(Fx::kSmartBlurLayout, false);
    ASSERT_NE(SemiModalDialog::current(), nullptr) << "open beside the document";
    // Kept to tell later whether another dialog was loaded, and to reach this one's Cancel
    // responder while it is open.
    ScriptedDialog* shown = host.last;
    SetAmount(0.3f);
    EXPECT_EQ(Read(doc), at03);

    // A second dialog of either form is refused and the open run stays.
    bool ran = false;
    host.work = [&] { return ran = true, 1; };
    Fx::showEffectDialog<Fx::SmartBlurDialog>(Fx::kSmartBlurLayout);
    Fx::showEffectDialogModeless<Fx::SmartBlurDialog>(Fx::kSmartBlurLayout, false);
    EXPECT_FALSE(ran);
    // The layout is one the host knows, so loading it would have replaced last. That it has not
    // changed shows both dialogs were refused before a layout was loaded.
    EXPECT_EQ(host.last, shown);
    EXPECT_TRUE(manager->runOpen());
    EXPECT_EQ(Read(doc), at03) << "the open dialog's preview is untouched";
    // Fails if the refused dialogs took the open dialog's amount source away with them.
    SetAmount(0.3f);

    // Closes the dialog, so shown is not followed after this line.
    Click(shown->cancel);
    EXPECT_EQ(SemiModalDialog::current(), nullptr);
    EXPECT_EQ(Read(doc), original) << "Cancel takes the preview back";
    EXPECT_EQ(Steps(doc), steps);
    EXPECT_FALSE(manager->runOpen());

    Fx::showEffectDialogModeless<Fx::SmartBlurDialog>(Fx::kSmartBlurLayout, false);
    ASSERT_NE(SemiModalDialog::current(), nullptr);
    SetAmount(0.3f);
    EXPECT_EQ(Read(doc), at03);
    // The second opening loaded a new dialog, so its OK responder is reached through host.last and
    // not through the earlier pointer.
    Click(host.last->ok);
    EXPECT_EQ(SemiModalDialog::current(), nullptr);
    EXPECT_EQ(Read(doc), at03);
    EXPECT_EQ(Steps(doc), steps + 1);
    Picture::undo(false);
    EXPECT_EQ(Read(doc), original);
}

// The effects' dialog entries as tests/data/effects/effect_dialog_entries.tsv
// holds them, in the table's order, under lines saying how the list is
// written, how many entries there are and how many open a dialog of their
// own (a show function), and the fields.
std::string EffectDialogList() {
    // Indexed by the number of the entry's form, so the words must stand in the order of the
    // enum's values. The test checks that each form is below 3 before it builds the list.
    static const char* const kForms[] = {"modal", "semiModal", "own"};
    std::string rows;
    size_t withDialog = 0;
    for (const Fx::EffectDialogEntry& entry : Fx::effect_dialog_entries()) {
        // Counts the entries with a modal show function; the semi-modal one has a column of its
        // own but no count in the heading.
        withDialog += entry.modal != nullptr ? 1 : 0;
        // An entry may have no command. It is written as a dash, since a std::string must not be
        // made from a null pointer.
        rows += std::string(entry.command ? entry.command : "-") + "\t" + entry.dialogClass + "\t" +
                kForms[size_t(entry.form)] + "\t" + (entry.checkLayer ? "1" : "0") + "\t" +
                (entry.modal ? "1" : "0") + "\t" + (entry.semiModal ? "1" : "0") + "\n";
    }
    // The counts stand above the rows, so the rows are gathered first and joined on at the end.
    // Any change to this text makes the golden file differ and need writing again.
    return "# The effects' dialog entries in the table's order.\n"
           "# Written from the table by ORVELLA_UPDATE_GOLDEN=1 build/test/tests/test_effects "
           "--gtest_filter=EffectsDialogTest.TheEntryTable*\n"
           "# " +
           std::to_string(Fx::effect_dialog_entries().size()) + " entries, " + std::to_string(withDialog) +
           " with a modal show function.\n"
           "# command\tdialog class\tform\tchecks the layer\tmodal show\tsemi-modal show\n" +
           rows;
}

TEST_F(EffectsDialogTest, TheEntryTableAndTheMenuItemsTwoForms) {
    std::set<std::string> commands;
    for (const Fx::EffectDialogEntry& entry : Fx::effect_dialog_entries()) {
        ASSERT_NE(entry.layout, nullptr);
        // rfind with position 0 looks at the start of the text alone, so a result of 0 means the
        // layout's name begins with that prefix.
        EXPECT_EQ(std::wstring(entry.layout).rfind(L"EffectsManager/", 0), 0u) << entry.dialogClass;
        // Two entries with one command would make the lookup by command ambiguous. Entries without
        // a command are not compared, so there may be several of them.
        if (entry.command != nullptr) EXPECT_TRUE(commands.insert(entry.command).second) << entry.command;
        // Must hold before EffectDialogList is called below, which uses the form as an index into
        // three words.
        ASSERT_LT(size_t(entry.form), 3u) << entry.dialogClass;
    }
    // Only the dialogs that exist have show functions: the list written
    // from the table names each entry with its forms and counts them.
    if (orvella_test::CompareGoldenText("effects/effect_dialog_entries.tsv", EffectDialogList()))
        GTEST_SKIP() << "wrote effects/effect_dialog_entries.tsv";
    const Fx::EffectDialogEntry* smart = Fx::find_effect_dialog_entry("MenuFocus|Smart_Blur");
    ASSERT_NE(smart, nullptr);
    EXPECT_EQ(smart->form, Fx::EffectDialogForm::modal);
    const Fx::EffectDialogEntry* popArt = Fx::find_effect_dialog_entry("MenuEsoterica|Pop_Art_Fill");
    ASSERT_NE(popArt, nullptr);
    EXPECT_EQ(popArt->form, Fx::EffectDialogForm::semiModal);
    EXPECT_NE(popArt->semiModal, nullptr);
    // The loop variable is a reference, so the address kept is that of the table's entry and not
    // of a copy that ends with the loop.
    const Fx::EffectDialogEntry* planned = nullptr;
    for (const Fx::EffectDialogEntry& entry : Fx::effect_dialog_entries())
        if (std::string(entry.dialogClass) == "PosterizePluginsDlg") planned = &entry;
    ASSERT_NE(planned, nullptr);
    EXPECT_FALSE(Fx::show_effect_dialog_entry(*planned, false)) << "a planned entry shows nothing";

    // The menu item: modal by default, semi-modal with the modifier held.
    Fx::attach_effect_dialogs();
    int shownModally = 0;
    // Counts the modal runs and returns 0, so each is cancelled and the document stays as it was.
    host.work = [&] { return ++shownModally, 0; };
    CMDParams params;
    ASSERT_TRUE(execute_command("MenuFocus|Smart_Blur", params));
    EXPECT_EQ(shownModally, 1);
    EXPECT_EQ(SemiModalDialog::current(), nullptr);
    // Plays the held modifier: the same command must now open the semi-modal form, so the modal
    // count stays at 1 and a current dialog appears.
    host.alternate = true;
    ASSERT_TRUE(execute_command("MenuFocus|Smart_Blur", params));
    EXPECT_EQ(shownModally, 1);
    ASSERT_NE(SemiModalDialog::current(), nullptr) << "the other form";
    Click(host.last->cancel);
    EXPECT_EQ(Read(doc), original);
}


// The dialogs whose float sliders each feed one field of their record: what
// a kept value does at opening, what each slider's change and reset does to
// the record and the previews, and that closing lets the sources go.
struct SliderCase {
    // The name the logging effect is registered under in place of the real one, so that the
    // dialog's passes reach the log.
    const char* effect;
    // Makes a new dialog at each call. Making it also registers its sources, which is why the kept
    // values have to be waiting before the call.
    std::function<std::unique_ptr<Fx::EffectsDialog>()> make;
    // The names set the order for all the value lists below: position i in each belongs to
    // names[i], so the lists must be equally long.
    std::vector<const char*> names;
    // The record's slider fields, in the order of `names`.
    std::function<std::vector<float>(const Fx::IEffectArguments*)> read;
    std::vector<float> defaults;
    // Each must differ from the slider's default, and from the held value where there is one,
    // because setting a source to the value it already has gives no preview and the counts would
    // be off.
    std::vector<float> moved;   // a value in range for each slider
    std::vector<float> refused; // a kept value the effect would refuse
    bool refusedGoesBack;       // false: a refused kept value is previewed as it is
    // How many passes setupEffect makes by itself, the same with default and with refused kept
    // values; 0 where the dialog opens without showing a result.
    int previewsAtOpening;
    // Where a slider's value is converted on its way into the record (whole
    // numbers, hundredths): the record's values for the defaults, the moved
    // and the refused values. Empty: the record holds the sliders' values.
    struct InRecord {
        // For example, the Super Soften radius is held times 65536: 3 is 196608 and 2.5 is 163840,
        // while -1 gives -65536, plus a half -65535.5, cut toward zero to -65535. For Fade, 0.456
        // becomes 0.46 and 1.5 is held to 1.
        std::vector<float> defaults, moved, refused;
    } inRecord{};
    // Where a value out of range is held to it, at opening and on a move,
    // and the slider shows the value used: the refused values as held.
    std::vector<float> refusedHeld{};

    // This and the two functions after it fall back to the slider's own values list by list, so a
    // case without conversion can leave inRecord empty.
    const std::vector<float>& recordedDefaults() const {
        return inRecord.defaults.empty() ? defaults : inRecord.defaults;
    }
    const std::vector<float>& recordedMoved() const { return inRecord.moved.empty() ? moved : inRecord.moved; }
    const std::vector<float>& recordedRefused() const {
        return inRecord.refused.empty() ? refused : inRecord.refused;
    }
};

// An effect that keeps the slider fields of every pass it is asked to run.
struct PassLog : Fx::Effect {
    explicit PassLog(std::function<std::vector<float>(const Fx::IEffectArguments*)> read) : read(std::move(read)) {}
    // Copies the fields at the moment of the pass, since the record goes on changing with the
    // sliders. It draws nothing and reports success, so the tests see what was asked for and not
    // how it looks.
    bool execute(Fx::IEffectArguments* a, Rect*, bool, bool, bool) override {
        passes.push_back(read(a));
        return true;
    }
    bool record(Fx::IEffectArguments*) override { return true; }
    std::function<std::vector<float>(const Fx::IEffectArguments*)> read;
    std::vector<std::vector<float>> passes;
};

// The cast is not checked: Args must be the very record type the case's dialog uses, or the read
// is undefined.
template <class Args> const Args& As(const Fx::IEffectArguments* a) { return *static_cast<const Args*>(a); }

// The cases are filled in by position, in the order of SliderCase's members; the last two,
// inRecord and refusedHeld, are left out where they do not apply. A new case must list its names,
// its read function and its values in one common order.
std::vector<SliderCase> SliderCases() {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    return {
        {Fx::kSketchName, [] { return std::make_unique<Fx::DeclaredEffectDialog<Fx::SketchArguments, Fx::SwitchedPreviewDialog>>(); },
         {Fx::kSketchSensitivityName, Fx::kSketchSmoothingName, Fx::kSketchGrainName, Fx::kSketchThresholdHighName,
          Fx::kSketchThresholdLowName},
         [](const Fx::IEffectArguments* a) {
             // Sketch takes kept values as they are: -7 and 9 reach the record unchanged and are
             // previewed once at opening.
             const Fx::SketchSettings& s = As<Fx::SketchArguments>(a).settings;
             return std::vector<float>{s.sensitivity, s.smoothing, s.grain, s.thresholdHigh, s.thresholdLow};
         },
         {1.66f, 3.11f, 0.0f, 0.12f, 0.68f},
         {2.5f, 1.5f, 0.5f, 0.4f, 0.3f},
         {-7.0f, -7.0f, -7.0f, 9.0f, 9.0f},
         false,
         1},
        {Fx::kMatchPaletteName, [] { return std::make_unique<Fx::MatchPaletteDialog>(); },
         {Fx::kMatchPaletteColorName, Fx::kMatchPaletteColorVarianceName, Fx::kMatchPaletteBrightnessName,
          Fx::kMatchPaletteBrightnessVarianceName, Fx::kMatchPaletteAmountName},
         [](const Fx::IEffectArguments* a) {
             // This dialog makes no preview at opening, but each later change of a slider still
             // gives one. The refused values lie just outside the range or are not a number, and
             // all go back.
             const auto& m = As<Fx::MatchPaletteArguments>(a);
             return std::vector<float>{m.color, m.colorVariance, m.brightness, m.brightnessVariance, m.amount};
         },
         {0.0f, 0.0f, 0.0f, 0.0f, 1.0f},
         {0.5f, -0.5f, 0.25f, 0.75f, 0.125f},
         {1.5f, -1.5f, nan, 1.25f, -0.25f},
         true,
         0},
        {Fx::kSharpenName, [] { return std::make_unique<Fx::SharpenDialog>(); },
         {Fx::kSharpenAmountName, Fx::kSharpenHighlightName, Fx::kSharpenShadowName},
         [](const Fx::IEffectArguments* a) {
             // The slider values lie in the record's image part. The refused 100.5 and -0.25 are
             // each a little out of range, and the third is not a number.
             const auto& s = As<Fx::SharpenArguments>(a).image;
             return std::vector<float>{s.amount, s.highlight, s.shadow};
         },
         {1.0f, 1.0f, 1.0f},
         {12.5f, 0.25f, 0.5f},
         {100.5f, nan, -0.25f},
         true,
         1},
        {Fx::kBrightnessContrastName, [] { return std::make_unique<Fx::DeclaredEffectDialog<Fx::BrightnessContrastArgs, Fx::SwitchedPreviewDialog>>(); },
         {Fx::kBrightnessContrastBrightnessName, Fx::kBrightnessContrastContrastName},
         [](const Fx::IEffectArguments* a) {
             const auto& b = As<Fx::BrightnessContrastArgs>(a);
             return std::vector<float>{b.brightness, b.contrast};
         },
         {0.0f, 0.0f},
         {40.0f, -25.0f},
         {100.5f, nan},
         true,
         1},
        {Fx::kAdjustColorName, [] { return std::make_unique<Fx::AdjustColorDialog>(); },
         {Fx::AdjustColorDialog::kHueName, Fx::AdjustColorDialog::kSaturationName, Fx::AdjustColorDialog::kValueName},
         [](const Fx::IEffectArguments* a) {
             const auto& c = As<Fx::AdjustColorArguments>(a);
             return std::vector<float>{c.hue, c.saturation, c.value};
         },
         {0.0f, 0.0f, 0.0f},
         {0.25f, -0.5f, 0.75f},
         {7.0f, nan, -9.0f},
         false,
         1},
        {Fx::kAdjustSelectedColorsName, [] { return std::make_unique<Fx::AdjustSelectedColorsDialog>(); },
         {Fx::AdjustSelectedColorsDialog::kHueRangeName, Fx::AdjustSelectedColorsDialog::kHueFeatherName,
          Fx::AdjustSelectedColorsDialog::kSaturationRangeName, Fx::AdjustSelectedColorsDialog::kSaturationFeatherName,
          Fx::AdjustSelectedColorsDialog::kValueRangeName, Fx::AdjustSelectedColorsDialog::kValueFeatherName,
          Fx::AdjustSelectedColorsDialog::kReplaceHueName, Fx::AdjustSelectedColorsDialog::kReplaceSaturationName,
          Fx::AdjustSelectedColorsDialog::kReplaceValueName},
         [](const Fx::IEffectArguments* a) {
             // The fields are brought to float for comparing with the slider values. The order is
             // range and feather for hue, saturation and value, then the three replacement values.
             const auto& c = As<Fx::AdjustSelectedColorsArguments>(a);
             return std::vector<float>{float(c.hueEdge),        float(c.hueFeather), float(c.saturationEdge),
                                       float(c.saturationFeather), float(c.valueEdge), float(c.valueFeather),
                                       float(c.hue),            float(c.saturation), float(c.value)};
         },
         {0.2f, 0.1f, 1.0f, 0.5f, 1.0f, 0.5f, 0.0f, 0.0f, 0.0f},
         {1.5f, 0.25f, 0.5f, 0.75f, 2.0f, 1.0f, -0.5f, 1.25f, -1.0f},
         {2.5f, -0.125f, nan, 1.5f, -1.0f, 2.0f, 0.75f, -1.5f, 1.5f},
         true,
         1},
        {Fx::kDepthOfFieldName, [] { return std::make_unique<Fx::DepthOfFieldDialog>(); },
         {Fx::DepthOfFieldArguments::kMaximumName, Fx::DepthOfFieldArguments::kMinimumName},
         [](const Fx::IEffectArguments* a) {
             // A negative and a not-a-number value are both kept as they are here, so SameValues
             // has to take two NaNs as equal.
             const auto& d = As<Fx::DepthOfFieldArguments>(a);
             return std::vector<float>{d.maximum, d.minimum};
         },
         {20.0f, 1.0f},
         {12.5f, 3.0f},
         {-5.0f, nan},
         false,
         1},
        {Fx::kExpressTextureName, [] { return std::make_unique<Fx::ExpressTextureDialog>(); },
         {Fx::ExpressTextureDialog::kThresholdName, Fx::ExpressTextureDialog::kGrainName,
          Fx::ExpressTextureDialog::kContrastName},
         [](const Fx::IEffectArguments* a) {
             // The grain slider feeds thresh2, so the fields are read in the order of the sliders
             // and not matched by name.
             const auto& e = As<Fx::ExpressTextureArguments>(a);
             return std::vector<float>{float(e.thresh1), float(e.thresh2), float(e.contrast)};
         },
         {1.1f, 0.8f, 3.0f},
         {0.5f, 4.0f, 0.0f},
         {4.5f, nan, -0.25f},
         true,
         1},
        {Fx::kMotionBlurName, [] { return std::make_unique<Fx::DeclaredEffectDialog<Fx::MotionBlurArguments, Fx::SwitchedPreviewDialog>>(); },
         {Fx::kMotionBlurRadiusName, Fx::kMotionBlurAngleName, Fx::kMotionBlurThinnessName},
         [](const Fx::IEffectArguments* a) {
             const auto& m = As<Fx::MotionBlurArguments>(a);
             return std::vector<float>{m.radius, m.angle, m.thinness};
         },
         {10.0f, 0.0f, 0.1f},
         {12.0f, 0.5f, 0.25f},
         {-4.0f, nan, 7.0f},
         false,
         1},
        {Fx::kDistressName, [] { return std::make_unique<Fx::DistressDialog>(); },
         {Fx::DistressDialog::kEdgeSizeName, Fx::DistressDialog::kEdgeAmountName, Fx::DistressDialog::kSmoothingName,
          Fx::DistressDialog::kVarianceName, Fx::DistressDialog::kThresholdName},
         [](const Fx::IEffectArguments* a) {
             // The lists show where the limits lie for some sliders: an edge amount of 0.01 is
             // taken and 1.5 refused, a threshold of 3 is taken and 3.5 refused.
             const auto& d = As<Fx::DistressArguments>(a);
             return std::vector<float>{d.edgeSize, d.edgeAmount, d.smoothing, d.variance, d.threshold};
         },
         {12.0f, 0.5f, 3.0f, 0.6f, 0.5f},
         {100.0f, 0.01f, 1.0f, 2.0f, 3.0f},
         {0.05f, 1.5f, nan, 0.0f, 3.5f},
         true,
         1},
        {Fx::kSoftenName, [] { return std::make_unique<Fx::SoftenDialog>(); },
         {Fx::kSoftenAmountName},
         [](const Fx::IEffectArguments* a) { return std::vector<float>{As<Fx::SoftenArguments>(a).image.amount}; },
         {15.53f},
         {40.0f},
         {100.5f},
         true,
         1},
        {Fx::kHighpassName, [] { return std::make_unique<Fx::HighpassDialog>(); },
         {Fx::kHighpassAmountName},
         [](const Fx::IEffectArguments* a) { return std::vector<float>{As<Fx::HighpassArguments>(a).image.amount}; },
         {3.0f},
         {7.5f},
         {nan},
         true,
         1},
        {Fx::kCameraMotionBlurName, [] { return std::make_unique<Fx::CameraMotionBlurDialog>(); },
         {Fx::kCameraMotionBlurBiasName},
         [](const Fx::IEffectArguments* a) {
             return std::vector<float>{float(As<Fx::CameraMotionBlurArguments>(a).bias)};
         },
         {0.1f},
         {0.75f},
         {-3.0f},
         false,
         1},
        {Fx::kZoomBlurName, [] { return std::make_unique<Fx::ZoomBlurDialog>(); },
         {Fx::ZoomBlurDialog::kAmountName},
         [](const Fx::IEffectArguments* a) { return std::vector<float>{float(As<Fx::ZoomBlurArguments>(a).amount)}; },
         {0.1f},
         {0.6f},
         {5.0f},
         false,
         1},
        {Fx::kGradExpName, [] { return std::make_unique<Fx::GradExpDialog>(); },
         {Fx::kGradExpBiasName},
         [](const Fx::IEffectArguments* a) { return std::vector<float>{float(As<Fx::GradExpArguments>(a).bias)}; },
         {0.0f},
         {0.25f},
         {1.5f},
         true,
         1},
        // An amount of 0 shows no preview at opening.
        {Fx::kSmartBlurName, [] { return std::make_unique<Fx::SmartBlurDialog>(); },
         {Fx::SmartBlurDialog::kAmountName},
         [](const Fx::IEffectArguments* a) { return std::vector<float>{As<Fx::SmartBlurArguments>(a).amount}; },
         {0.0f},
         {0.5f},
         {-1.0f},
         false,
         0},
        {Fx::kColorOverlayName, [] { return std::make_unique<Fx::ColorOverlayDialog>(); },
         {Fx::ColorOverlayDialog::kOpacityName},
         [](const Fx::IEffectArguments* a) {
             return std::vector<float>{float(As<Fx::ColorOverlayArguments>(a).opacity)};
         },
         {1.0f},
         {-0.25f},
         {3.0f},
         false,
         1},
        {Fx::kEqualizeName, [] { return std::make_unique<Fx::EqualizeDialog>(); },
         {Fx::kEqualizeBlackName, Fx::kEqualizeWhiteName, Fx::kEqualizeGammaName},
         [](const Fx::IEffectArguments* a) {
             // The three values are independent here: black at -2, a white that is not a number
             // and a gamma of 9 are all shown as kept.
             const auto& e = As<Fx::EqualizeArgs>(a);
             return std::vector<float>{e.black, e.white, e.gamma};
         },
         {0.0f, 1.0f, 0.5f},
         {0.25f, 0.75f, 0.375f},
         {-2.0f, nan, 9.0f},
         false,
         1},
        // Whole levels toward zero, held to 16 bits (not a number: 0).
        {Fx::kPosterizeName, [] { return std::make_unique<Fx::DeclaredEffectDialog<Fx::PosterizeArguments>>(); },
         {Fx::kPosterizeLevelsName},
         [](const Fx::IEffectArguments* a) { return std::vector<float>{float(As<Fx::PosterizeArguments>(a).levels)}; },
         {8.0f},
         {5.75f},
         {nan},
         false,
         1,
         {{8.0f}, {5.0f}, {0.0f}}},
        // The amount in whole hundredths, held to 0 to 1.
        {Fx::kFadeName, [] { return std::make_unique<Fx::FadeDialog>(); },
         {Fx::kFadeAmountName},
         [](const Fx::IEffectArguments* a) { return std::vector<float>{As<Fx::FadeArguments>(a).amount}; },
         {0.0f},
         {0.456f},
         {1.5f},
         false,
         1,
         {{0.0f}, {0.46f}, {1.0f}}},
        // The radius in 16.16 pixels, rounded toward zero after adding a half.
        {Fx::kSuperSoftenName, [] { return std::make_unique<Fx::DeclaredEffectDialog<Fx::SuperSoftenArguments>>(); },
         {Fx::kSuperSoftenPixelsName},
         [](const Fx::IEffectArguments* a) { return std::vector<float>{float(As<Fx::SuperSoftenArguments>(a).radius)}; },
         {3.0f},
         {2.5f},
         {-1.0f},
         false,
         1,
         {{196608.0f}, {163840.0f}, {-65535.0f}}},
        // Whole numbers toward zero, held to each field's bits; the pattern
        // number counts from 1, the record's index from 0.
        {Fx::kMazeName, [] { return std::make_unique<Fx::MazeDialog>(); },
         {Fx::kMazePatternNumberName, Fx::kMazeSeedName, Fx::kMazeThicknessName},
         [](const Fx::IEffectArguments* a) {
             // With the moved values, pattern 3.75 is cut to 3 and stored as index 2, seed 12345.5
             // becomes 12345 and thickness 6.5 becomes 6. With the refused ones, not a number
             // gives index 0, -5.5 is cut to -5 and 1.0e9 is held to 32767.
             const Fx::MazeSettings& m = As<Fx::MazeArguments>(a).maze;
             return std::vector<float>{float(m.patternNumber), float(m.seed), float(m.thickness)};
         },
         {1.0f, 1.0f, 4.0f},
         {3.75f, 12345.5f, 6.5f},
         {nan, -5.5f, 1.0e9f},
         false,
         1,
         {{0.0f, 1.0f, 4.0f}, {2.0f, 12345.0f, 6.0f}, {0.0f, -5.0f, 32767.0f}}},
        // Held to 1 up to each one's most, not a number to 1.
        {Fx::kBlobsName, [] { return std::make_unique<Fx::EsotericaBlobsDialog>(); },
         {Fx::EsotericaBlobsDialog::kCountName, Fx::EsotericaBlobsDialog::kMinSizeName,
          Fx::EsotericaBlobsDialog::kMaxSizeName, Fx::EsotericaBlobsDialog::kSubsampleName},
         [](const Fx::IEffectArguments* a) {
             // The one case with refusedHeld: the slider itself is corrected, so the record and
             // the slider agree and inRecord stays empty. A maximum size of 1.0e6 is held to 1000,
             // and a count that is not a number becomes 1.
             const auto& b = As<Fx::BlobsArguments>(a);
             return std::vector<float>{b.numberOfBlobs, b.minSize, b.maxSize, b.subsample};
         },
         {40.0f, 50.0f, 70.0f, 4.0f},
         {12.0f, 2.5f, 999.0f, 200.0f},
         {nan, 0.0f, 1.0e6f, -3.0f},
         false,
         1,
         {},
         {1.0f, 1.0f, 1000.0f, 1.0f}},
    };
}

// Equal as the record holds them, a NaN equal to a NaN.
bool SameValues(const std::vector<float>& a, const std::vector<float>& b) {
    // Lists of different length are unequal, so a read function that returns too few fields is
    // noticed. The values are compared exactly, with no tolerance.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!(a[i] == b[i] || (std::isnan(a[i]) && std::isnan(b[i])))) return false;
    return true;
}

// Gives null both for a name that is not registered and for a source that does not hold a float.
DB::TypedDataSource<float>* FloatSource(const char* name) {
    return dynamic_cast<DB::TypedDataSource<float>*>(Source(name));
}

// Values kept from an earlier session: each named source takes its value as
// it is registered, the way a restore from the preference store reaches it
// before the dialog's own code runs.
class KeptValues {
public:
    // Must be built before the dialog, as each listener waits for a name that is registered later.
    // The listeners are held by pointer, so their addresses stay the same while the vector grows.
    KeptValues(const std::vector<const char*>& names, const std::vector<float>& values) {
        for (size_t i = 0; i < names.size(); ++i) {
            restores.push_back(std::make_unique<Restore>(names[i], values[i]));
            DB::DataSourceRegistry::instance()->wait(names[i], restores.back().get());
        }
    }
    // True once each named source has been registered and met its listener. A false result means
    // the dialog did not register a name, and the test would have been checking defaults.
    bool allRestored() const {
        for (const auto& r : restores)
            if (!r->done) return false;
        return true;
    }

private:
    struct Restore final : DB::IDataListener {
        Restore(const char* name, float value) : name(name), value(value) {}
        void onSourceChanged(const DB::IDataSource*) override {
            if (done) return;
            // Set before the value is, because setValue can tell the listeners again and this one
            // must not set it a second time.
            done = true;
            if (DB::TypedDataSource<float>* source = FloatSource(name)) source->setValue(value, nullptr);
        }
        const char* name;
        float value;
        bool done = false;
    };
    std::vector<std::unique_ptr<Restore>> restores;
};

// Like the fixture above but without a scripted host: the dialogs are made and driven directly,
// and the picture does not matter because the registered effect just logs its passes.
class EffectSliderFamilies : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        doc = Shown(16, 12);
        area = new Doc::EditArea(Zantiq::Orvella::Platform::Rect{0, 0, 100, 100}, *doc, nullptr);
        Doc::EditArea::SetCurrent(area);
    }
    void TearDown() override {
        // Cleared before the area is deleted, for the same reason as in the fixture above.
        Doc::EditArea::SetCurrent(nullptr);
        delete area;
        EffectsTest::TearDown();
    }
    PassLog* Register(const SliderCase& c) {
        auto log = std::make_unique<PassLog>(c.read);
        // The log moves into the manager's ownership on the next line, so the pointer for reading
        // it is taken first.
        PassLog* kept = log.get();
        EXPECT_TRUE(manager->registerEffect(c.effect, std::move(log)));
        return kept;
    }
    Picture::canvas* doc = nullptr;
    Doc::EditArea* area = nullptr;
};

TEST_F(EffectSliderFamilies, EachSliderFeedsItsFieldWithOnePreviewAndResetPutsTheDefaultsBack) {
    for (const SliderCase& c : SliderCases()) {
        SCOPED_TRACE(c.effect);
        PassLog* log = Register(c);
        std::unique_ptr<Fx::EffectsDialog> dialog = c.make();
        ASSERT_TRUE(dialog->setupEffect());
        // An ASSERT, because the later counts and the reading of the last pass have no meaning if
        // the opening went wrong.
        ASSERT_EQ(int(log->passes.size()), c.previewsAtOpening);
        EXPECT_TRUE(SameValues(c.read(dialog->getParams()), c.recordedDefaults()));
        // A dialog that opens without a preview has an empty log, and back() on an empty vector is
        // undefined.
        if (!log->passes.empty()) EXPECT_TRUE(SameValues(log->passes.back(), c.recordedDefaults()));

        // Each slider in turn: its field only, one preview each.
        std::vector<float> now = c.recordedDefaults();
        for (size_t i = 0; i < c.names.size(); ++i) {
            SCOPED_TRACE(c.names[i]);
            DB::TypedDataSource<float>* source = FloatSource(c.names[i]);
            ASSERT_NE(source, nullptr);
            const size_t before = log->passes.size();
            source->setValue(c.moved[i], nullptr);
            // The expected value is the one the record holds, which may differ from the slider's:
            // a Posterize slider at 5.75 is 5 levels in the record.
            now[i] = c.recordedMoved()[i];
            ASSERT_EQ(log->passes.size(), before + 1);
            EXPECT_TRUE(SameValues(log->passes.back(), now));
            // The same value again is no change: no preview.
            source->setValue(c.moved[i], nullptr);
            EXPECT_EQ(log->passes.size(), before + 1);
            // In the cases without refusedHeld an out-of-range value is not tried on a move, but
            // just at opening, in the next test.
            if (c.refusedHeld.empty()) continue;
            // A value out of range: held, shown as held, one preview.
            source->setValue(c.refused[i], nullptr);
            now[i] = c.refusedHeld[i];
            EXPECT_TRUE(SameValues({source->getValue()}, {c.refusedHeld[i]}));
            // Writing the held value back to the slider is itself a change of the source, yet it
            // must not cause another preview.
            ASSERT_EQ(log->passes.size(), before + 2);
            EXPECT_TRUE(SameValues(log->passes.back(), now));
        }

        // Reset as the layout does it: each source back to its default, a
        // preview for each, then the dialog's one preview of all.
        size_t before = log->passes.size();
        for (size_t i = 0; i < c.names.size(); ++i) {
            auto* resettable = dynamic_cast<DB::IDataSourceResettable*>(Source(c.names[i]));
            ASSERT_NE(resettable, nullptr);
            resettable->reset();
            now[i] = c.recordedDefaults()[i];
            // Each source stands away from its default at this point, so each reset is a real
            // change and gives its one preview.
            ASSERT_EQ(log->passes.size(), before + i + 1);
            EXPECT_TRUE(SameValues(log->passes.back(), now));
        }
        before = log->passes.size();
        // All the sources are at their defaults by now, so this pass comes from the dialog's own
        // reset and not from a slider.
        dialog->onResetEffect(nullptr, nullptr);
        ASSERT_EQ(log->passes.size(), before + 1);
        EXPECT_TRUE(SameValues(log->passes.back(), c.recordedDefaults()));

        // Closing lets every slider source go.
        dialog->cancelEffect();
        dialog.reset();
        for (const char* name : c.names) EXPECT_EQ(Source(name), nullptr) << name;
        // Ends this case's effect before the next one registers its own with the same manager.
        manager->deleteEffect();
    }
}

TEST_F(EffectSliderFamilies, AKeptValueTheEffectWouldRefuseGoesBackToItsDefaultOrIsPreviewedAsItIs) {
    for (const SliderCase& c : SliderCases()) {
        SCOPED_TRACE(c.effect);
        PassLog* log = Register(c);
        std::unique_ptr<Fx::EffectsDialog> dialog;
        {
            // In force while the dialog is being made, which is when the sources are registered.
            // The block ends before setupEffect, so no later value comes from these listeners.
            KeptValues kept(c.names, c.refused);
            dialog = c.make();
            // Checked before setupEffect: the kept values are already in the sources when the
            // dialog first judges them.
            ASSERT_TRUE(kept.allRestored());
        }
        ASSERT_TRUE(dialog->setupEffect());
        ASSERT_EQ(int(log->passes.size()), c.previewsAtOpening);
        // What the sliders should show after opening: the held value where there is one, otherwise
        // the default if the dialog puts it back, otherwise the refused value itself.
        const std::vector<float>& opened = !c.refusedHeld.empty() ? c.refusedHeld
                                           : c.refusedGoesBack    ? c.defaults
                                                                  : c.refused;
        // The same choice for the record, in its converted values. The two can differ: a kept Fade
        // amount of 1.5 stays on the slider while the record holds 1.
        EXPECT_TRUE(SameValues(c.read(dialog->getParams()), !c.refusedHeld.empty() ? c.refusedHeld
                                                            : c.refusedGoesBack    ? c.recordedDefaults()
                                                                                   : c.recordedRefused()));
        for (size_t i = 0; i < c.names.size(); ++i)
            EXPECT_TRUE(SameValues({FloatSource(c.names[i])->getValue()}, {opened[i]})) << c.names[i];
        // A value in range, also kept, stays.
        dialog->cancelEffect();
        dialog.reset();
        manager->deleteEffect();
        // The second half starts afresh with a new log and a new dialog, so nothing from the
        // refused values can carry over.
        log = Register(c);
        {
            KeptValues kept(c.names, c.moved);
            dialog = c.make();
            ASSERT_TRUE(kept.allRestored());
        }
        ASSERT_TRUE(dialog->setupEffect());
        // Values in range must come through the opening unchanged but for the usual conversion; a
        // dialog that always went back to its defaults would pass the first half in some cases and
        // fail here.
        EXPECT_TRUE(SameValues(c.read(dialog->getParams()), c.recordedMoved()));
        dialog->cancelEffect();
        dialog.reset();
        manager->deleteEffect();
    }
}

} // namespace
} // namespace effects_test
