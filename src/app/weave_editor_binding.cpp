// The weave editor's palette and controls in the program: the host of the
// editor's operations (update dispatchers, questions), the sources its
// palette binds to, and the commands, functions and slider procedures of the
// weave controls.
#include "app/weave_editor_binding.h"

#include "app/framework_dialogs.h"
#include "app/missing_services.h"
#include "app/ux_bridge.h"
#include "commands/command_table.h"
#include "commands/control_procs.h"
#include "commands/item_name_rows.h"
#include "commands/palette_dispatch.h"
#include "commands/update_dispatch.h"
#include "content/types/weave_editor.h"
#include "content/types/weaving.h"
#include "databinding/data_source.h"
#include "databinding/palette_object_proxy.h"
#include "databinding/quiet_palette_object.h"
#include "platform/binding/data_binding_events.h"
#include "databinding/reflect_binding.h"
#include "platform/core/main_thread.h"
#include "platform/core/registered.h"
#include "platform/image/image_buffer.h"
#include "platform/strings/string_conversions.h"
#include "platform/strings/string_table.h"
#include "resources/string_lists.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Zantiq::Orvella::App {

namespace {

using namespace Zantiq::Orvella::Content;

// Width and height of the square preview in pixels, so showWeaving's buffer has 128 * 128 = 16384
// entries.
constexpr int kEditorPreviewSide = 128;

// The found flag decides, not the text: an entry that exists but is empty is returned as it is,
// and the fallback serves only a missing key.
std::wstring WeaveEditorText(const wchar_t* category, const wchar_t* key, const wchar_t* fallback) {
    bool found = false;
    std::wstring text = Platform::String::Table::instance()->getString(category, key, found);
    return found ? text : std::wstring(fallback);
}

// The editor palette's sources and the host of the editor's operations.
class WeaveEditorBinding : public IWeaveEditorHost {
public:
    WeaveEditorBinding()
        : mThreading("weave-editor-threading", std::wstring(), false),
          mTreadling("weave-editor-treadling", std::wstring(), false),
          mWarpColors("weave-editor-warp-colors", std::wstring(), false),
          mWeftColors("weave-editor-weft-colors", std::wstring(), false),
          mTieup("weave-editor-tieup", std::wstring(), false), mFiberType("weave-fiber-type", false, false),
          mSize("weave-editor-size", std::wstring(), false), mPreview("weave-editor-preview", nullptr, false),
          mSaveName("weave-save-name", std::wstring(), false), mApply(this) {
        // From here on a change of the fibre type source reaches onFiberType, which hands the new
        // value to the weave code.
        mFiberBinding.bind(&mFiberType, this, &WeaveEditorBinding::onFiberType, false);
    }

    // ---- IWeaveEditorHost
    void updateShort(int16_t category, int16_t value, bool flag) override {
        update_short_dispatcher(category, value, flag);
        // The size source holds rows and columns in one text, so a change of either rebuilds the
        // whole of it.
        if (category == kWeaveRowsCategory || category == kWeaveColumnsCategory) showSize();
    }
    void updateFixed(int16_t category, int32_t value, bool flag) override {
        update_fixed_dispatcher(category, value, flag);
    }
    void updateBool(int16_t category, bool value, bool flag) override {
        update_bool_dispatcher(category, value, flag);
        // The dispatcher does not replace the palette's own source here: the fibre type is also
        // written to mFiberType, so that both show the same state.
        if (category == kWeaveFiberTypeCategory) setPanelFiberType(value ? 1 : 0);
    }
    void updateVoid(int16_t category, bool flag) override { update_void_dispatcher(category, flag); }
    // Writes only when the value differs, and passes setValue the binding that leads to
    // onFiberType, where the other sources get null. When a change made in the palette comes back
    // through updateBool with the same value, the comparison ends the round trip.
    void setPanelFiberType(int type) override {
        const bool shaded = type != 0;
        if (mFiberType.getValue() != shaded) mFiberType.setValue(shaded, &mFiberBinding);
    }
    // The offered name goes into the source before the dialog runs, and the answer is read back
    // from that source. Any dialog result other than 1 gives an empty name, which the caller has
    // to take as no name given.
    std::wstring askWeaveName(const std::wstring& offered) override {
        mSaveName.setValue(offered, nullptr);
        if (RunFrameworkDialog(L"Save Weave") != 1) return {};
        return mSaveName.getValue();
    }
    int askReplaceWeave(const std::wstring& name) override {
        // Gantry dereferences sInstance, so without a framework the question is answered 0 here,
        // the same answer the headless framework gives.
        if (!UXBridge::sInstance) return 0;
        std::wstring text =
            WeaveEditorText(L"DITL5", L"replaceWarning", L"A weave named \"{-}\" exists already. Replace it?");
        // Only the first placeholder is replaced; 3 is the length of "{-}". A text without the
        // placeholder is shown unchanged.
        if (const std::size_t at = text.find(L"{-}"); at != std::wstring::npos) text.replace(at, 3, name);
        return Gantry<Framework::IMessageBox>()->ask(text, 5);
    }

