// The list data source: a named data source whose value is the index of the
// selected item of an ordered list of keyed items, each with a display text
// and an enabled flag. Bound combo boxes, menus and palette lists read and
// steer it through IListDataSource; it announces "list", "selection" and
// "items-enabled" on its property-changed event and fills itself from its
// list file in the framework's "data-sources" folder.
#pragma once

#include "databinding/binding_services.h"
#include "databinding/data_source.h"
#include "databinding/events.h"
#include "databinding/pair.h"
#include "platform/binding/data_binding_types.h"
#include "platform/strings/kvo_string.h"
#include "platform/prefvalues/qzv_pref.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace Zantiq::Orvella::DataBinding {

// The selected index of no item: all bits set.
inline constexpr unsigned long NoSelection = static_cast<unsigned long>(-1);

// The property names a list announces.
namespace ListProperty {
inline constexpr const char* kList = "list";                  // items, texts or number
inline constexpr const char* kSelection = "selection";        // the selected index or its text
inline constexpr const char* kItemsEnabled = "items-enabled"; // an enabled flag
} // namespace ListProperty

// What a bound control uses of a list without knowing its key type.
class IListDataSource : public INotifyPropertyChanged {
public:
    ~IListDataSource() override = default;

    // Text-only additions: the key is read from the text as the key type's
    // preference text (QzvPref::Detail::BadConversion when it is refused).
    virtual void addFront(const std::wstring& value) = 0;
    virtual void addBack(const std::wstring& value) = 0;
    virtual void insert(unsigned long index, const std::wstring& value) = 0;
    virtual void clear() = 0;
    virtual bool empty() const = 0;
    virtual unsigned long count() const = 0;
    virtual bool setSelectedIndex(const unsigned long& index) = 0;
    virtual unsigned long getSelectedIndex() const = 0;
    virtual bool setSelectedValue(const std::wstring& value) = 0;
    virtual std::wstring getSelectedValue() const = 0;
    virtual unsigned long getIndexOfValue(const std::wstring& value) const = 0;
    virtual std::wstring getValueAtIndex(const unsigned long& index) const = 0;
    virtual bool getIsEnabledAtIndex(const unsigned long& index) const = 0;
    virtual bool setIsEnabledAtIndex(const unsigned long& index, bool enabled) = 0;
    virtual void batchChange(bool begin) = 0;
    virtual std::string getItemCommand() const = 0;
};

// The list files of the "data-sources" folder; nothing here depends on the
// key type of the list that reads them.
namespace ListFiles {

// The path of a list's file: the framework's "data-sources" folder (empty
// when it does not exist), "/", the name, ".xml"; when no such file is there,
// the shipped one of that name in the localised framework folder's
// "data-sources" folder, if it exists.
std::string path(const std::string& name);

// Whether an "enabled" attribute text disables its item ("false", "no", "0").
bool isDisabledText(const std::string& text);

// Reads the named list file: keys and values are replaced by the "key" and
// "value" attributes of the root's "item" children, one entry per item, and
// one flag per item is appended to enabled. False, with nothing touched, when
// the file is missing, unreadable or not well-formed XML.
bool loadListFromXML(const std::string& name, std::vector<WString>& keys,
                     std::vector<WString>& values, std::vector<bool>& enabled);

} // namespace ListFiles

