// The headless command services.
#include "databinding/palette_command_services.h"

#include "platform/strings/kvo_string.h"
#include "platform/ui/keyboard_state.h"

namespace Zantiq::Orvella::DataBinding {
short ICommandServices::NameToCategory(const char*) { return -1; }
void ICommandServices::function_dispatcher(const unsigned char*, IPaletteObject*, int, short) {}
void ICommandServices::update_table_manager(bool, short, IPaletteObject*) {}
void ICommandServices::tool_double_click(short) {}
void ICommandServices::tool_double_click(const TKvoStringUTF8&) {}
bool ICommandServices::hasEnableValue(short) const { return false; }
bool ICommandServices::getEnableValue(short) const { return false; }
bool ICommandServices::getBoolValue(short) const { return false; }
short ICommandServices::getShortValue(short) const { return 0; }
int ICommandServices::getFixedValue(short) const { return 0; }
TKvoStringUTF8 ICommandServices::getStringValue(short) const { return TKvoStringUTF8(); }
// The keys the window system reports held (none headless).
short ICommandServices::getCurrentKeyModifiers() { return short(Platform::KeyboardState::get().HeldModifiers()); }

} // namespace Zantiq::Orvella::DataBinding
