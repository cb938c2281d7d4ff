// The side dialog suite: the dialog's controller and its data sources.
#include "plugins/host/side_dialog_suite.h"

#include <cmath>
#include <string>

#include "databinding/data_source.h"
#include "databinding/reflect_binding.h"
#include "document/guide_options_dialog.h"
#include "platform/core/main_thread.h"
#include "platform/strings/string_table.h"
#include "plugins/host/suite_table.h"

namespace Zantiq::Orvella::Plugins::Host {

namespace {

// The value the size data source is constructed with.
constexpr float START_SIZE = 100.0f;

// The data sources the layout binds by name, and the check of every edit.
// They register with the data services while the dialog runs and leave
// when it is torn down.
class SideDialogController {
public:
    explicit SideDialogController(XqzSideDialog& request)
        : mRequest(request), mLast(request.side), mSize("kaleidoscope-plugins-size", START_SIZE, false),
          mLabel("kaleidoscope-plugins-label", side_label(request.side), false) {
        setSize(request.side);
        setLabel(side_label(request.side));
        mBinding.bind(&mSize, this, &SideDialogController::on_size_changed, false);
    }
    ~SideDialogController() { mSize.unregisterForChangeNotifications(&mBinding); }
    SideDialogController(const SideDialogController&) = delete;
    SideDialogController& operator=(const SideDialogController&) = delete;

    // An edit between the smallest and largest side is kept and reported;
    // any other goes back to the last one kept.
    void on_size_changed(const DataBinding::IDataSource*) {
        const float edited = mSize.getValue();
        if (edited == mLast) return;
        const float kept = accepted_side(mRequest, edited, mLast);
        if (kept != edited) {
            setSize(kept);
            return;
        }
        mLast = kept;
        if (mRequest.accepted != nullptr) mRequest.accepted(kept);
        setLabel(side_label(kept));
    }

    int32_t run() {
        const int result = Document::DocumentDialogs::get().runModal(kSideDialogLayout);
        if (result == -1) return kXqzNotImplemented;
        mRequest.side = mSize.getValue();
        return result == 1 ? kXqzNoError : kXqzUserCancelled;
    }

private:
    void setSize(float side) {
        if (mSize.getValue() != side) mSize.setValue(side, nullptr);
    }
    void setLabel(const std::wstring& label) {
        if (mLabel.getValue() != label) mLabel.setValue(label, nullptr);
    }

    XqzSideDialog& mRequest;
    float mLast;
    DataBinding::DataSource<float> mSize;
    DataBinding::DataSource<std::wstring> mLabel;
    DataBinding::ReflectBinding<SideDialogController> mBinding;
};

int32_t run_side_dialog(XqzSideDialog* request) {
    ORVELLA_ASSERT_MAIN_THREAD();
    if (request == nullptr || !(request->smallest <= request->largest) || !std::isfinite(request->side))
        return kXqzBadParameter;
    SideDialogController controller(*request);
    return controller.run();
}

const XqzSideDialogSuite kSideDialogFunctions = {run_side_dialog};
static_assert(sizeof(XqzSideDialog) == 24);


} // namespace

std::wstring side_label(float side) {
    const long whole = std::isfinite(side) && std::fabs(side) < 1e9f ? long(side) : 0;
    std::wstring text =
        Platform::String::Table::instance()->getString(L"Kaleidoscope Plugins Dialog", L"ByPixels");
    const std::wstring placeholder = L"{quantity}";
    const std::wstring digits = std::to_wstring(whole);
    size_t at = text.find(placeholder);
    if (at == std::wstring::npos) return digits;
    for (; at != std::wstring::npos; at = text.find(placeholder, at + digits.size()))
        text.replace(at, placeholder.size(), digits);
    return text;
}

float accepted_side(const XqzSideDialog& request, float edited, float last) {
    return edited >= request.smallest && edited <= request.largest ? edited : last;
}

const void* xqzSideDialogInit() { return keep_table(kSideDialogFunctions, false); }
const void* xqzSideDialogInitCFM() { return keep_table(kSideDialogFunctions, true); }

} // namespace Zantiq::Orvella::Plugins::Host
