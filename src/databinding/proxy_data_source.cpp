// The factories of proxy data sources and proxy events: reading a proxy
// declaration, making the typed source with its palette-object proxy, and
// registering the proxy in the command table.
#include "databinding/proxy_data_source.h"

#include "databinding/data_source_registry.h"
#include "databinding/events.h"
#include "databinding/palette_command_services.h"
#include "databinding/tokenizer.h"
#include "platform/strings/string_conversions.h"
#include "platform/ui/ui_geometry.h"

#include <memory>

namespace Zantiq::Orvella::DataBinding {
namespace {

using NarrowTokens = Platform::String::Tokenizer<char>;
using WideTokens = Platform::String::Tokenizer<wchar_t>;

bool isProxyDeclaration(const std::string& name) { return name.compare(0, 5, "proxy") == 0; }

// Makes a proxy data source of value type T and hands it its proxy; the
// source is not kept when the proxy cannot be made.
template <class T>
IDataSource* makeProxySource(const std::string& name, const T& value, DataSourceSet* owner,
                             _PaletteObjectProxy::ProxyType type) {
    auto source = std::make_unique<ProxyDataSource<T>>(name, value, owner);
    source->setProxy(new _PaletteObjectProxy(source.get(), type, std::string()));
    return source.release();
}

} // namespace

// ---- ProxyDataSources ----

ProxyDataSources::~ProxyDataSources() { DeleteSelfErasingSources(mSources); }

bool ProxyDataSources::getUpdateCategory(const std::string& declaration,
                                         std::string& category) const {
    return NarrowTokens::getToken(declaration, "update-category='", '\'', category);
}

bool ProxyDataSources::getFunction(const std::string& declaration, std::string& function) const {
    return NarrowTokens::getToken(declaration, "function='", '\'', function);
}

bool ProxyDataSources::getType(const std::string& declaration, std::wstring& type) const {
    return WideTokens::getToken(mb_to_w(declaration), L"<", L'>', type);
}

bool ProxyDataSources::getDefault(const std::string& declaration, std::wstring& text) const {
    return WideTokens::getToken(mb_to_w(declaration), L"default=", L';', text);
}

std::string ProxyDataSources::canonicalName(const std::string& category,
                                            const std::string& function) {
    return "ds-proxy-" + category + "-" + function;
}

IDataSource* ProxyDataSources::create(const std::string& declaration) {
    if (!isProxyDeclaration(declaration)) return nullptr;
    std::string category;
    std::string function;
    const bool hasCategory = getUpdateCategory(declaration, category);
    const bool hasFunction = getFunction(declaration, function);
    if (!hasCategory && !hasFunction) return nullptr;

    const std::string canonical = canonicalName(category, function);
    if (IDataSource* found = DataSourceRegistry::instance()->find(canonical, false)) return found;

    std::wstring type;
    std::wstring text;
    const bool hasType = getType(declaration, type);
    const bool hasDefault = getDefault(declaration, text);

    IDataSource* made = nullptr;
    short number = -1;
    if (hasCategory) {
        number = CommandServices()->NameToCategory(category.c_str());
        made = hasType ? create(canonical, number, type, text)
                       : create(canonical, number, L"void", std::wstring());
    } else {
        made = create(canonical, -1, type, text);
    }

    auto* proxied = dynamic_cast<IProxyDataSource*>(made);
    if (!proxied || !proxied->getProxy()) return made;
    _PaletteObjectProxy* proxy = proxied->getProxy();
    if (hasCategory) proxy->registerFrameworkObject(number);
    if (hasFunction) {
        proxy->setFunction(function);
        // With a default, the function runs once now with that value.
        made->registerForChangeNotifications(proxy, hasDefault);
    }
    return made;
}

IDataSource* ProxyDataSources::create(const std::string& name, short category,
                                      const std::wstring& type, const std::wstring& text) {
    ICommandServices* cache = CommandServices();
    const bool given = !text.empty();
    if (type == L"void") {
        const bool value = cache->hasEnableValue(category) ? cache->getEnableValue(category) : true;
        return makeProxySource<bool>(name, value, &mSources, _PaletteObjectProxy::kEnableProxy);
    }
    if (type == L"bool") {
        const bool value = given ? QzvPref::FromString<bool>(text) : cache->getBoolValue(category);
        return makeProxySource<bool>(name, value, &mSources, _PaletteObjectProxy::kBoolProxy);
    }
    if (type == L"short") {
        const short value =
            given ? QzvPref::FromString<short>(text) : cache->getShortValue(category);
        return makeProxySource<short>(name, value, &mSources, _PaletteObjectProxy::kShortProxy);
    }
    if (type == L"Fixed") {
        const int value = given ? Platform::Math::Float2Fixed(QzvPref::FromString<float>(text))
                                : cache->getFixedValue(category);
        return makeProxySource<int>(name, value, &mSources, _PaletteObjectProxy::kFixedProxy);
    }
    if (type == L"pascal_string") {
        const TKvoStringUTF8 value = given ? TKvoStringUTF8(text) : cache->getStringValue(category);
        return makeProxySource<TKvoStringUTF8>(name, value, &mSources,
                                               _PaletteObjectProxy::kStringProxy);
    }
    return nullptr;
}

// ---- ProxyEvents ----

ProxyEvents::~ProxyEvents() {
    // The responders do not leave the set themselves.
    const std::set<IEventResponder*> responders = std::move(mResponders);
    mResponders.clear();
    for (IEventResponder* responder : responders)
        delete responder;
}

IEventResponder* ProxyEvents::create(const std::string& declaration) {
    ProxyDataSources::instance();
    if (!isProxyDeclaration(declaration)) return nullptr;
    std::string function;
    if (!ProxyDataSources::instance()->getFunction(declaration, function)) return nullptr;
    const std::string name = "event-proxy-" + function;
    if (IEventResponder* found = EventResponderRegistry::instance()->find(name)) return found;
    return create(name, function);
}

IEventResponder* ProxyEvents::create(const std::string& name, const std::string& function) {
    auto proxy = std::make_unique<_PaletteObjectProxy>(nullptr, _PaletteObjectProxy::kEventProxy,
                                                       name);
    proxy->setFunction(function);
    IEventResponder* responder = proxy.get();
    mResponders.insert(responder);
    proxy.release();
    return responder;
}

template class ProxyDataSource<bool>;
template class ProxyDataSource<short>;
template class ProxyDataSource<int>;
template class ProxyDataSource<TKvoStringUTF8>;

} // namespace Zantiq::Orvella::DataBinding
