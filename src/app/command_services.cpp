// The command, event, cursor, alert and layer services of the
// application-services object: each forwards to the module that owns the
// matter (command table, palette dispatcher, update table, main dispatcher,
// cursors, alerts, the framework's message box); the layer questions answer
// from the current document and tool.
#include "app/app_services_impl.h"
#include "app/chosen_brush_door.h"

#include "app/main_dispatcher.h"
#include "app/ux_bridge.h"
#include "commands/command_table.h"
#include "commands/item_names.h"
#include "commands/palette_dispatch.h"
#include "commands/update_dispatch.h"
#include "document/pointer_entry.h"
#include "platform/classic/events.h"
#include "platform/strings/string_conversions.h"
#include "platform/strings/kvo_string.h"
#include "resources/alerts.h"
#include "resources/common_routines.h"
#include "tools/tool_selector.h"

namespace Zantiq::Orvella::App {

// The leading :: here and in the forwarders below reaches the global function of the same name.
// Without it the member would find itself and recurse. The cast narrows the category to the short
// that this interface uses.
short AppServicesImpl::NameToCategory(const char* name) { return short(::NameToCategory(name)); }

void AppServicesImpl::function_dispatcher(const unsigned char* name,
                                          DataBinding::IPaletteObject* object, int itemCode,
                                          short value) {
    ::function_dispatcher(name, object, itemCode, value);
}

// The signedness of the name's characters picks the overload, here and again in the global
// functions. A cast on the name would therefore send the call down the other path.
void AppServicesImpl::function_dispatcher(const char* name, DataBinding::IPaletteObject* object,
                                          int itemCode, short value) {
    ::function_dispatcher(name, object, itemCode, value);
}

void AppServicesImpl::update_table_manager(bool add, short category,
                                           DataBinding::IPaletteObject* object) {
    ::update_table_manager(add, category, object);
}

void AppServicesImpl::enable_disable_objects_in_updt_cat(bool enable, short category, bool flag) {
    ::enable_disable_objects_in_updt_cat(enable, category, flag);
}

bool AppServicesImpl::execute_command(const std::string& name, const std::string& context) {
    // The name serves as the table key and also travels twice inside the parameters, with the
    // context between. The brush session goes along here and in the three queries below, so that
    // running a command and asking about its state or caption work from the same session.
    return ::execute_command(name, CMDParams(0, 0, name, context, name, &brush_session()));
}

bool AppServicesImpl::is_command_enabled(const std::string& name, const std::string& context) {
    return ::is_command_enabled(name, context, &brush_session());
}

bool AppServicesImpl::is_command_checked(const std::string& name, const std::string& context) {
    return ::is_command_checked(name, context, &brush_session());
}

std::wstring AppServicesImpl::get_command_caption(const std::string& name,
                                                  const std::string& context) {
    return ::get_command_caption(name, context, &brush_session());
}

int32_t AppServicesImpl::dispatchEvent(EventRecord& event) {
    return MainDispatcher::instance()->Dispatch(event, nullptr, false);
}

int32_t AppServicesImpl::dispatchEvent(int character, unsigned short modifiers, bool&) {
    // The braces zero every field not set below. Only the character's low eight bits are kept, and
    // multiplying by 65537 (0x10001) writes them twice: 'A', 0x41, gives the message 0x00410041.
    EventRecord record{};
    record.what = keyDown;
    // The character in bits 0-7 and again in 16-23; no key code.
    record.message = uint32_t(character & 0xFF) * 65537u;
    record.modifiers = modifiers;
    return MainDispatcher::instance()->Dispatch(record, nullptr, false);
}

void AppServicesImpl::set_arrow_cursor() { Document::CCursor::set_arrow_cursor(); }

void AppServicesImpl::set_cursor(int cursor) { Document::CCursor::set_cursor(cursor); }

void AppServicesImpl::MessageBoxShow(const std::wstring& text) {
    // With no interface bridge there is nothing to show a box with, so the text is dropped without
    // a report. The check must come before the framework is asked for its message box; notify
    // keeps the same order.
    if (UXBridge::sInstance == nullptr) return;
    Gantry<Framework::IMessageBox>()->show(TKvoStringUTF8(w_to_utf8(text).c_str()));
}

bool AppServicesImpl::NoAlerts() { return ::NoAlerts(); }

void AppServicesImpl::SetNoAlerts(bool off) { ::SetNoAlerts(off); }

void AppServicesImpl::notify(const std::string& message) {
    if (UXBridge::sInstance != nullptr) Gantry<Framework::IItemFactory>()->notify(message);
}

void AppServicesImpl::LogAlertMessage(const std::wstring& text) { ::LogAlertMessage(text); }

bool AppServicesImpl::ToolWillAcceptLayerSelectionChange() {
    // Declared first so that it stays alive until the function returns, covering both the question
    // to the tool and the state change.
    Tools::CToolSelector::StateManager scope;
    const Tools::CTool* tool = Tools::g_Tool().GetCurrentTool();
    // Read before the state change below, which may end the tool's operation and so alter the
    // answer. With no current tool nothing needs a reset, and the result is true.
    const bool resetNeeded = tool != nullptr && tool->ResetIsNeeded();
    // The tool is asked (and may end its operation) whatever the answer.
    (void)scope.AcceptStateChange(Tools::kGeneralStateChange);
    // The answer rests on the tool's state at entry: a tool that needed a reset gives false even
    // if the state change has just been accepted.
    return !resetNeeded;
}

} // namespace Zantiq::Orvella::App
