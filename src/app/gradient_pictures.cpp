// Capture Gradient and Save Gradient: the canvas pixels a capture reads, the
// name dialogs and questions, the steps after a capture or a save, and the
// door through which script playback reaches them and the express line.
// (Express in Image's menu item opens its effect dialog.)
#include "app/gradient_pictures.h"
#include "app/shell_parts.h"

#include "app/framework_dialogs.h"
#include "app/missing_services.h"
#include "commands/command_table.h"
#include "content/types/current_gradient.h"
#include "content/types/gradient_capture.h"
#include "content/types/gradient_ramp.h"
#include "content/types/typed_libraries.h"
#include "databinding/data_source.h"
#include "effects/tonal/gradient_express_effect.h"
#include "picture/canvas.h"
#include "picture/selections_neighbour.h"
#include "picture/tile_store.h"
#include "platform/core/main_thread.h"
#include "platform/strings/kvo_string.h"
#include "platform/strings/letter_case.h"
#include "platform/strings/string_conversions.h"
#include "platform/strings/string_table.h"
#include "resources/alerts.h"
#include "script/gradient_tokens.h"
#include "script/playback.h"
#include "script/session.h"
#include "selection/selection_state.h"

#include <algorithm>
#include <cwctype>
#include <vector>

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace Zantiq::Orvella::App {

namespace {

using Content::Gradient;
using Content::GradientLibrary;
using DataBinding::DataSource;

// The caution alert before a saved gradient replaces one of the same name.
constexpr short kReplaceList = 222, kReplaceEntry = 174;

std::wstring TableString(const wchar_t* category, const wchar_t* key) {
    return Platform::String::Table::instance()->getString(category, key);
}

void Tell(const std::wstring& text) {
    // Without a presenter the default logs the text.
    (void)Resources::AlertPresenterSlot::get().showMessage(text, 1);
}

// Selects the gradient in the current library (installing it again when it
// is the selected one) and refreshes from the edited gradient.
void SelectAndRefresh(GradientLibrary& library, const std::wstring& key) {
    if (auto* item = dynamic_cast<Gradient*>(library.GetItem(key))) {
        if (library.GetSelected(true) == item) item->Select();
        else (void)library.SelectByKey(key);
    }
    Content::update_ramp_statics(Content::GetEditItem());
}

// Asks for a capture's name until the user cancels (false) or gives 1 to 31
// characters.
bool AskCaptureName(std::wstring& name) {
    DataSource<std::wstring> source("gradient-name-dialog", name, false);
    while (true) {
        const int answer = RunFrameworkDialog(L"Capture Gradient");
        name = source.getValue();
        if (answer != 1) return false;
        switch (Content::CheckGradientName(name)) {
        case Content::GradientNameCheck::accepted: return true;
        case Content::GradientNameCheck::tooLong: Tell(TableString(L"Capture-Gradient", L"WarningChar")); break;
        case Content::GradientNameCheck::empty: break;
        }
    }
}

// The n pixels of the capture rectangle's longer edge, as stored.
bool ReadCaptureLine(Picture::canvas* c, const Rect& r, std::vector<uint32_t>& samples) {
    const Content::GradientCaptureLine line = Content::GradientCaptureLineOf(r.right - r.left, r.bottom - r.top);
    if (line.samples <= 0) return false;
    samples.assign(std::size_t(line.samples), 0u);
    auto* pixels = reinterpret_cast<unsigned int*>(samples.data());
    return line.topRow ? tile_store::get_row(c->pixel_db.get(), r.top, r.left, line.samples, pixels)
                       : tile_store::get_column(c->pixel_db.get(), r.top, r.left, line.samples, pixels);
}

void CaptureCommand(const CMDParams&) {
    std::wstring name;
    (void)DoCaptureGradient(name, false);
}

void SaveCommand(const CMDParams&) { (void)SaveCurrentGradient(); }

// The menu items need a gradient library; capture needs a document.
bool LibraryUpdate(CMDUpdateParams& params) {
    return CMDGenericUpdate(params) && GradientLibrary::Current() != nullptr;
}
bool DocumentLibraryUpdate(CMDUpdateParams& params) {
    return CMDNoDocumentUpdate(params) && GradientLibrary::Current() != nullptr;
}

// Script playback's way to the commands.
class ProgramGradientPictures : public Content::IGradientPictures {
public:
    bool captureGradient(std::wstring& name) override { return DoCaptureGradient(name, true); }
    bool expressInImage() override { return Effects::run_gradient_express(0.0); }
};

} // namespace

bool CaptureGradientFromCanvas(std::wstring& name, bool fromScript) {
    ORVELLA_ASSERT_MAIN_THREAD();
    const Gradient& edit = Content::GetEditItem();
    const Content::GradientCaptureSettings settings{edit.Type, edit.GradOrder, edit.Angle, edit.Spirality};
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr || !c->pixel_db.valid()) return false;
    // The effect rectangle: the selection's bounds, or the whole canvas.
    (void)Registered<Picture::ISelections>::get().is_selection_effect(c);
    if (c->selected_cruiser != nullptr && c->selected_cruiser != c) {
        Tell(TableString(L"Capture Warning Dialog", L"warning"));
        return false;
    }
    Rect area{};
    const Rect whole = Selection::whole_canvas(c);
    if (!SectRect(&c->effect_rect, &whole, &area)) return false;
    const bool asking = !fromScript && !isFullPlayback();
    if (asking && !AskCaptureName(name)) return false;
    // A name a script carries is checked as a typed one is.
    if (Content::CheckGradientName(name) != Content::GradientNameCheck::accepted) return false;
    GradientLibrary* library = GradientLibrary::Current();
    if (library == nullptr) {
        Registered<IShellReporter>::get().report(
            "no gradient was captured: no gradient library is open");
        return false;
    }
    auto* existing = dynamic_cast<Gradient*>(library->GetItem(name));
    if (existing != nullptr && asking &&
        caution_alert(1, 0, TKvoStringUTF8(TableString(L"Capture-Gradient", L"WarningReplace")), 1) != 1)
        return false;
    std::vector<uint32_t> samples;
    if (!ReadCaptureLine(c, area, samples)) {
        Registered<IShellReporter>::get().report(
            "no gradient was captured: the picture's pixels could not be read");
        return false;
    }
    Gradient* stored = Content::StoreCapturedGradient(*library, name, existing, samples, settings);
    if (stored == nullptr) return false;
    // An overwritten gradient's icon showed its old colours: it is made again.
    if (existing != nullptr) stored->AssignIcon(nullptr, 0);
    Content::ramp_changed() = true;
    return true;
}

