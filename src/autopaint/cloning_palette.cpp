// The cloning palette's list and its handler.
#include "autopaint/cloning_palette.h"

#include "autopaint/clone_points.h"
#include "brush/engine/chosen_brush.h"
#include "brush/engine/engine_context.h"
#include "platform/core/main_thread.h"

namespace Zantiq::Orvella::AutoPaint {

namespace DB = DataBinding;

CloningPalette::CloningPalette()
    : mTypes("cloning-types", 0, false), mHandler(std::string(), this, &CloningPalette::onCloningTypeChanged) {
    // The handler is registered before the first selection is made below, so a change event raised
    // by that selection also reaches onCloningTypeChanged.
    mTypes.PropertyChanged()->registerForEvent(&mHandler);
    // The current brush's type is selected once; later changes made
    // elsewhere do not move the selection.
    const unsigned long at =
        mTypes.getIndexOfKey(short(Brush::ChosenBrush::get().definition().clone_type));
    if (at != DB::NoSelection) mTypes.setSelectedIndex(at);
}

// The palette is built on the first call and kept until Finalize. There is no lock, so calls must
// stay on the main thread.
CloningPalette* CloningPalette::Instance() {
    ORVELLA_ASSERT_MAIN_THREAD();
    if (!spInstance) spInstance = new CloningPalette();
    return spInstance;
}

// Deleting a null pointer does nothing, so this may run before any Instance call. Clearing the
// pointer lets a later Instance build a new palette.
void CloningPalette::Finalize() {
    delete spInstance;
    spInstance = nullptr;
}

void CloningPalette::onCloningTypeChanged(const DB::IEventSender* sender, const DB::IEventArguments* arguments) {
    ORVELLA_ASSERT_MAIN_THREAD();
    // A sender or argument of another type gives null and is ignored, as is a change of any
    // property but the selection.
    const auto* list = dynamic_cast<const DB::ListDataSource<short>*>(sender);
    const auto* changed = dynamic_cast<const DB::PropertyChangedEventArgs*>(arguments);
    if (!list || !changed || changed->propertyName() != DB::ListProperty::kSelection) return;
    // Without a selection there is no key to read, so the clone type stays as it is.
    if (list->getSelectedIndex() == DB::NoSelection) return;
    AutoPaint::set_clone_type(list->getSelectedKey(), false, true);
}

} // namespace Zantiq::Orvella::AutoPaint
