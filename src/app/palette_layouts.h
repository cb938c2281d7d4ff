// The Window menu's palette layouts: the list of the stock and the user's
// layouts, of which a pick arranges the palettes; saving the arrangement as
// a user layout; the remembered tablet and workstation layouts, each chosen
// in its own submenu, and the quick switch between them; the dialog that
// deletes user layouts.
#pragma once

#include "commands/layout_def.h"

#include <cstdint>
#include <string>

struct Rect;

namespace Zantiq::Orvella::DataBinding {
template <class T> class ListDataSource;
template <class T> class DataSource;
} // namespace Zantiq::Orvella::DataBinding

namespace Zantiq::Orvella::App {

inline constexpr const char* kLayoutsList = "Layouts-List-Datasource";
inline constexpr const char* kTabletSwitchList = "Quick-Switch-Tablet-Options-List-Datasource";
inline constexpr const char* kWorkstationSwitchList = "Quick-Switch-Workstation-Options-List-Datasource";

// Binds the three lists to their Window menu items (when the menus load).
void init_layouts_menu();
// Refills the three lists: the stock layouts in key order, then the user's;
// each quick-switch list marks its remembered layout.
void rebuild_palette_layout_menu();
// Saves the arrangement as a user layout; an empty name is asked for.
void save_palette_layout(const std::wstring& name);
// Switches to the tablet or the workstation layout: explicitly to one side
// (explicitSide true) or to the other side than now.
void quick_switch_toggle_layouts(bool tablet, bool explicitSide);
// A pick of a quick-switch submenu's entry (the menu's item number): it is
// remembered for its side and the palettes are arranged by it, also when it
// is the entry the submenu marks already.
void pick_quick_switch_entry(bool tablet, int32_t item);
// Arranges the palettes by the layout at a position of the combined list
// (stock first); the rectangle is not used.
void cleanup_palettes(short position, Rect* rect);
// Hide or show every palette at once (the single-window interface only).
void hide_palettes(bool flag);
void show_palettes(bool flag);
// The remembered layouts, made on first use (reading their stored values)
// and stored when they are finalized, at quit; the next use makes them anew.
DataBinding::DataSource<Commands::LayoutDef>* getTabletDataSource();
DataBinding::DataSource<Commands::LayoutDef>* getWorkstationDataSource();
void finalize_palette_layouts();
// Stores the layout at a position of the combined list in a definition,
// without telling its listeners.
void convertToLayoutDef(short position, DataBinding::DataSource<Commands::LayoutDef>* source);
// The Delete Palette Layout dialog: deletes the user layout chosen in it,
// then rebuilds the lists.
void show_palette_delete_layout();
// Whether the quick switch's side is the tablet's now.
bool in_tablet_layout();

// The framework's layout switch at quit: one still to be carried out is
// carried out now.
bool palette_layout_busy();
void finish_palette_layout();

DataBinding::ListDataSource<short>& LayoutsList();
DataBinding::ListDataSource<short>& TabletSwitchList();
DataBinding::ListDataSource<short>& WorkstationSwitchList();

} // namespace Zantiq::Orvella::App
