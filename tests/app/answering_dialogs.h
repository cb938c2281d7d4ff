// The program's dialog service answered by a test: each loaded dialog runs
// the test's work when it is shown (its answer: 1 OK, 0 Cancel), and its
// controls reset as the framework's do, by putting the named resettable data
// sources back to their defaults. Installed between install() and
// uninstall() (or its end).
#pragma once

#include "databinding/data_source_registry.h"
#include "databinding/resettable_data_source.h"
#include "databinding/typed_data_source.h"
#include "effects/semi_modal_dialog.h"
#include "platform/services/user_experience_facets.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace app_test {

class AnsweringDialogHost final : public Zantiq::Orvella::Effects::ISemiModalHost {
public:
    AnsweringDialogHost() = default;
    ~AnsweringDialogHost() override { uninstall(); }
    AnsweringDialogHost(const AnsweringDialogHost&) = delete;
    AnsweringDialogHost& operator=(const AnsweringDialogHost&) = delete;

    void install() {
        if (!installed) before = Zantiq::Orvella::Effects::SemiModalHost::set(this);
        installed = true;
    }
    void uninstall() {
        if (installed) Zantiq::Orvella::Effects::SemiModalHost::set(before);
        installed = false;
    }

    Zantiq::Orvella::Framework::IDialog* loadDialog(const std::wstring& name) override {
        asked.push_back(name);
        return new Dialog(*this);
    }

    std::function<int()> work = [] { return 0; };
    // The data sources a Reset puts back.
    std::vector<std::string> resettable;
    std::vector<std::wstring> asked;

private:
    class Dialog final : public Zantiq::Orvella::Framework::IDialog {
    public:
        explicit Dialog(AnsweringDialogHost& host) : host(host) {}
        int run() override { return host.work(); }
        void release() override { delete this; }
        bool isReady() override { return true; }
        void resetControls() override {
            for (const std::string& name : host.resettable)
                if (auto* source = dynamic_cast<Zantiq::Orvella::DataBinding::IDataSourceResettable*>(
                        Zantiq::Orvella::DataBinding::DataSourceRegistry::instance()->find(name, false)))
                    source->reset();
        }
        AnsweringDialogHost& host;
    };
    Zantiq::Orvella::Effects::ISemiModalHost* before = nullptr;
    bool installed = false;
};

// The registered data source of that name and type, or null.
template <class T> Zantiq::Orvella::DataBinding::TypedDataSource<T>* RegisteredSource(const std::string& name) {
    return dynamic_cast<Zantiq::Orvella::DataBinding::TypedDataSource<T>*>(
        Zantiq::Orvella::DataBinding::DataSourceRegistry::instance()->find(name, false));
}

} // namespace app_test
