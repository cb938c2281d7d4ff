// Shapes > Blend: the Blend dialog over the current document's selection,
// then the blend and its script line.
#include "app/shape_blend_commands.h"

#include "app/framework_dialogs.h"
#include "commands/command_table.h"
#include "commands/selection_shape_rules.h"
#include "picture/canvas.h"
#include "shapes/shape_blend.h"
#include "shapes/shape_blend_dialog.h"
#include "shapes/shape_blend_script.h"

namespace Zantiq::Orvella::App {

namespace {

void RunBlend(const CMDParams&) {
    (void)Shapes::tweenloop(Picture::canvas::GetCanvasMainBuffer(),
                            [](const std::wstring& layout) { return RunFrameworkDialog(layout); });
}

} // namespace

void install_shape_blend_commands() {
    attach_command("MenuShapes|Blend", &RunBlend, &CMDBlendUpdate);
    Shapes::attach_blend_script();
}

} // namespace Zantiq::Orvella::App
