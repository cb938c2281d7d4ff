// The Customize Keys window on screen, opened by Preferences > Customize
// Keys: the key sets, the pages of commands with their shortcuts, a key
// typed into a row's shortcut cell, the conflict line and the buttons. The
// menus and the toolbox take their shortcuts from the active table, and
// take them again whenever it changes.
#pragma once

#include "workspace/key_sets.h"

#include <QKeySequence>

#include <optional>

namespace Zantiq::Orvella::App {

// Registers the menus' side of the shortcuts and the menu row that opens
// the window (once; later calls do nothing).
void RegisterCustomizeKeys();

// Runs the window modally (nothing when nobody is at the screen).
void ShowCustomizeKeysDialog();

// A key press as a shortcut code: the character of a printable key (letters
// in lower case), a known special key with its virtual key, and the
// modifiers (Ctrl as Command, Alt as Option, Meta as Control); nothing for a
// modifier alone or a key without a code.
std::optional<Workspace::ShortcutKeyCode> ShortcutCodeOfKey(int key, Qt::KeyboardModifiers modifiers);
// The key sequence the menus take for a code (empty for 0 or an unknown key).
QKeySequence KeySequenceOfCode(Workspace::ShortcutKeyCode code);

} // namespace Zantiq::Orvella::App
