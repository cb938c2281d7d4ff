// The palette-object proxy: values pushed by the command table go into its
// data source, changes and clicks run its command.
#include "databinding/palette_object_proxy.h"

#include "databinding/data_source.h"
#include "databinding/palette_command_services.h"
#include "platform/strings/kvo_string.h"

#include <algorithm>
#include <cstring>

namespace Zantiq::Orvella::DataBinding {
namespace {

// The data source as a named source of value type T, or null.
template <class T> DataSource<T>* typed(IDataSource* source) {
    return source ? dynamic_cast<DataSource<T>*>(source) : nullptr;
}

} // namespace

_PaletteObjectProxy::_PaletteObjectProxy(IDataSource* source, ProxyType type,
                                         const std::string& name)
    : EventResponder(name), mDataSource(source), mType(type) {}

_PaletteObjectProxy::~_PaletteObjectProxy() {
    if (mCategory != -1) CommandServices()->update_table_manager(false, mCategory, this);
    // The responder part then leaves its events, the listener part its source.
}

void _PaletteObjectProxy::Update(bool update) {
    if (update && mDataSource) mDataSource->notify(nullptr);
}

void _PaletteObjectProxy::Enable(bool enable, bool) {
    if (mType != kEnableProxy) return;
    if (DataSource<bool>* source = typed<bool>(mDataSource)) source->setValue(enable, nullptr);
}

bool _PaletteObjectProxy::HasFixed() { return typed<int>(mDataSource) != nullptr; }
bool _PaletteObjectProxy::HasShort() { return typed<short>(mDataSource) != nullptr; }
bool _PaletteObjectProxy::HasBool() { return typed<bool>(mDataSource) != nullptr; }
bool _PaletteObjectProxy::HasString() { return typed<TKvoStringUTF8>(mDataSource) != nullptr; }

int _PaletteObjectProxy::GetFixed() {
    DataSource<int>* source = typed<int>(mDataSource);
    return source ? source->getValue() : 0;
}

short _PaletteObjectProxy::GetShort() {
    DataSource<short>* source = typed<short>(mDataSource);
    return source ? source->getValue() : 0;
}

bool _PaletteObjectProxy::GetBool() {
    DataSource<bool>* source = typed<bool>(mDataSource);
    return source ? source->getValue() : false;
}

void _PaletteObjectProxy::GetString(TKvoStringUTF8& text) {
    if (DataSource<TKvoStringUTF8>* source = typed<TKvoStringUTF8>(mDataSource))
        text = source->getValue();
}

void _PaletteObjectProxy::SetBool(bool value, bool) {
    if (mType != kBoolProxy) return;
    if (DataSource<bool>* source = typed<bool>(mDataSource)) source->setValue(value, nullptr);
}

void _PaletteObjectProxy::SetShort(short value, bool) {
    if (DataSource<short>* source = typed<short>(mDataSource)) source->setValue(value, nullptr);
}

void _PaletteObjectProxy::SetFixed(int value, bool) {
    if (DataSource<int>* source = typed<int>(mDataSource)) source->setValue(value, nullptr);
}

void _PaletteObjectProxy::SetPixel(unsigned int value, bool) {
    if (DataSource<unsigned int>* source = typed<unsigned int>(mDataSource))
        source->setValue(value, nullptr);
}

void _PaletteObjectProxy::SetString(const TKvoStringUTF8& value, bool) {
    if (DataSource<TKvoStringUTF8>* source = typed<TKvoStringUTF8>(mDataSource))
        source->setValue(value, nullptr);
}

void _PaletteObjectProxy::registerFrameworkObject(short category) {
    // The table keeps one slot per registration and the destructor leaves
    // only the latest category: a proxy registered again leaves the earlier
    // one first, so that no slot outlives it.
    if (mCategory != -1) CommandServices()->update_table_manager(false, mCategory, this);
    mCategory = category;
    // The update table ignores category -1; so does the proxy.
    if (category != -1) CommandServices()->update_table_manager(true, category, this);
}

void _PaletteObjectProxy::onSourceChanged(const IDataSource*) { runFunction(); }

void _PaletteObjectProxy::onClick(const IEventSender*, const IEventArguments*) { runFunction(); }

void _PaletteObjectProxy::onDoubleClick(const IEventSender* sender,
                                        const IEventArguments* arguments) {
    if (HasShort()) {
        CommandServices()->tool_double_click(GetShort());
    } else if (HasString()) {
        TKvoStringUTF8 text;
        GetString(text);
        CommandServices()->tool_double_click(text);
    } else {
        onClick(sender, arguments);
    }
}

void _PaletteObjectProxy::setFunction(const std::string& function) {
    const std::size_t length = std::min<std::size_t>(std::strlen(function.c_str()), 255);
    mFunction[0] = static_cast<unsigned char>(length);
    std::memcpy(mFunction + 1, function.data(), length);
}

std::string _PaletteObjectProxy::function() const {
    return std::string(reinterpret_cast<const char*>(mFunction + 1), mFunction[0]);
}

short _PaletteObjectProxy::getModifiers() { return CommandServices()->getCurrentKeyModifiers(); }

void _PaletteObjectProxy::runFunction() {
    CommandServices()->function_dispatcher(mFunction, this, 0, getModifiers());
}

} // namespace Zantiq::Orvella::DataBinding
