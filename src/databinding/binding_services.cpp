// Installs the data-source registry, the serializer and the event-responder
// registry behind the application services' default data and event services.
#include "databinding/binding_services.h"

#include "databinding/binding_factories.h"
#include "databinding/data_source_factory.h"
#include "databinding/data_source_registry.h"
#include "databinding/data_source_serializer.h"
#include "databinding/events.h"

namespace Zantiq::Orvella::DataBinding {
namespace {

class RegistryServices final : public Framework::IDataServices, public Framework::IEventServices {
public:
    IDataSource* findDataSource(const std::string& name, bool flag) override {
        return DataSourceRegistry::instance()->find(name, flag);
    }
    IDataSource* findDataSource(const std::wstring& name, bool flag) override {
        return DataSourceRegistry::instance()->find(name, flag);
    }
    void wait(const std::string& name, IDataListener* listener) override {
        DataSourceRegistry::instance()->wait(name, listener);
    }
    void addToRegistry(INamedDataSource* source) override {
        DataSourceRegistry::instance()->add(source);
    }
    void removeFromRegistry(INamedDataSource* source) override {
        DataSourceRegistry::instance()->remove(source);
    }
    bool isRegistryInitialized() override {
        return DataSourceRegistry::instance()->isInitialized();
    }
    bool serializerValid() override { return DataSourceSerializer::Validate(); }
    DataSourceSerializer* serializerInstance() override {
        return DataSourceSerializer::Instance(std::wstring());
    }

    void registerEvent(IEventResponder* responder) override {
        EventResponderRegistry::instance()->add(responder);
    }
    void unregisterEvent(IEventResponder* responder) override {
        EventResponderRegistry::instance()->remove(responder);
    }
    IEventResponder* findEvent(const std::string& name) override {
        return EventResponderRegistry::instance()->find(name);
    }
    IEventResponder* findEvent(const std::wstring& name) override {
        return EventResponderRegistry::instance()->find(w_to_utf8(name));
    }
    bool bind(const std::string& binding, IEvent* event) override {
        return EventResponderRegistry::instance()->bind(binding, event);
    }
};

// Made once and never destroyed, so that sources and responders torn down by
// static objects at exit still reach it.
bool installServices() {
    static RegistryServices* const services = [] {
        auto* made = new RegistryServices;
        Framework::RegisterBindingServices(made, made);
        Framework::DataFactorySlot::set(new DataSourceFactory);
        InstallBindingFactories();
        return made;
    }();
    return services != nullptr;
}

// Installed as the program starts, so that responders made by the platform
// layer's own objects go straight to the registry.
[[maybe_unused]] const bool gInstalledAtStart = installServices();

} // namespace

Framework::ICombinedServices* BindingServices() {
    installServices();
    return _AppServices();
}

} // namespace Zantiq::Orvella::DataBinding
