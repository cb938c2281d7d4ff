// The palette-object proxy: a classic palette object of the command table
// built on a data source, so that values pushed by the update dispatchers go
// into the data source and its changes (or clicks on a button) run the
// proxy's command through the function dispatcher.
#pragma once

#include "databinding/typed_data_source.h"
#include "platform/binding/data_binding_events.h"

#include <string>

class TKvoStringUTF8;

namespace Zantiq::Orvella::DataBinding {

// A control as the command table's update dispatchers and commands see it.
class IPaletteObject {
public:
    virtual ~IPaletteObject() = default;
    virtual short GetType() const = 0;
    virtual void Update(bool update) = 0;
    virtual void Enable(bool enable, bool) = 0;
    virtual bool HasFixed() = 0;
    virtual bool HasShort() = 0;
    virtual bool HasBool() = 0;
    virtual bool HasString() = 0;
    virtual int GetFixed() = 0; // 16.16
    virtual short GetShort() = 0;
    virtual bool GetBool() = 0;
    virtual void GetString(TKvoStringUTF8& text) = 0;
    virtual void SetBool(bool value, bool) = 0;
    virtual void SetShort(short value, bool) = 0;
    virtual void SetFixed(int value, bool) = 0;
    virtual void SetPixel(unsigned int value, bool) = 0;
    virtual void SetString(const TKvoStringUTF8& value, bool) = 0;
};

// A palette object over a data source (not owned; null for a proxy event).
// Its owner (a proxy data source or the proxy-event registry) destroys it
// before its data source goes.
class _PaletteObjectProxy : public IPaletteObject, public IDataListener, public EventResponder {
public:
    enum ProxyType : signed char {
        kFixedProxy = 1,
        kShortProxy = 2,
        kBoolProxy = 3,
        kStringProxy = 4,
        kEnableProxy = 5, // the enabled state of a category, held as a bool
        kEventProxy = -1, // a button without a value
    };

    // A non-empty name registers the responder part with the event services.
    _PaletteObjectProxy(IDataSource* source, ProxyType type, const std::string& name);
    // Leaves the update table when registered in it, then the events and the
    // data source it listens to.
    ~_PaletteObjectProxy() override;
    _PaletteObjectProxy(const _PaletteObjectProxy&) = delete;
    _PaletteObjectProxy& operator=(const _PaletteObjectProxy&) = delete;

    // Always 0, whatever the proxy type.
    short GetType() const override { return 0; }
    // With a true flag, the data source tells all its listeners.
    void Update(bool update) override;
    // Sets the bool data source of an enable proxy.
    void Enable(bool enable, bool) override;
    bool HasFixed() override;
    bool HasShort() override;
    bool HasBool() override;
    bool HasString() override;
    int GetFixed() override;
    short GetShort() override;
    bool GetBool() override;
    // Leaves the text unchanged without a string data source.
    void GetString(TKvoStringUTF8& text) override;
    // Only a bool proxy takes a bool.
    void SetBool(bool value, bool) override;
    void SetShort(short value, bool) override;
    void SetFixed(int value, bool) override;
    void SetPixel(unsigned int value, bool) override;
    void SetString(const TKvoStringUTF8& value, bool) override;

    // The proxy's data source (not the listener's own record).
    IDataSource* getDataSource() override { return mDataSource; }
    // Records the category and enters the update table for it, leaving the
    // category it was registered under before.
    virtual void registerFrameworkObject(short category);
    // The data source changed: runs the function.
    void onSourceChanged(const IDataSource* source) override;
    void onClick(const IEventSender* sender, const IEventArguments* arguments) override;
    // A tool double click for a short or string proxy, else a click.
    void onDoubleClick(const IEventSender* sender, const IEventArguments* arguments) override;

    // Keeps the text up to its first zero byte, at most 255 bytes of it.
    void setFunction(const std::string& function);
    // The modifier keys held now.
    short getModifiers();

    std::string function() const;
    short category() const { return mCategory; }
    ProxyType proxyType() const { return mType; }

private:
    // Calls the function dispatcher with the function, this object, 0 and
    // the modifier state.
    void runFunction();

    IDataSource* mDataSource;
    unsigned char mFunction[256] = {}; // length byte, then the bytes
    short mCategory = -1;
    ProxyType mType;
};

} // namespace Zantiq::Orvella::DataBinding