    // Shows the current weaving in the palette: its texts, tie-up, fibre
    // type, size and preview.
    void showWeaving() {
        ORVELLA_ASSERT_MAIN_THREAD();
        weaving* w = weaving::instance();
        // Without a current weaving the palette keeps what it showed before.
        if (!w) return;
        mThreading.setValue(utf8_to_w(w->threading_text), nullptr);
        mTreadling.setValue(utf8_to_w(w->treadling_text), nullptr);
        mWarpColors.setValue(utf8_to_w(w->warp_color_text), nullptr);
        mWeftColors.setValue(utf8_to_w(w->weft_color_text), nullptr);
        mTieup.setValue(TieupText(w->tieup, w->treadle_count, w->shaft_count), nullptr);
        setPanelFiberType(w->render_type == kWeaveShaded ? 1 : 0);
        showSize();
        std::vector<uint32_t> pixels(std::size_t(kEditorPreviewSide) * kEditorPreviewSide);
        render_weaving_preview(pixels.data(), kEditorPreviewSide, kEditorPreviewSide, w);
        mImage.fromRawPixels(kEditorPreviewSide, kEditorPreviewSide, pixels.data(), 0xFF000000u);
        // The source holds the same buffer each time: it is told by hand.
        mPreview.getValueDirect() = &mImage;
        mPreview.notify(nullptr);
    }

    // The palette's texts become the current weaving's draft, which is then
    // recorded as Edit Weave records it.
    void applyDraft() {
        // Works on a local draft that starts as a copy of the current one, so whatever the palette
        // does not show keeps its value. The tie-up and then the four texts are checked before
        // apply_weaving_draft is called; a refusal on the way leaves the weaving as it was and the
        // user's texts in the palette.
        weaving* w = weaving::instance();
        if (!w) return;
        WeaveDraft draft = current_draft(*w);
        std::string error;
        if (!ParseTieupText(mTieup.getValue(), draft.tieup, error)) {
            Registered<IShellReporter>::get().report("the tie-up was not applied: " + error);
            return;
        }
        draft.threading = w_to_utf8(mThreading.getValue());
        draft.treadling = w_to_utf8(mTreadling.getValue());
        draft.warpColors = w_to_utf8(mWarpColors.getValue());
        draft.weftColors = w_to_utf8(mWeftColors.getValue());
        // A text the pattern language cannot expand would leave the cloth
        // without threads: it is refused, the draft kept.
        std::string which;
        int16_t code = 0;
        if (!draft_expands(draft, *w, &which, &code)) {
            std::wstring why;
            // Code 0 means the check gave no numbered reason. Then, or when the string list has no
            // entry for the code, the general wording stands in.
            if (code == 0 || !GetIndexString(why, 1, code)) why = L"it is empty or too long";
            Registered<IShellReporter>::get().report("the draft was not applied: the " + which +
                                                     " text does not expand (" + w_to_utf8(why) +
                                                     ")");
            return;
        }
        // Recording comes second and only after a successful apply, since edit_weaving takes no
        // draft and works from the current weaving.
        if (apply_weaving_draft(draft)) edit_weaving();
    }

private:
    void showSize() {
        // Columns come first: texts of 60 columns and 40 rows read "60 × 40".
        mSize.setValue(weave_cols_text() + L" \u00D7 " + weave_rows_text(), nullptr);
    }
    void onFiberType(const DataBinding::IDataSource*) { fiber_type_change_work(mFiberType.getValue()); }