// T is the key type; the instances differ in nothing else. The value (through
// DataSource<unsigned long>) is the selected index. The operations this class
// adds are declared in the order of their virtual slots.
template <class T> class ListDataSource : public IListDataSource, public DataSource<unsigned long> {
public:
    // Starts with no items and nothing selected, registered under a non-empty
    // name; once the registry has run its start-up pass, the list file is
    // loaded here and the default key's item selected.
    ListDataSource(const std::string& name, const T& defaultKey, bool persistent)
        : DataSource<unsigned long>(name, NoSelection, persistent), defaultKey(defaultKey) {
        construct();
    }

    // As above; the list file is the one named listName when that is not
    // empty.
    ListDataSource(const std::string& name, const std::string& listName, const T& defaultKey,
                   bool persistent)
        : DataSource<unsigned long>(name, NoSelection, persistent), defaultKey(defaultKey) {
        if (!listName.empty()) this->listName = listName;
        construct();
    }

    // Finalizes first (leaves the registry, lets the value listeners go,
    // saves the selected index when persistent); the event then tells its
    // responders it is going away. Pointer keys are never deleted.
    ~ListDataSource() override {
        try {
            DataSource<unsigned long>::finalize();
        } catch (...) {
            // Out of memory while saving: the index stays unsaved.
        }
    }

    ListDataSource(const ListDataSource&) = delete;
    ListDataSource& operator=(const ListDataSource&) = delete;
    using DataSource<unsigned long>::operator=;

    // ---- property notifications ----

    PropertyChangedEvent* PropertyChanged() override { return &propertyChangedEvent; }

    // Registers the listener for the selected index (told once at once) and
    // the responder for property changes (once); with notifyNow, "list" goes
    // to every responder, batch or not. A null argument is skipped.
    virtual void registerForPropertyChangedNotifications(IDataListener* listener,
                                                         IEventResponder* responder,
                                                         bool notifyNow) {
        if (listener) this->registerForChangeNotifications(listener, true);
        if (responder) propertyChangedEvent.registerForEvent(responder);
        if (notifyNow) this->notifyPropertyChanged(ListProperty::kList);
    }

    virtual void unregisterForPropertyChangedNotifications(IDataListener* listener,
                                                           IEventResponder* responder) {
        if (listener) this->unregisterForChangeNotifications(listener);
        if (responder) propertyChangedEvent.unregisterForEvent(responder, true);
    }

    // Opens (true) or closes (false) a batch; closing the outermost one, or
    // closing when none is open, announces "list" then "selection".
    void batchChange(bool begin) override {
        if (begin)
            ++batchDepth;
        else if (batchDepth > 0)
            --batchDepth;
        if (batchDepth == 0) {
            this->notifyPropertyChanged(ListProperty::kList);
            this->notifyPropertyChanged(ListProperty::kSelection);
        }
    }

    // ---- adding ----

    void addFront(const std::wstring& value) override {
        const T key = QzvPref::FromString<T>(value);
        addFront(key, value);
    }
    void addBack(const std::wstring& value) override {
        const T key = QzvPref::FromString<T>(value);
        addBack(key, value);
    }
    void insert(unsigned long index, const std::wstring& value) override {
        const T key = QzvPref::FromString<T>(value);
        insert(index, key, value);
    }

    virtual void addFront(const T& key, const std::wstring& value) { addFront(key, value, true); }
    virtual void addFront(const T& key, const std::wstring& value, bool enabled) {
        store(0, key, value, enabled);
    }
    virtual void addBack(const T& key, const std::wstring& value) { addBack(key, value, true); }
    virtual void addBack(const T& key, const std::wstring& value, bool enabled) {
        store(items.size(), key, value, enabled);
    }
    virtual void insert(unsigned long index, const T& key, const std::wstring& value) {
        insert(index, key, value, true);
    }
    // An index beyond the end stores nothing but still announces "list".
    virtual void insert(unsigned long index, const T& key, const std::wstring& value,
                        bool enabled) {
        store(index, key, value, enabled);
    }

    // ---- removing ----

    // Removes the item at index ("list"); the selection follows its item or,
    // when that item went, is cleared. An index at or beyond count() does
    // nothing.
    virtual void remove_at(const unsigned long& index) {
        const unsigned long at = index;
        if (at >= count() || at >= items.size()) return;
        items.erase(items.begin() + static_cast<std::ptrdiff_t>(at));
        if (at < enabledFlags.size())
            enabledFlags.erase(enabledFlags.begin() + static_cast<std::ptrdiff_t>(at));
        if (batchDepth == 0) this->notifyPropertyChanged(ListProperty::kList);
        const unsigned long selected = this->getValue();
        if (selected == NoSelection) return;
        if (selected == at) {
            setSelectedIndex(NoSelection);
        } else if (at < selected) {
            const unsigned long moved = selected - 1;
            setSelectedIndex(moved);
        }
    }

    virtual void remove(const T& key) { remove_at(getIndexOfKey(key)); }

    // Removes every item and the selection: "selection" (when something was
    // selected), then "list".
    void clear() override {
        items.clear();
        enabledFlags.clear();
        setSelectedIndex(NoSelection);
        if (batchDepth == 0) this->notifyPropertyChanged(ListProperty::kList);
    }

    // ---- selection and lookup ----

    bool empty() const override { return items.empty(); }
    unsigned long count() const override { return items.size(); }

    // An index at or beyond count() selects nothing. Value listeners hear a
    // change first, then (outside a batch) "selection" is announced.
    bool setSelectedIndex(const unsigned long& index) override {
        unsigned long selected = index;
        if (selected >= count()) selected = NoSelection;
        const unsigned long old = this->getValue();
        this->setValue(selected, nullptr);
        if (old != selected && batchDepth == 0)
            this->notifyPropertyChanged(ListProperty::kSelection);
        return selected != NoSelection;
    }

    // As stored, even when no item has that index.
    unsigned long getSelectedIndex() const override { return this->getValue(); }

    virtual bool setSelectedKey(const T& key) { return setSelectedIndex(getIndexOfKey(key)); }

    virtual T getSelectedKey() const {
        const unsigned long selected = this->mValue;
        if (selected == NoSelection || selected >= items.size()) return T{};
        return items[selected].key;
    }

    bool setSelectedValue(const std::wstring& value) override {
        return setSelectedIndex(getIndexOfValue(value));
    }

    std::wstring getSelectedValue() const override {
        const unsigned long selected = this->getValue();
        if (selected == NoSelection || selected >= count() || selected >= items.size()) return {};
        return items[selected].value;
    }

    // Gives the first item with that key a new text; true when it changed.
    virtual bool renameItemByKey(const T& key, const std::wstring& value) {
        const unsigned long at = getIndexOfKey(key);
        // The lookup is virtual: never trust it with a position this list
        // does not have.
        if (at == NoSelection || at >= items.size()) return false;
        if (items[at].value == value) return false;
        items[at].value = value;
        if (batchDepth > 0) return true;
        this->notifyPropertyChanged(ListProperty::kList);
        if (at == getSelectedIndex()) this->notifyPropertyChanged(ListProperty::kSelection);
        return true;
    }

    // The first item with that key, or NoSelection.
    virtual unsigned long getIndexOfKey(const T& key) const {
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i] == key) return i;
        return NoSelection;
    }

    // The first item showing exactly that text, or NoSelection.
    unsigned long getIndexOfValue(const std::wstring& value) const override {
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i].value == value) return i;
        return NoSelection;
    }

    std::wstring getValueAtIndex(const unsigned long& index) const override {
        if (index >= count() || index >= items.size()) return {};
        return items[index].value;
    }

    virtual T getKeyAtIndex(const unsigned long& index) const {
        if (index >= count() || index >= items.size()) return T{};
        return items[index].key;
    }

    std::string getItemCommand() const override { return itemCommand; }
    virtual void setItemCommand(const std::string& command) { itemCommand = command; }

    // ---- enabled flags and copying ----

    // A position without a flag reads as enabled.
    bool getIsEnabledAtIndex(const unsigned long& index) const override {
        if (index < enabledFlags.size()) return enabledFlags[index];
        return true;
    }

    // Changes an existing flag only; true when it changed ("list", then
    // "items-enabled").
    bool setIsEnabledAtIndex(const unsigned long& index, bool enabled) override {
        if (index >= enabledFlags.size()) return false;
        const bool changed = enabledFlags[index] != enabled;
        enabledFlags[index] = enabled;
        if (changed && batchDepth == 0) {
            this->notifyPropertyChanged(ListProperty::kList);
            this->notifyPropertyChanged(ListProperty::kItemsEnabled);
        }
        return changed;
    }

    // Takes the other list's items and stored index, silently; flags, names,
    // listeners and everything else stay.
    virtual void copyFrom(const ListDataSource<T>& other) {
        if (&other != this) items = other.items;
        this->mValue = other.mValue;
    }

    // ---- start-up and the list file ----

    // Restores the stored index (persistent sources), then loads the list
    // file unless that happened already, selecting the default key's item.
    void initialize() override {
        DataSource<unsigned long>::initialize();
        if (!listLoaded) loadAndSelectDefault();
    }

    // The text form is the selected key's text (the key type's zero value
    // when nothing is selected).
    void toString(std::wstring& text) override { text = QzvPref::ToString<T>(getSelectedKey()); }

    // Selects the first item whose key the text spells;
    // QzvPref::Detail::BadConversion, nothing changed, for a refused text.
    void fromString(const std::wstring& text) override {
        const T key = QzvPref::FromString<T>(text);
        setSelectedKey(key);
    }

    static bool loadListFromXML(const std::string& name, std::vector<WString>& keys,
                                std::vector<WString>& values, std::vector<bool>& enabled) {
        return ListFiles::loadListFromXML(name, keys, values, enabled);
    }

    // Appends the items of the list file (listName, else the name), each
    // with its enabled flag. A missing or unreadable file adds nothing. Every
    // key is converted before the first item is added, so a key text the key
    // type refuses throws QzvPref::Detail::BadConversion with the list as it
    // was.
    void load() {
        const std::string fileName = listName.empty() ? this->mName : listName;
        std::vector<WString> keyTexts;
        std::vector<WString> values;
        std::vector<bool> flags;
        if (!loadListFromXML(fileName, keyTexts, values, flags)) return;
        std::vector<T> keys;
        keys.reserve(keyTexts.size());
        for (const WString& text : keyTexts)
            keys.push_back(QzvPref::FromString<T>(text));
        const std::size_t n = std::min({keys.size(), values.size(), flags.size()});
        for (std::size_t i = 0; i < n; ++i) {
            const unsigned long position = count();
            addBack(keys[i], values[i]);
            setIsEnabledAtIndex(position, flags[i]);
        }
    }

    bool isListLoaded() const { return listLoaded; }
    int getBatchDepth() const { return batchDepth; }
    const std::string& getListName() const { return listName; }
    const T& getDefaultKey() const { return defaultKey; }

