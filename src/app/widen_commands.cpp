// Select > Widen, Contract, Border and Smooth: the menu commands on the selected path
// selections (a pixel selection traced into them first), and the program's
// dialog "Do Widen" and its warnings.
#include "app/selection_commands.h"
#include "app/shell_parts.h"

#include "app/framework_dialogs.h"
#include "app/ux_bridge.h"
#include "commands/command_table.h"
#include "commands/selection_shape_rules.h"
#include "masks/drawing_mode.h"
#include "masks/widen.h"
#include "masks/widen_command.h"
#include "picture/canvas.h"
#include "platform/services/user_experience_facets.h"
#include "platform/strings/kvo_string.h"
#include "selection/selection_marquee.h"
#include "platform/strings/string_conversions.h"

namespace Zantiq::Orvella::App {

namespace {

constexpr const wchar_t* kDoWidenLayout = L"Do Widen";

class ProgramWidenDialogs : public Masks::IWidenDialogs {
public:
    int run_do_widen() override { return RunFrameworkDialog(kDoWidenLayout); }
    void alert(const std::wstring& text) override {
        if (UXBridge::sInstance == nullptr) return;
        Gantry<Framework::IMessageBox>()->show(TKvoStringUTF8(w_to_utf8(text).c_str()));
    }
};

template <short Mode> void WidenSelection(const CMDParams&) { (void)Masks::frisket_widen_btn_proc(Mode); }
void SmoothSelection(const CMDParams&) { Masks::frisket_smoothen_btn_proc(); }

// Offered while the document has selected path selections or a pixel
// selection to trace into them.
bool WidenUpdate(CMDUpdateParams& params) {
    return CMDSelectionOperationUpdate(params) && Masks::selection_can_be_modified(Picture::canvas::GetCanvasMainBuffer());
}

} // namespace

void attach_widen_commands() {
    Masks::WidenDialogs::set(&TheShellParts().held<ProgramWidenDialogs>());
    attach_command("MenuModify|Widen", &WidenSelection<Masks::kWidenModeWiden>, &WidenUpdate);
    attach_command("MenuModify|Contract", &WidenSelection<Masks::kWidenModeContract>, &WidenUpdate);
    attach_command("MenuModify|Border", &WidenSelection<Masks::kWidenModeBorder>, &WidenUpdate);
    attach_command("MenuModify|Smooth", &SmoothSelection, &WidenUpdate);
}

} // namespace Zantiq::Orvella::App
