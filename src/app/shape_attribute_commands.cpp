// The shape attributes' host in the program and the Shapes menu's Set Shape
// Attributes item.
#include "app/shape_attribute_commands.h"
#include "app/shell_parts.h"

#include "app/colour_neighbours.h"
#include "app/current_colours.h"
#include "app/framework_dialogs.h"
#include "commands/command_table.h"
#include "commands/menu_refresh.h"
#include "document/pointer_entry.h"
#include "palettes/shape_text_bars.h"
#include "picture/canvas.h"
#include "picture/document_windows_neighbour.h"
#include "shapes/shape_attributes.h"
#include "shapes/shape_attributes_dialog.h"

namespace Zantiq::Orvella::App {

namespace {

class ProgramShapeAttributesHost : public Shapes::IShapeAttributesHost {
public:
    // White stands in if no background is supplied. The mask drops the top byte, so 0xFF336699
    // becomes 0x336699.
    uint32_t secondary_colour() override {
        uint32_t main = 0, background = 0xFFFFFF;
        (void)CurrentColours::get().coloursToSave(main, background);
        return background & 0x00FFFFFFu;
    }
    // The window stays open beside the documents; once it closes the
    // document shows what OK or Cancel left.
    bool show_dialog(const std::wstring& layout, std::function<void(int)> finished) override {
        // The callback holds its own copy of `finished`, as it may run long after this method has
        // returned. `finished` goes first so that the redraw shows its result, and the document is
        // looked up at closing time because another may be in front by then.
        return OpenFrameworkDialog(layout, [finished](int result) {
            finished(result);
            if (Picture::canvas* document = Picture::canvas::GetCanvasMainBuffer())
                if (Document::EditArea* area = document->GetEditArea())
                    Registered<Picture::IDocumentWindows>::get().invalidate(area);
        });
    }
    bool other_semi_modal_open() override { return Document::SemiModalPointer::isRegistered(); }
    void show_default_stroke_colour(uint32_t rgb) override { Palettes::ShapesBar::Instance()->SetStrokeColor(rgb); }
    void show_default_fill_colour(uint32_t rgb) override { Palettes::ShapesBar::Instance()->SetFillColor(rgb); }
    // The leading :: reaches the global function; without it the method would call itself.
    void menu_update() override { ::menu_update(); }
};

void RunShapeAttributes(const CMDParams&) { Shapes::show_shape_attributes(); }

} // namespace

void install_shape_attribute_commands() {
    // The host is set before the shape attributes are installed, so that it is already in place
    // for whatever they ask of it.
    Shapes::ShapeAttributesHost::set(&TheShellParts().held<ProgramShapeAttributesHost>());
    Shapes::install_shape_attributes();
    install_colour_neighbours();
    attach_command("MenuShapes|Set_Shape_Attributes", &RunShapeAttributes, &CMDGenericUpdate);
}

} // namespace Zantiq::Orvella::App