protected:
    // Loads the list file and selects the default key's item when the list
    // has a name, is not loaded yet and the registry has run its start-up.
    void construct() {
        if (this->mName.empty() || listLoaded) return;
        if (!BindingServices()->isRegistryInitialized()) return;
        loadAndSelectDefault();
        batchDepth = 0;
    }

    void loadAndSelectDefault() {
        load();
        const unsigned long selected = getIndexOfKey(defaultKey);
        this->setValue(selected, nullptr);
        listLoaded = true;
    }

    // Places an item and its flag at position (nothing beyond the end) and
    // announces "list" outside a batch.
    void store(unsigned long position, const T& key, const std::wstring& value, bool enabled) {
        if (position <= items.size()) {
            Pair<T> item(key, value);
            items.insert(items.begin() + static_cast<std::ptrdiff_t>(position), std::move(item));
            // Flags may be fewer than items after copyFrom; missing ones read
            // as enabled, so filling the gap with true changes no reading.
            if (enabledFlags.size() < position) enabledFlags.resize(position, true);
            enabledFlags.insert(enabledFlags.begin() + static_cast<std::ptrdiff_t>(position),
                                enabled);
        }
        if (batchDepth == 0) this->notifyPropertyChanged(ListProperty::kList);
    }

    std::vector<Pair<T>> items;
    std::vector<bool> enabledFlags;
    T defaultKey;
    bool listLoaded = false;
    int batchDepth = 0;
    PropertyChangedEvent propertyChangedEvent;
    std::string listName;
    std::string itemCommand;
};

// The instances the program uses, made once in the library.
extern template class ListDataSource<short>;
extern template class ListDataSource<int>;
extern template class ListDataSource<unsigned long>;
extern template class ListDataSource<std::wstring>;
extern template class ListDataSource<TKvoStringUTF8>;
extern template class ListDataSource<IImageListItem*>;
extern template class ListDataSource<ILibrary*>;
extern template class ListDataSource<ILibraryItem*>;
extern template class ListDataSource<IChannel*>;

} // namespace Zantiq::Orvella::DataBinding
