// The data-source interfaces of the binding framework as far as the platform
// layer uses them: the identity of a bindable value, its registered name and
// its text form. The binding library implements them; the presets serializer
// reads and writes values through them.
// The interfaces are declared in the platform layer because its presets and
// mouse tracker call them; src/databinding implements them and registers
// itself at start-up, which keeps the libraries acyclic.
#pragma once

#include <string>

namespace Zantiq::Orvella::DataBinding {

// The observer of one data source; defined by the binding library.
class IDataListener;

// Every bindable value. Always inherited virtually, so that an object with
// several data-source faces has one IDataSource, its identity.
class IDataSource {
public:
    virtual ~IDataSource() = default;
    virtual void registerForChangeNotifications(IDataListener* listener, bool notifyNow) = 0;
    virtual void unregisterForChangeNotifications(IDataListener* listener) = 0;
    virtual void registerForHasChangedNotifications(IDataListener* listener, bool notifyNow) = 0;
    virtual void notify(const IDataListener* originator) const = 0;
};

// A data source known to the registry by its name (UTF-8).
class INamedDataSource : public virtual IDataSource {
public:
    ~INamedDataSource() override = default;
    virtual std::string getName() const = 0;
    virtual void initialize() = 0;
    virtual void finalize() = 0;
};

// A named data source whose value has a text form. fromString sets the
// value (notifying the listeners) and throws QzvPref::Detail::BadConversion
// for a text it cannot convert.
class IDataSourceSerializable : public INamedDataSource {
public:
    ~IDataSourceSerializable() override = default;
    virtual void toString(std::wstring& text) = 0;
    virtual void fromString(const std::wstring& text) = 0;
    virtual bool isSerializable() const = 0;
};

} // namespace Zantiq::Orvella::DataBinding
