// Proxy data sources and proxy events: a layout binds a control to a
// declaration such as "proxy<short>: update-category='Grad Type';
// function='Set Grad Type'" and gets a data source that takes part in the
// command table's update dispatch through a palette-object proxy; a button
// bound to "proxy: function='...'" runs that command when clicked.
#pragma once

#include "databinding/automatic_data_source.h"
#include "databinding/palette_object_proxy.h"

#include <set>
#include <string>

namespace Zantiq::Orvella::DataBinding {

// A data source that owns a palette-object proxy.
class IProxyDataSource {
public:
    virtual ~IProxyDataSource() = default;
    virtual _PaletteObjectProxy* getProxy() const = 0;
    // Takes ownership of the proxy (a proxy held before is destroyed).
    virtual void setProxy(_PaletteObjectProxy* proxy) = 0;
};

// An automatic data source, registered under its canonical name, that owns
// its proxy and destroys it first when it goes.
template <class T> class ProxyDataSource : public IProxyDataSource, public AutomaticDataSource<T> {
public:
    ProxyDataSource(const std::string& name, const T& value, DataSourceSet* owner)
        : AutomaticDataSource<T>(name, value, owner) {}

    // The proxy goes first (leaving the update table and this source, which
    // no longer destroys itself meanwhile); then the automatic part.
    ~ProxyDataSource() override {
        this->beginDestruction();
        _PaletteObjectProxy* proxy = mProxy;
        mProxy = nullptr;
        delete proxy;
    }

    ProxyDataSource(const ProxyDataSource&) = delete;
    using AutomaticDataSource<T>::operator=;

    _PaletteObjectProxy* getProxy() const override { return mProxy; }
    void setProxy(_PaletteObjectProxy* proxy) override {
        if (proxy == mProxy) return;
        _PaletteObjectProxy* previous = mProxy;
        mProxy = proxy;
        delete previous;
    }

private:
    _PaletteObjectProxy* mProxy = nullptr;
};

// The factory and registry of proxy data sources, made on first use. The
// application never finalizes it; proxies live until the process ends.
// finalize() destroys every live proxy data source and the singleton.
class ProxyDataSources : public FactoryInstance<ProxyDataSources> {
public:
    ProxyDataSources(const ProxyDataSources&) = delete;
    ProxyDataSources& operator=(const ProxyDataSources&) = delete;

    // The tokens of a declaration: "update-category='...'", "function='...'",
    // the type in angle brackets and "default=...;".
    bool getUpdateCategory(const std::string& declaration, std::string& category) const;
    bool getFunction(const std::string& declaration, std::string& function) const;
    bool getType(const std::string& declaration, std::wstring& type) const;
    bool getDefault(const std::string& declaration, std::wstring& text) const;

    // The proxy data source a declaration denotes (found under its canonical
    // name, or made), or null. A default the type refuses throws
    // QzvPref::Detail::BadConversion and makes nothing.
    IDataSource* create(const std::string& declaration);
    // A new proxy data source of type "void", "bool", "short", "Fixed" or
    // "pascal_string" named name, with its proxy; null for another type.
    IDataSource* create(const std::string& name, short category, const std::wstring& type,
                        const std::wstring& text);

    // The canonical name: "ds-proxy-" category "-" function.
    static std::string canonicalName(const std::string& category, const std::string& function);

    const DataSourceSet& sources() const { return mSources; }

private:
    friend class FactoryInstance<ProxyDataSources>;
    ProxyDataSources() = default;
    ~ProxyDataSources();

    DataSourceSet mSources;
};

// The factory and owner of proxy events, made on first use.
// finalize() destroys every proxy event and the singleton.
class ProxyEvents : public FactoryInstance<ProxyEvents> {
public:
    ProxyEvents(const ProxyEvents&) = delete;
    ProxyEvents& operator=(const ProxyEvents&) = delete;

    // The responder a declaration denotes ("event-proxy-" function, found or
    // made), or null.
    IEventResponder* create(const std::string& declaration);
    // A new proxy event named name that runs function.
    IEventResponder* create(const std::string& name, const std::string& function);

    const std::set<IEventResponder*>& responders() const { return mResponders; }

private:
    friend class FactoryInstance<ProxyEvents>;
    ProxyEvents() = default;
    ~ProxyEvents();

    std::set<IEventResponder*> mResponders;
};

extern template class ProxyDataSource<bool>;
extern template class ProxyDataSource<short>;
extern template class ProxyDataSource<int>;
extern template class ProxyDataSource<TKvoStringUTF8>;

} // namespace Zantiq::Orvella::DataBinding
