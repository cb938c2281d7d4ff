// What the picture model asks of the user-interface framework: its dialogs,
// features and background colour. The headless default does nothing and
// answers "none"; the neighbour registers its own (Registered<I>::set).
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/registered.h"

namespace Zantiq::Orvella::Picture {

// The user-interface framework: its dialogs and its background colour.
class IUserInterface {
public:
    virtual ~IUserInterface() = default;
    // Runs the named dialog modally; false when the framework has none.
    virtual bool run_dialog(const std::string& /*name*/) { return false; }
    virtual uint32_t GetBackgroundColor() { return 0x00FFFFFF; }
    // Whether a named feature of this edition is switched on.
    virtual bool feature_enabled(const std::string& /*name*/) { return false; }
    // Runs the named dialog modally: its result, or -1 when the framework
    // can't make it.
    virtual int run_modal(const std::string& /*name*/) { return -1; }
};

} // namespace Zantiq::Orvella::Picture
