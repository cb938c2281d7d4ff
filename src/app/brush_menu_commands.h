// The brush, stroke and script items of the brush selector's, the Scripts
// palette's and the Other menus that act on areas the shell links: the brush
// selector's views, recent brushes and previews, Build Brush, the variant's
// own default, align to path and clone colour, the saved strokes, and editing
// or timing a script.
#pragma once

namespace Zantiq::Orvella::App {

void attach_brush_menu_commands();

} // namespace Zantiq::Orvella::App