    // Follows "Weave Preview": whoever changed the weaving (the editor, a
    // weave chosen in the weaves panel, a script), the palette shows it.
    class PreviewFollower : public DataBinding::QuietPaletteObject<> {
    public:
        explicit PreviewFollower(WeaveEditorBinding* owner) : mOwner(owner) {}
        // The flag is ignored: each update rereads the whole weaving, so the follower keeps no
        // state of its own beyond its owner.
        void Update(bool) override { mOwner->showWeaving(); }

    private:
        WeaveEditorBinding* mOwner;
    };

public:
    // Registers the follower once, however often the program starts.
    void follow() {
        if (mFollowing) return;
        // Keeps the result of the registration, so a failed attempt is tried again at the next
        // call while a successful one is not repeated.
        mFollowing = update_table_manager(true, kWeavePreviewCategory, &mFollower);
    }

private:
    // The palette's "Apply" button.
    class ApplyButton : public DataBinding::EventResponder {
    public:
        explicit ApplyButton(WeaveEditorBinding* owner) : EventResponder("weave-editor-apply"), mOwner(owner) {}
        ~ApplyButton() override { clear(); }
        void onClick(const DataBinding::IEventSender*, const DataBinding::IEventArguments*) override {
            mOwner->applyDraft();
        }

    private:
        WeaveEditorBinding* mOwner;
    };

    // These sources are declared before mFiberBinding because members are built in this order and
    // destroyed in reverse: the binding is constructed after mFiberType and goes away before it.
    DataBinding::DataSource<std::wstring> mThreading, mTreadling, mWarpColors, mWeftColors, mTieup;
    DataBinding::DataSource<bool> mFiberType;
    DataBinding::DataSource<std::wstring> mSize;
    DataBinding::DataSource<Platform::ImageBuffer*> mPreview;
    DataBinding::DataSource<std::wstring> mSaveName;
    DataBinding::ReflectBinding<WeaveEditorBinding> mFiberBinding;
    Platform::ImageBuffer mImage;
    ApplyButton mApply;
    PreviewFollower mFollower{this};
    bool mFollowing = false;
};

// Built at the first call, which InstallWeaveEditor makes, and kept until the program exits. The
// registry, the follower and the button hold plain pointers to this one object, so it must not be
// copied or moved.
WeaveEditorBinding& editorBinding() {
    static WeaveEditorBinding editor;
    return editor;
}

// Wraps an operation without parameters as a command handler. The operation is a template
// argument, so each instance is a plain function whose address attach_command can take.
template <void (*Operation)()> void RunWeaveCommand(const CMDParams&) { Operation(); }
void GetColorSetCommand(const CMDParams&) {
    if (!get_weaving_color_set())
        Registered<IShellReporter>::get().report(
            "no colour set could be made of the weave's colours");
}
void SaveWeaveCommand(const CMDParams&) { (void)save_weaving_btn(); }

// The fibre sliders' functions: store the value, then apply and record it.
struct WeaveFibreFunction {
    short number;
    void (*set)(int32_t);
    void (*respond)();
};
using Zantiq::Orvella::Commands::ItemNames::command_number;
// Each row ties a command number to its setter and to the procedure run after it;
// InstallWeaveEditor attaches every row, so a further fibre slider needs only a row here.
const WeaveFibreFunction kWeaveFibreFunctions[] = {
    {command_number("Set Weave H Scale"), set_fiber_h_scale, fiber_h_respond_proc},
    {command_number("Set Weave H Thickness"), set_fiber_h_thickness, fiber_h_thick_respond_proc},
    {command_number("Set Weave V Scale"), set_fiber_v_scale, fiber_v_respond_proc},
    {command_number("Set Weave V Thickness"), set_fiber_v_thickness, fiber_v_thick_respond_proc},
};
constexpr short kToggleWeaveFiberType = command_number("Toggle Weaving Fiber Type");

} // namespace

// Writes one group per treadle, any nonzero cell as 1. With 2 treadles and 3 shafts, rows {1,0,1}
// and {0,1,0} give "101 010". Counts are clamped to 1..32, the bounds of the block, so a count of
// 0 still yields one digit and 40 reads no further than 32.
std::wstring TieupText(const uint8_t (&tieup)[32][32], int treadles, int shafts) {
    treadles = std::clamp(treadles, 1, 32);
    shafts = std::clamp(shafts, 1, 32);
    std::wstring text;
    for (int t = 0; t < treadles; ++t) {
        if (t) text.push_back(L' ');
        for (int s = 0; s < shafts; ++s) text.push_back(tieup[t][s] ? L'1' : L'0');
    }
    return text;
}

