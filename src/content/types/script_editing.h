// The editing dialog a script item opens on a double click: it shows the
// script's steps and lets the user change recorded values. The script area
// registers it at start-up; until it does, a double click does nothing.
#pragma once

#include "platform/core/registered.h"

namespace Zantiq::Orvella::Content {

class Script;

class IScriptEditing {
public:
    virtual ~IScriptEditing() = default;
    // Runs the editing dialog over the current script; returns when it closes.
    virtual void EditScript(Script& /*item*/) {}
};

inline IScriptEditing& ScriptEditing() { return Registered<IScriptEditing>::get(); }

} // namespace Zantiq::Orvella::Content
