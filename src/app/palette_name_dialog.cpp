/*
 * Runs the framework's modal name dialog in a loop, opening a new one for each try. The title,
 * caption and text are held in string sources with fixed names, and the typed name is read back
 * from its source after the dialog is released. These sources are made before the loop, so they
 * outlive each dialog and keep the text from one try to the next.
 */
#include "app/palette_name_dialog.h"

#include "app/ux_bridge.h"
#include "databinding/data_source.h"
#include "platform/core/main_thread.h"
#include "platform/services/user_experience_facets.h"
#include "platform/strings/string_table.h"

namespace Zantiq::Orvella::App {
namespace {

constexpr const wchar_t* kSection = L"Palette-Name";

std::wstring text(const wchar_t* key, const wchar_t* fallback) {
    bool found = false;
    std::wstring value = Platform::String::Table::instance()->getString(kSection, key, found);
    return found && !value.empty() ? value : std::wstring(fallback);
}

void setIfDifferent(DataBinding::DataSource<std::wstring>& source, const std::wstring& value) {
    if (source.getValue() != value) source.setValue(value, nullptr);
}

} // namespace

size_t palette_name_limit(PaletteNameMode mode) { return mode == PaletteNameMode::CustomPalette ? 31 : 63; }

bool do_palette_name_dlog(std::wstring& name, PaletteNameMode mode) {
    ORVELLA_ASSERT_MAIN_THREAD();
    const bool layout = mode == PaletteNameMode::PaletteLayout;
    DataBinding::DataSource<std::wstring> title("Dialog-Palette-Title", std::wstring(), false);
    DataBinding::DataSource<std::wstring> caption("Dialog-Palette-New", std::wstring(), false);
    setIfDifferent(title, layout ? text(L"TitleTwo", L"Save Palette Layout") : text(L"Title", L"Palette Name"));
    setIfDifferent(caption, layout ? text(L"NewPaletteLayout", L"Name of the new palette layout:")
                                   : text(L"NewPalette", L"Name of the custom palette:"));
    const size_t limit = palette_name_limit(mode);
    DataBinding::DataSource<std::wstring> edited("Dialog-Palette-Name", name, false);
    if (UXBridge::sInstance == nullptr) return false;
    for (;;) {
        Framework::IDialog* dialog = Gantry<Framework::IItemFactory>()->openDialog(L"Palette Name", 0);
        if (dialog == nullptr) return false;
        const int result = dialog->run();
        dialog->release();
        // Any result but 1 counts as a cancel, and name has not been written yet.
        if (result != 1) return false;
        const std::wstring typed = edited.getValue();
        if (typed.empty()) continue;
        if (typed.size() > limit) {
            std::wstring message =
                text(L"ExceedCharacterMessage", L"A name can be at most {-} characters long.");
            const std::wstring number = std::to_wstring(limit);
            // The search resumes behind the inserted number, so the loop ends whatever the text
            // holds. With the fallback text and limit 31, the marker at 22 becomes "31" and the
            // search goes on at 24.
            for (size_t at = message.find(L"{-}"); at != std::wstring::npos; at = message.find(L"{-}", at + number.size()))
                message.replace(at, 3, number);
            TKvoStringUTF8 shown(message);
            Gantry<Framework::IMessageBox>()->show(shown);
            // The next dialog starts from the shortened name: 40 characters typed for a custom
            // palette come back as the first 31.
            setIfDifferent(edited, typed.substr(0, limit));
            continue;
        }
        name = typed;
        return true;
    }
}

} // namespace Zantiq::Orvella::App
