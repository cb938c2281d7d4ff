// The cloning palette: the clone types as the named list "cloning-types",
// whose entries come from the list definition of that name; choosing one
// sets the current brush's clone type.
#pragma once

#include "databinding/events.h"
#include "databinding/list_data_source.h"

namespace Zantiq::Orvella::AutoPaint {

class CloningPalette {
public:
    // The panel, made on the first call (by the area's start-up).
    static CloningPalette* Instance();
    static void Finalize();

    // A selection in the list applies its clone type, also when it is the
    // one in force; any other property, sender or argument changes nothing.
    void onCloningTypeChanged(const DataBinding::IEventSender* sender, const DataBinding::IEventArguments* arguments);

    DataBinding::ListDataSource<short>& types() { return mTypes; }

private:
    CloningPalette();

    DataBinding::ListDataSource<short> mTypes;
    DataBinding::EventHandler<CloningPalette> mHandler;

    static inline CloningPalette* spInstance = nullptr;
};

} // namespace Zantiq::Orvella::AutoPaint
