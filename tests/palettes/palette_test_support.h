// What the content panels' tests share: the edition's features as a test
// chooses them, a listener that notes each notice of a source, and the
// registered source of a name.
#pragma once

#include "databinding/typed_data_source.h"
#include "platform/services/app_services.h"
#include "support/data_source_lookup.h"

#include <set>
#include <string>

namespace palette_test {

namespace Orvella = Zantiq::Orvella;
namespace DB = Zantiq::Orvella::DataBinding;
using orvella_test::registered_source;

// The services object with the features a test turns on, registered while
// it lives.
class Features : public Orvella::Framework::ICombinedServices {
public:
    Features() { mBefore = Orvella::Framework::AppServicesSlot::set(this); }
    ~Features() override { Orvella::Framework::AppServicesSlot::set(mBefore); }
    Features(const Features&) = delete;
    Features& operator=(const Features&) = delete;
    ::Rect getMainMonitorRect(bool) override { return {}; }
    void adjustRectForScrollBars(Orvella::Platform::Rect&) const override {}
    bool memoryPrepare(unsigned long) override { return true; }
    bool FeatureEnabled(const std::string& name) override { return on.count(name) > 0; }
    std::set<std::string> on;

private:
    Orvella::Framework::ICombinedServices* mBefore = nullptr;
};

// Notes the notices of the source it listens to.
class Notices : public DB::IDataListener {
public:
    explicit Notices(DB::IDataSource* source) {
        if (source) source->registerForChangeNotifications(this, false);
    }
    void onSourceChanged(const DB::IDataSource*) override { ++heard; }
    int heard = 0;
};

} // namespace palette_test
