// Convert To Shape, Convert To Selection, Convert To Layer and the shape
// marquee's switch as menu commands.
#include "app/shape_commands.h"
#include "app/shell_parts.h"

#include "commands/command_table.h"
#include "commands/menu_update_manager.h"
#include "commands/update_dispatch.h"
#include "layers/layer_convert.h"
#include "layers/layers_model.h"
#include "masks/frisket_curves.h"
#include "masks/paths_to_shapes.h"
#include "masks/shape_selections.h"
#include "shapes/selection_path_scripts.h"
#include "shapes/shape_layers.h"

namespace Layers = Zantiq::Orvella::Layers;

namespace Shapes = Zantiq::Orvella::Shapes;
namespace Masks = Zantiq::Orvella::Masks;

namespace {

// Update category of the switch's state (panels) and its menu category (the
// item's caption).
constexpr short kShapeMarqueeCategory = 309;
constexpr short kShapeMarqueeMenuCategory = 53;

class ProgramShapeMarqueeViews : public Shapes::IShapeMarqueeViews {
public:
    void shape_marquee_switched(bool shown) override {
        update_bool_dispatcher(kShapeMarqueeCategory, shown, false);
        update_menu_category(kShapeMarqueeMenuCategory, shown ? 1 : 0);
    }
};

void ConvertToSelection(const CMDParams&) {
    if (Masks::convert_shapes_to_selections_legal()) Masks::convert_shapes_to_selections();
}

void ConvertToShape(const CMDParams&) {
    if (Masks::convert_friskets_to_shapes_legal()) (void)Masks::convert_friskets_to_shapes();
}

// The selected layers (shapes among them) become image layers, as the
// layers' own conversion makes them, in one undo step.
void ConvertToLayer(const CMDParams&) {
    Layers::LayersModel* model = Layers::installed_model();
    if (model != nullptr) Layers::convert_to_floater(*model);
}

void ToggleShapeMarquee(const CMDParams&) { Shapes::toggle_display_shape_marquee(); }

} // namespace

namespace Zantiq::Orvella::App {

void attach_shape_commands() {
    Shapes::ShapeMarqueeViews::set(&TheShellParts().held<ProgramShapeMarqueeViews>());
    attach_command("MenuShapes|Convert_To_Selection", &ConvertToSelection, nullptr);
    attach_command("MenuShapes|Convert_To_Layer", &ConvertToLayer, nullptr);
    attach_command("MenuShapes|Show_Shape_Marquee", &ToggleShapeMarquee, nullptr);
    attach_command("MenuSelect|Convert_To_Shape", &ConvertToShape, nullptr);
    Masks::attach_shape_selection_script(true);
    Masks::attach_paths_to_shapes_script(true);
    Shapes::attach_selection_path_scripts(true);
}

} // namespace Zantiq::Orvella::App
