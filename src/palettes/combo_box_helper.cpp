// The combo box helpers: the list, its procedures and the selection's value.
#include "palettes/combo_box_helper.h"

#include <cstdint>

namespace Zantiq::Orvella::Palettes {

namespace {
// The largest value a short can hold. Procedures also hear it in place of a value that doesn't
// fit, so they can't tell a real 32767 from a capped one.
constexpr short kComboValueCap = 32767;
}

ComboBoxHelper::ComboBoxHelper(const std::string& dataSourceName, const std::string& listName, ChangeProc changeProc,
                               short initialKey)
    : mList(dataSourceName, listName, initialKey, false) {
    // Stored without a null check; callChangeProcs skips null entries when it walks the sequence.
    mChangeProcs.push_back(changeProc);
}

bool ComboBoxHelper::isSelectionChange(const DataBinding::IEventSender* sender,
                                       const DataBinding::IEventArguments* args) const {
    // A null sender or null args fails its cast and gives false. The sender is matched by type,
    // and the callers then read the value from mList.
    if (dynamic_cast<const DataBinding::ListDataSource<short>*>(sender) == nullptr) return false;
    const auto* changed = dynamic_cast<const DataBinding::PropertyChangedEventArgs*>(args);
    return changed != nullptr && changed->propertyName() == DataBinding::ListProperty::kSelection;
}

void ComboBoxHelper::callChangeProcs(short value) const {
    // Over a copy: a procedure that adds procedures would otherwise grow the
    // sequence under this walk.
    const std::vector<ChangeProc> procs = mChangeProcs;
    for (ChangeProc proc : procs)
        if (proc != nullptr) proc(value);
}

IndexBasedComboBoxHelper::IndexBasedComboBoxHelper(const std::string& dataSourceName, const std::string& listName,
                                                   ChangeProc changeProc, short initialKey)
    : ComboBoxHelper(dataSourceName, listName, changeProc, initialKey),
      mHandler(std::string(), this, &IndexBasedComboBoxHelper::EventProc) {
    // Registered only once mList is built, so a selection made from initialKey during construction
    // does not reach the procedures.
    mList.PropertyChanged()->registerForEvent(&mHandler);
}

void IndexBasedComboBoxHelper::EventProc(const DataBinding::IEventSender* sender,
                                         const DataBinding::IEventArguments* args) {
    if (!isSelectionChange(sender, args)) return;
    const unsigned long selected = mList.getSelectedIndex();
    // The cap is tested before narrowing, because a large position cast straight to short could
    // turn negative: 3 is passed as 3, 40000 as 32767.
    callChangeProcs(selected > static_cast<unsigned long>(kComboValueCap) ? kComboValueCap : short(selected));
}

KeyBasedComboBoxHelper::KeyBasedComboBoxHelper(const std::string& dataSourceName, const std::string& listName,
                                               ChangeProc changeProc, short initialKey)
    : ComboBoxHelper(dataSourceName, listName, changeProc, initialKey),
      mHandler(std::string(), this, &KeyBasedComboBoxHelper::EventProc) {
    // mHandler belongs to the derived class, so it is destroyed while the base's mList still
    // exists.
    mList.PropertyChanged()->registerForEvent(&mHandler);
}

void KeyBasedComboBoxHelper::EventProc(const DataBinding::IEventSender* sender,
                                       const DataBinding::IEventArguments* args) {
    if (!isSelectionChange(sender, args)) return;
    // Compared unsigned: a negative key passes the cap too.
    const auto key = static_cast<uint16_t>(mList.getSelectedKey());
    // For example, key 12 stays 12, while key -2 becomes 65534 as unsigned and is passed as 32767.
    callChangeProcs(key > uint16_t(kComboValueCap) ? kComboValueCap : short(key));
}

} // namespace Zantiq::Orvella::Palettes
