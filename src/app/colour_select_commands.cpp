// The Colour Select dialog's host in the program (its window, the current
// colour, the composite colour under a point) and the Select menu's item;
// New From Colour Range runs through the channel menu operations.
#include "app/colour_select_commands.h"
#include "app/shell_parts.h"

#include "app/framework_dialogs.h"
#include "commands/command_table.h"
#include "commands/menu_update_rules.h"
#include "masks/colour_range_script.h"
#include "masks/colour_select_dialog.h"
#include "picture/canvas.h"
#include "picture/document_windows_neighbour.h"
#include "tools/dropper_tool.h"

namespace Zantiq::Orvella::App {

namespace {

class ProgramColourSelectHost : public Masks::IColourSelectHost {
public:
    // The window stays open beside the documents; once it closes the
    // document shows what OK or Cancel left.
    bool show_dialog(const std::wstring& layout, std::function<void(int)> finished) override {
        return OpenFrameworkDialog(layout, [finished](int result) {
            finished(result);
            if (Picture::canvas* document = Picture::canvas::GetCanvasMainBuffer())
                if (Zantiq::Orvella::Document::EditArea* area = document->GetEditArea())
                    Registered<Picture::IDocumentWindows>::get().invalidate(area);
        });
    }
    // The current colours are the colour area's, reached as the dropper reaches them.
    uint32_t current_colour() override { return Tools::DropperColors::get().ActiveColorValue() & 0x00FFFFFFu; }
    void set_current_colour(uint32_t rgb) override { Tools::DropperColors::get().SetRGB(rgb & 0x00FFFFFFu, 0); }
    bool composite_colour(Picture::canvas* c, int h, int v, uint32_t& rgb) override {
        if (c == nullptr || !Tools::DropperColors::get().SampleComposite(*c, h, v, rgb)) return false;
        rgb &= 0x00FFFFFFu;
        return true;
    }
};

void RunColourSelect(const CMDParams&) {
    Picture::canvas* document = Picture::canvas::GetCanvasMainBuffer();
    if (document == nullptr) return;
    Masks::show_colour_select(false, true);
    if (Zantiq::Orvella::Document::EditArea* area = document->GetEditArea())
        Registered<Picture::IDocumentWindows>::get().invalidate(area);
}

} // namespace

void install_colour_select_commands() {
    Masks::ColourSelectHost::set(&TheShellParts().held<ProgramColourSelectHost>());
    Masks::attach_colour_range_script(true);
    attach_command("MenuSelect|Color_Select", &RunColourSelect, &CMDNoDocumentTransformUpdate);
}

} // namespace Zantiq::Orvella::App
