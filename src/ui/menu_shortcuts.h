// The shortcut each menu item and tool key takes when the menu bar and the
// toolbox are built: the layout's own unless the program's shortcut table,
// registered here by the shell, says otherwise.
#pragma once

#include "platform/core/registered.h"

#include <QKeySequence>

#include <string>

namespace Zantiq::Orvella::UI {

class IMenuShortcuts {
public:
    virtual ~IMenuShortcuts() = default;
    // The item's shortcut; `layout` is the one its layout file gives.
    virtual QKeySequence shortcutFor(const std::string& /*key*/, const QKeySequence& layout) { return layout; }
};
using MenuShortcuts = Registered<IMenuShortcuts>;

} // namespace Zantiq::Orvella::UI
