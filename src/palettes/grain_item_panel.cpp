/*
 * Runs one grain panel from the table in its kind: the constructor makes one source for each
 * parameter row, and Initialize publishes the selected item before it binds the handlers. A new id
 * then selects the item in its library, links the parameters to its settings and redraws the
 * preview, while a changed parameter just redraws. Both paths end in updatePreview, which mLinking
 * holds back until the links are in place.
 */
#include "palettes/grain_item_panel.h"

#include "content/library.h"
#include "content/library_collection.h"
#include "content/library_item.h"
#include "platform/core/main_thread.h"

namespace Zantiq::Orvella::Palettes {

namespace DB = DataBinding;

// The constructor fills exactly one of the two pointers, so a missing number means the flag is
// there.
DB::IDataSource* GrainItemPanel::Parameter::source() const {
    if (number) return number.get();
    return flag.get();
}

// The kind is kept by reference and its rows by address, so the table must outlive the panel.
GrainItemPanel::GrainItemPanel(const GrainPanelKind& kind)
    : mKind(kind),
      mSelectedId(kind.idSource, std::wstring(), false),
      mSelectedName(kind.nameSource, L"<no name>", false),
      mRendered(kind.renderedSource, nullptr, false) {
    mParameters.reserve(kind.parameterCount);
    for (std::size_t i = 0; i < kind.parameterCount; ++i) {
        const GrainParameter& row = kind.parameters[i];
        Parameter parameter{&row, nullptr, nullptr};
        // The row's flag member pointer picks the type: a row without one becomes a number, and a
        // flag starts true for any initial value other than 0.
        if (row.flag)
            parameter.flag = std::make_unique<DB::RefDataSource<bool>>(row.name, row.initial != 0.0f);
        else
            parameter.number = std::make_unique<DB::RefDataSource<float>>(row.name, row.initial);
        mParameters.push_back(std::move(parameter));
    }
}

GrainItemPanel::~GrainItemPanel() = default;

void GrainItemPanel::Initialize() {
    ORVELLA_ASSERT_MAIN_THREAD();
    mPreview.makeBlankPicture(kPreviewSide, kPreviewSide);
    Content::Library* library = mKind.currentLibrary ? mKind.currentLibrary() : nullptr;
    if (Content::LibraryItem* item = library ? library->GetSelected(false) : nullptr) {
        // Id and name are set before the binding, so the id handler first runs through the
        // immediate call of bind, with both in place.
        mSelectedId.setValue(item->GetUniqueId(), nullptr);
        mSelectedName.setValue(item->GetDisplayName(), nullptr);
    }
    mIdBinding.bind(&mSelectedId, this, &GrainItemPanel::onSelectedIdChanged, true);
    for (std::size_t i = 0; i < mParameters.size(); ++i) {
        // With five parameters only index 4 binds with an immediate call, which gives one refresh
        // instead of five.
        const bool last = i + 1 == mParameters.size();
        mParameterBindings.bind<GrainItemPanel>(mParameters[i].source(), this, &GrainItemPanel::onParameterChanged,
                                                last);
    }
}

void GrainItemPanel::updateSelectors(Content::LibraryItem* item) {
    ORVELLA_ASSERT_MAIN_THREAD();
    if (item) mSelectedId.setValue(item->GetUniqueId(), nullptr);
}

void GrainItemPanel::onSelectedIdChanged(const DB::IDataSource* source) {
    ORVELLA_ASSERT_MAIN_THREAD();
    const auto* text = dynamic_cast<const DB::TypedDataSource<std::wstring>*>(source);
    if (!text) return;
    const std::wstring id = text->getValue();
    if (id.empty()) return;
    // Only an id of an item that exists is selected: the library takes an
    // unknown id for no item and would drop its selection.
    if (Content::LibraryCollection::lookUpLibraryItemByItemId(id, true))
        (void)Content::LibraryCollection::selectLibraryItemByItemId(id);
    // The item is read back from the kind's library, not taken from the id: after an unknown id,
    // the name and links are those of the item still selected there.
    Content::Library* library = mKind.currentLibrary ? mKind.currentLibrary() : nullptr;
    Content::LibraryItem* item = library ? library->GetSelected(false) : nullptr;
    if (!item) return;
    // A link that changes a parameter's value would reach onParameterChanged and draw with half
    // the links still on the previous item.
    mLinking = true;
    mSelectedName.setValue(item->GetDisplayName(), nullptr);
    if (auto* grain = dynamic_cast<Content::BasePaper*>(item)) linkTo(*grain);
    mLinking = false;
    updatePreview();
}

void GrainItemPanel::linkTo(Content::BasePaper& item) {
    for (std::size_t n = 0; n < mKind.linkCount; ++n) {
        // Entries of the link order beyond the parameters are skipped, and a parameter whose row
        // names no setting of its type stays unlinked.
        const std::size_t index = mKind.linkOrder[n];
        if (index >= mParameters.size()) continue;
        Parameter& parameter = mParameters[index];
        if (parameter.number && parameter.row->number)
            parameter.number->link((item.*(parameter.row->number)).getDataSource());
        else if (parameter.flag && parameter.row->flag)
            parameter.flag->link((item.*(parameter.row->flag)).getDataSource());
    }
}

void GrainItemPanel::onParameterChanged(const DB::IDataSource*) {
    updatePreview();
}

void GrainItemPanel::updatePreview() {
    ORVELLA_ASSERT_MAIN_THREAD();
    if (mLinking) return;
    Content::LibraryItem* item =
        Content::LibraryCollection::lookUpLibraryItemByItemId(mSelectedId.getValue(), false);
    // When the id names no item or the drawing fails, nothing is announced to the listeners.
    if (!item || !mKind.render || !mKind.render(*item, mPreview)) return;
    mRendered.setValue(&mPreview, nullptr);
    // The address stays the same from one drawing to the next: the listeners
    // are told of every new drawing explicitly.
    mRendered.notify(nullptr);
}

// The panel keeps ownership: the pointer is good for as long as the panel lives.
DB::RefDataSource<float>* GrainItemPanel::number(const std::string& name) {
    for (Parameter& parameter : mParameters)
        if (parameter.number && name == parameter.row->name) return parameter.number.get();
    return nullptr;
}

DB::RefDataSource<bool>* GrainItemPanel::flag(const std::string& name) {
    for (Parameter& parameter : mParameters)
        if (parameter.flag && name == parameter.row->name) return parameter.flag.get();
    return nullptr;
}

} // namespace Zantiq::Orvella::Palettes
