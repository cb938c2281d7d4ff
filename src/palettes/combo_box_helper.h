// The combo box helpers: each ties one drop-down list that the framework draws
// (its list data source of 16-bit keys, by name) to plain change procedures,
// called with the selected entry's position or key whenever the selection
// changes; program code selects an entry by key with set.
#pragma once

#include "databinding/events.h"
#include "databinding/list_data_source.h"

#include <string>
#include <vector>

namespace Zantiq::Orvella::Palettes {

// The list and its procedures; the subclasses choose what a procedure hears.
class ComboBoxHelper {
public:
    using ChangeProc = void (*)(short value);

    // An empty dataSourceName leaves the list unregistered and unloaded; an
    // empty listName loads the list file named as the data source.
    // changeProc is kept even when null.
    ComboBoxHelper(const std::string& dataSourceName, const std::string& listName, ChangeProc changeProc,
                   short initialKey);
    virtual ~ComboBoxHelper() = default;
    ComboBoxHelper(const ComboBoxHelper&) = delete;
    ComboBoxHelper& operator=(const ComboBoxHelper&) = delete;

    // The list's property-changed event: "selection" calls the procedures.
    virtual void EventProc(const DataBinding::IEventSender* sender, const DataBinding::IEventArguments* args) = 0;
    // Selects the first entry of that key (none: no selection).
    virtual void set(short key) = 0;

    // Appended as it is: no check for null or for one added before.
    void addChangeProc(ChangeProc proc) { mChangeProcs.push_back(proc); }

    DataBinding::ListDataSource<short>& list() { return mList; }
    const DataBinding::ListDataSource<short>& list() const { return mList; }

protected:
    // True for the list's own "selection" announcement.
    bool isSelectionChange(const DataBinding::IEventSender* sender, const DataBinding::IEventArguments* args) const;
    // Every non-null procedure, first to last. A procedure may add more to
    // this helper: they are called from the next change on.
    void callChangeProcs(short value) const;
    void selectKey(short key) { mList.setSelectedIndex(mList.getIndexOfKey(key)); }

    DataBinding::ListDataSource<short> mList;
    std::vector<ChangeProc> mChangeProcs;
};

// Procedures hear the selected position; no selection, or a position above
// 32767, is heard as 32767.
class IndexBasedComboBoxHelper : public ComboBoxHelper {
public:
    IndexBasedComboBoxHelper(const std::string& dataSourceName, const std::string& listName,
                             ChangeProc changeProc, short initialKey);
    void EventProc(const DataBinding::IEventSender* sender, const DataBinding::IEventArguments* args) override;
    void set(short key) override { selectKey(key); }

private:
    // Unnamed: reached only through the list's event, which it leaves first.
    DataBinding::EventHandler<IndexBasedComboBoxHelper> mHandler;
};

// Procedures hear the selected entry's key (0 with no selection); a negative
// key is heard as 32767.
class KeyBasedComboBoxHelper : public ComboBoxHelper {
public:
    KeyBasedComboBoxHelper(const std::string& dataSourceName, const std::string& listName, ChangeProc changeProc,
                           short initialKey);
    void EventProc(const DataBinding::IEventSender* sender, const DataBinding::IEventArguments* args) override;
    void set(short key) override { selectKey(key); }

private:
    DataBinding::EventHandler<KeyBasedComboBoxHelper> mHandler;
};

} // namespace Zantiq::Orvella::Palettes
