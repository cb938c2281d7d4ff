/*
 * Answers the picture model's requests for item captions with the global GetUIItemString, through
 * an adapter that the shell's parts hold and RegisterUIItemStrings puts in the registry.
 */
#include "app/ui_strings_link.h"
#include "app/shell_parts.h"

#include "commands/ui_item_strings.h"
#include "picture/undo_names.h"

namespace Zantiq::Orvella::App {
namespace {

class MenuStringsCaptions : public Picture::IUIItemStrings {
public:
    bool GetUIItemString(const std::string& key, std::wstring& text) override {
        return ::GetUIItemString(key, text);
    }
};

} // namespace

void RegisterUIItemStrings() { Registered<Picture::IUIItemStrings>::set(&TheShellParts().held<MenuStringsCaptions>()); }

} // namespace Zantiq::Orvella::App
