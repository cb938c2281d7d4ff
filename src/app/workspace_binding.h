// The workspace manager joined to the shell: what it asks of the shell, the
// content folders and the record stores answered from it, the list-driven
// menus bound at menu loading, and the Workspace menu's item command.
#pragma once

namespace Zantiq::Orvella::App {

// Registers the manager's host and its answers to the content folders and the
// record stores (before the content folders are made); once.
void RegisterWorkspaceServices();
// At menu loading: binds the list-driven menus whose lists exist and hooks
// the Workspace menu to the list of workspaces.
void BindListMenus();

} // namespace Zantiq::Orvella::App
