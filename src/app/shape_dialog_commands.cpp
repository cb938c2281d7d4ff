// Shapes > Set Duplicate Transform and Shapes > Average Points through the
// program's dialogs.
#include "app/shape_dialog_commands.h"

#include "app/framework_dialogs.h"
#include "commands/command_table.h"
#include "picture/canvas.h"
#include "shapes/shape_average.h"
#include "shapes/shape_duplicate_dialog.h"

namespace Zantiq::Orvella::App {

namespace {

// Gives both commands one plain function whose address they can pass on, so the shape code runs
// its dialogs without knowing the framework.
int RunDialog(const std::wstring& layout) { return RunFrameworkDialog(layout); }

void SetDuplicateTransform(const CMDParams&) { (void)Shapes::set_duplicate_transform(&RunDialog); }

// The front document is looked up on each run and passed on unchecked, so it may be null.
void AveragePoints(const CMDParams&) { (void)Shapes::average_points_command(Picture::canvas::GetCanvasMainBuffer(), &RunDialog); }

} // namespace

void install_shape_dialog_commands() {
    attach_command("MenuShapes|Set_Duplicate_Transform", &SetDuplicateTransform, nullptr);
    attach_command("MenuShapes|Average_Points", &AveragePoints, nullptr);
}

} // namespace Zantiq::Orvella::App
