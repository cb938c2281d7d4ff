// The reference list: a named list data source that shows whichever list of
// the same key type it is linked to, passing most operations on to it and
// repeating its value and property changes, so that a palette can switch what
// a bound control shows by relinking instead of rebinding.
#pragma once

#include "databinding/list_data_source.h"

namespace Zantiq::Orvella::DataBinding {

template <class T> class RefListDataSource : public ListDataSource<T>, public IDataListener {
    using Base = ListDataSource<T>;

public:
    // Starts unlinked, showing its own items (normally none).
    RefListDataSource(const std::string& name, const T& defaultKey, bool persistent)
        : Base(name, defaultKey, persistent), referencedListHandler(this) {}
    RefListDataSource(const std::string& name, const std::string& listName, const T& defaultKey,
                      bool persistent)
        : Base(name, listName, defaultKey, persistent), referencedListHandler(this) {}

    // Unlinks (announcing it), then finalizes; never touches the list shown
    // beyond leaving it.
    ~RefListDataSource() override {
        try {
            if (referencedList) link(nullptr);
            DataSource<unsigned long>::finalize();
        } catch (...) {
            // Out of memory while announcing the unlink: the links are gone
            // all the same.
        }
    }

    RefListDataSource(const RefListDataSource&) = delete;
    RefListDataSource& operator=(const RefListDataSource&) = delete;

    using Base::addBack;
    using Base::addFront;
    using Base::setValue;

    // ---- linking ----

    // Shows list (null: its own items again). Announces "list" and
    // "selection" and tells its value listeners. Linking the list already
    // shown does nothing; a link that would lead back to this list (itself or
    // a chain of reference lists) is refused, as forwarding would never end.
    void link(ListDataSource<T>* list) {
        if (list == referencedList) return;
        if (list && leadsBackHere(list)) return;
        if (referencedList) {
            referencedList->unregisterForChangeNotifications(listener());
            referencedListHandler.clear();
        }
        IDataListener::setDataSource(nullptr);
        referencedList = list;
        if (list) {
            // Records the list in the listener and tells our listeners once.
            list->registerForChangeNotifications(listener(), true);
            list->PropertyChanged()->registerForEvent(&referencedListHandler);
        }
        this->notifyPropertyChanged(ListProperty::kList);
        this->notifyPropertyChanged(ListProperty::kSelection);
        this->notify(nullptr);
    }

    ListDataSource<T>* getReferencedList() const { return referencedList; }

    // The linked list's index changed: every listener of this list hears it,
    // with this list as the source.
    void onSourceChanged(const IDataSource*) override { this->notify(nullptr); }

    // Sets the selected index without the checks of setSelectedIndex: in the
    // linked list (its listeners told, no "selection"), else its own.
    virtual void setValue(const unsigned long& value) {
        const unsigned long newValue = value;
        if (referencedList) {
            referencedList->setValue(newValue, nullptr);
            return;
        }
        if (newValue == this->mValue) return;
        this->mValue = newValue;
        this->notify(nullptr);
    }

    // The linked list's selected index, else its own stored one.
    const unsigned long& getValue() const override {
        return referencedList ? referencedList->getValue() : this->mValue;
    }

    // ---- operations passed on while linked ----

    void addFront(const std::wstring& value) override {
        if (referencedList) return referencedList->addFront(value);
        Base::addFront(value);
    }
    void addBack(const std::wstring& value) override {
        if (referencedList) return referencedList->addBack(value);
        Base::addBack(value);
    }
    void clear() override {
        if (referencedList) return referencedList->clear();
        Base::clear();
    }
    unsigned long count() const override {
        return referencedList ? referencedList->count() : Base::count();
    }
    bool setSelectedIndex(const unsigned long& index) override {
        return referencedList ? referencedList->setSelectedIndex(index)
                              : Base::setSelectedIndex(index);
    }
    unsigned long getSelectedIndex() const override {
        return referencedList ? referencedList->getSelectedIndex() : Base::getSelectedIndex();
    }
    bool setSelectedValue(const std::wstring& value) override {
        return referencedList ? referencedList->setSelectedValue(value)
                              : Base::setSelectedValue(value);
    }
    std::wstring getSelectedValue() const override {
        return referencedList ? referencedList->getSelectedValue() : Base::getSelectedValue();
    }
    unsigned long getIndexOfValue(const std::wstring& value) const override {
        return referencedList ? referencedList->getIndexOfValue(value)
                              : Base::getIndexOfValue(value);
    }
    std::wstring getValueAtIndex(const unsigned long& index) const override {
        return referencedList ? referencedList->getValueAtIndex(index)
                              : Base::getValueAtIndex(index);
    }
    bool getIsEnabledAtIndex(const unsigned long& index) const override {
        return referencedList ? referencedList->getIsEnabledAtIndex(index)
                              : Base::getIsEnabledAtIndex(index);
    }
    bool setIsEnabledAtIndex(const unsigned long& index, bool enabled) override {
        return referencedList ? referencedList->setIsEnabledAtIndex(index, enabled)
                              : Base::setIsEnabledAtIndex(index, enabled);
    }
    void addFront(const T& key, const std::wstring& value) override {
        if (referencedList) return referencedList->addFront(key, value);
        Base::addFront(key, value);
    }
    void addBack(const T& key, const std::wstring& value) override {
        if (referencedList) return referencedList->addBack(key, value);
        Base::addBack(key, value);
    }
    void remove_at(const unsigned long& index) override {
        if (referencedList) return referencedList->remove_at(index);
        Base::remove_at(index);
    }
    void remove(const T& key) override {
        if (referencedList) return referencedList->remove(key);
        Base::remove(key);
    }
    bool setSelectedKey(const T& key) override {
        return referencedList ? referencedList->setSelectedKey(key) : Base::setSelectedKey(key);
    }
    T getSelectedKey() const override {
        return referencedList ? referencedList->getSelectedKey() : Base::getSelectedKey();
    }
    unsigned long getIndexOfKey(const T& key) const override {
        return referencedList ? referencedList->getIndexOfKey(key) : Base::getIndexOfKey(key);
    }
    T getKeyAtIndex(const unsigned long& index) const override {
        return referencedList ? referencedList->getKeyAtIndex(index) : Base::getKeyAtIndex(index);
    }
    // Renames in the list whose position the key lookup gives: the linked
    // list while linked, its own items otherwise.
    bool renameItemByKey(const T& key, const std::wstring& value) override {
        return referencedList ? referencedList->renameItemByKey(key, value)
                              : Base::renameItemByKey(key, value);
    }

private:
    // The responder on the linked list's property-changed event. The plain
    // handler runs its unsubscribe procedure once in its life; this one tells
    // the reference list every time a linked list's event leaves it, so that
    // no link to a destroyed list survives, however often it is relinked.
    class ReferencedListHandler final : public EventHandler<RefListDataSource<T>> {
    public:
        explicit ReferencedListHandler(RefListDataSource* owner)
            : EventHandler<RefListDataSource<T>>(std::string(), owner,
                                                 &RefListDataSource::onPropertyChanged,
                                                 &RefListDataSource::onReferencedListDestroyed) {}
        void unregisterAsSubscriber(IEvent* event) override {
            EventResponder::unregisterAsSubscriber(event);
            if (RefListDataSource* owner = this->owner()) owner->onReferencedListDestroyed(event);
        }
    };

    IDataListener* listener() { return this; }

    // The linked list announced a property: it is announced again here, with
    // this list as sender, whatever this list's batch depth.
    void onPropertyChanged(const IEventSender*, const IEventArguments* arguments) {
        if (const auto* changed = dynamic_cast<const PropertyChangedEventArgs*>(arguments))
            this->notifyPropertyChanged(changed->propertyName());
    }

    // The linked list's event is going away (the list is being destroyed).
    void onReferencedListDestroyed(IEvent*) {
        if (referencedList) link(nullptr);
    }

    // Whether showing list would make forwarding come back to this list.
    bool leadsBackHere(ListDataSource<T>* list) const {
        const ListDataSource<T>* self = this;
        for (ListDataSource<T>* at = list; at;) {
            if (at == self) return true;
            const auto* reference = dynamic_cast<const RefListDataSource<T>*>(at);
            at = reference ? reference->referencedList : nullptr;
        }
        return false;
    }

    ListDataSource<T>* referencedList = nullptr;
    ReferencedListHandler referencedListHandler;
};

extern template class RefListDataSource<short>;
extern template class RefListDataSource<ILibraryItem*>;

} // namespace Zantiq::Orvella::DataBinding