// Inverse of TieupText, with tabs, line breaks and slashes accepted as separators too. Digit s of
// group t lands at 32 * t + s: "101 010" sets cells 0, 2 and 33. An empty text is valid and gives
// a block of zeros.
bool ParseTieupText(const std::wstring& text, std::array<uint8_t, 1024>& tieup, std::string& error) {
    std::array<uint8_t, 1024> read{};
    int row = 0, column = 0;
    bool inRow = false;
    for (wchar_t c : text) {
        if (c == L' ' || c == L'\t' || c == L'\n' || c == L'\r' || c == L'/') {
            // The row advances only when a group has just ended, so leading blanks and runs of
            // separators make no empty rows.
            if (inRow) ++row;
            inRow = false;
            column = 0;
            continue;
        }
        if (c != L'0' && c != L'1') {
            error = "a tie-up holds only 0, 1 and spaces";
            return false;
        }
        // Tested when a digit arrives, not at the separator: blanks after the 32nd group are
        // accepted, while a 33rd group or a 33rd digit in a group is refused before the index
        // could leave the block.
        if (row >= 32 || column >= 32) {
            error = "a tie-up has at most 32 treadles of 32 shafts";
            return false;
        }
        inRow = true;
        read[std::size_t(32 * row + column)] = c == L'1' ? 1 : 0;
        ++column;
    }
    // The caller's block is written only here, after the whole text was read, so a refused text
    // leaves it untouched.
    tieup = read;
    return true;
}

// Must run on the main thread. The host is registered and the follower started before any command
// is attached, so an operation started from a command finds its host in place.
void InstallWeaveEditor() {
    ORVELLA_ASSERT_MAIN_THREAD();
    Registered<IWeaveEditorHost>::set(&editorBinding());
    editorBinding().follow();
    attach_command("MenuWeavePal|Edit_Weave", &RunWeaveCommand<&edit_weaving>, nullptr);
    attach_command("MenuWeavePal|Save_Weave", &SaveWeaveCommand, nullptr);
    attach_command("MenuWeavePal|Get_Color_Set", &GetColorSetCommand, nullptr);
    attach_command("MenuWeavePal|Put_Color_Set", &RunWeaveCommand<&put_weaving_color_set>, nullptr);
    using namespace Zantiq::Orvella::Commands;
    PaletteActions& actions = PaletteActions::instance();
    // The lambda captures the row by value, so the handler does not depend on the loop's
    // reference. The value is stored first because respond takes no argument and can only work
    // from what was stored.
    for (const WeaveFibreFunction& f : kWeaveFibreFunctions)
        actions.attach(f.number, [f](const PaletteCall& call) {
            f.set(call.fixed);
            f.respond();
        });
    actions.attach(kToggleWeaveFiberType, [](const PaletteCall& call) { fiber_type_changeproc(call.value != 0); });
    // The classic sliders edit the settings in place, then apply them.
    ControlProcedures& procs = ControlProcedures::instance();
    procs.add<StuffingProc>("fiber_h_stuffer", &fiber_h_stuffer);
    procs.add<StuffingProc>("fiber_v_stuffer", &fiber_v_stuffer);
    procs.add<StuffingProc>("fiber_h_thick_stuffer", &fiber_h_thick_stuffer);
    procs.add<StuffingProc>("fiber_v_thick_stuffer", &fiber_v_thick_stuffer);
    procs.add<ChangeProc>("fiber_h_changeproc", &fiber_h_changeproc);
    procs.add<ChangeProc>("fiber_v_changeproc", &fiber_v_changeproc);
    procs.add<ChangeProc>("fiber_h_thick_changeproc", &fiber_h_thick_changeproc);
    procs.add<ChangeProc>("fiber_v_thick_changeproc", &fiber_v_thick_changeproc);
    // The controls start from the current weave.
    setup_fiber_scale_sliders();
    // Fills the palette at once instead of waiting for the next "Weave Preview" update to reach
    // the follower.
    editorBinding().showWeaving();
}

} // namespace Zantiq::Orvella::App
