// The palette commands of looks, portfolios and flow maps that carry logic of
// their own (new, import, export and edit look, the portfolio captures,
// capture, invert and make flow maps), and the desktop opener Edit Look hands
// its file to.
#pragma once

#include "platform/core/registered.h"

#include <cstdint>
#include <string>

class TKvoStringUTF8;

namespace Zantiq::Orvella::App {

// Opens a file with the desktop's default application for it. Default:
// nothing can be opened (no desktop), said in the error.
class IDesktopOpener {
public:
    virtual ~IDesktopOpener() = default;
    virtual bool open(const std::string& /*path*/, std::string& error) {
        error = "no desktop application can open files here";
        return false;
    }
};
using DesktopOpener = Registered<IDesktopOpener>;

// Opens through "xdg-open" (OpenWithDesktop: no shell, the path as its one
// argument); true when it ran and reported success.
class XdgDesktopOpener : public IDesktopOpener {
public:
    bool open(const std::string& path, std::string& error) override;
};

// Asks for a look name in the "New Look" dialog until the user gives one of
// 1 to 31 characters (result 1, name set) or cancels (result 2); an empty
// name starts as the default. True in both cases.
bool get_new_look_name(TKvoStringUTF8& name, int16_t& result);

// Attaches the commands to their menu items.
void AttachContentTypeCommands();

} // namespace Zantiq::Orvella::App