bool DoCaptureGradient(std::wstring& name, bool fromScript) {
    if (!CaptureGradientFromCanvas(name, fromScript)) return false;
    Content::build_ramp_icons();
    Content::update_grad_selector();
    GradientLibrary* library = GradientLibrary::Current();
    if (!name.empty() && library != nullptr) {
        // The capture line replays the selection too: the choice of the new
        // gradient is not recorded ahead of the capture that makes it.
        const bool suspended = temp_suspend_broadcasting();
        SelectAndRefresh(*library, name);
        temp_resume_broadcasting(suspended);
    }
    rec_capture_gradation(Content::GetEditItem().GetKey());
    return true;
}

bool SaveCurrentGradient() {
    ORVELLA_ASSERT_MAIN_THREAD();
    Gradient& edit = Content::GetEditItem();
    GradientLibrary* library = GradientLibrary::Current();
    if (library == nullptr) {
        Registered<IShellReporter>::get().report(
            "the gradient was not saved: no gradient library is open");
        return false;
    }
    const std::wstring shown = edit.GetDisplayName();
    std::wstring name;
    {
        DataSource<std::wstring> source("save-gradient-name", shown, false);
        if (RunFrameworkDialog(L"Save Gradient") != 1) return false;
        name = source.getValue();
    }
    if (name.empty()) return false;
    if (Platform::SameTextIgnoringCase(name, shown)) name = edit.GetKey();
    if (name.empty() || name.size() > 255) return false;
    Gradient* gradient = dynamic_cast<Gradient*>(library->GetItem(name));
    if (gradient != nullptr) {
        if (caution_alert(kReplaceList, kReplaceEntry, TKvoStringUTF8(), 1) == 2) return false;
        // The stored gradient takes the edited one's colours and settings and
        // keeps its own key and stored row: copying those too would write
        // over the row of the gradient the edited one came from.
        if (gradient != &edit) {
            unsigned long size = 0;
            const unsigned char* data = edit.GetData(size);
            const std::vector<unsigned char> bytes(data, data + (data ? size : 0));
            gradient->Revision = edit.Revision;
            gradient->Type = edit.Type;
            gradient->Samples = edit.Samples;
            gradient->GradOrder = edit.GradOrder;
            gradient->Angle = edit.Angle;
            gradient->Spirality = edit.Spirality;
            gradient->RevOneBgColor = edit.RevOneBgColor;
            gradient->RevOneFgColor = edit.RevOneFgColor;
            gradient->SetData(bytes.empty() ? nullptr : bytes.data(), static_cast<unsigned long>(bytes.size()));
        }
    } else {
        auto* clone = dynamic_cast<Gradient*>(edit.Clone());
        if (clone == nullptr) return false;
        clone->SetKey(name);
        clone->SetIndex(-1);
        library->Add(clone, false); // the library owns it now
        gradient = clone;
    }
    gradient->AssignIcon(nullptr, 0);
    Content::ramp_changed() = true;
    Content::build_ramp_icons();
    gradient->Save();
    Content::update_grad_selector();
    SelectAndRefresh(*library, gradient->GetKey());
    return true;
}

void AttachGradientPictures() {
    Registered<Content::IGradientPictures>::set(&TheShellParts().held<ProgramGradientPictures>());
    attach_command("MenuGradientsPal|Capture_Gradient", &CaptureCommand, &DocumentLibraryUpdate);
    attach_command("MenuGradientsPal|Save_Gradient", &SaveCommand, &LibraryUpdate);
}

} // namespace Zantiq::Orvella::App
