/*
 * Gives the reference image panel one object, held by the shell parts, that turns a picked colour
 * into the main colour and converts a wide-character message to UTF-8 for the message box.
 */
#include "app/ref_image_services.h"
#include "app/shell_parts.h"

#include "app/ux_bridge.h"
#include "color/current_color.h"
#include "palettes/ref_image_panel.h"
#include "platform/strings/kvo_string.h"
#include "platform/strings/string_conversions.h"

namespace Zantiq::Orvella::App {
namespace {

class ShellRefImage final : public Palettes::IRefImageShell {
public:
    void pickMainColour(uint32_t rgb) override { Color::CurrentColor::instance().setRGB(rgb, Color::kMainColor); }
    void tell(const std::wstring& message) override {
        TKvoStringUTF8 text;
        text.FromUTF8(w_to_utf8(message).c_str());
        Gantry<Framework::IMessageBox>()->show(text);
    }
};

} // namespace

// The panel side receives only an address; the object stays with the shell parts.
void InstallRefImageServices() {
    Palettes::RefImageShell::set(&TheShellParts().held<ShellRefImage>());
}

} // namespace Zantiq::Orvella::App
