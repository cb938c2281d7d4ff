// The library collection of one content type: its open libraries by key, the
// current library, the library list the palettes show (rows are libraries,
// enabled means shown) and the palette display mode; its preference file
// ("Library Preferences/<list name>.xml") keeps the order and visibility of
// the libraries, the display parameters and the last selected item. Item ids
// ("type|library|file|number") are resolved here across every collection.
#pragma once

#include "content/library.h"
#include "databinding/data_source.h"
#include "databinding/list_data_source.h"
#include "platform/prefvalues/qzv_pref.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Zantiq::Orvella::DataBinding::LibraryDisplayMode {

enum DisplayMode : signed char { kSmall = 1, kMedium = 2, kLarge = 3, kList = 4 };

struct DisplayParams {
    short mode = kMedium;
    int small = 16;
    int medium = 32;
    int large = 64;
    int list = 20;
    bool operator==(const DisplayParams&) const = default;
};

// "small", "medium", "large" or "list"; empty for another mode.
std::wstring ModeText(int mode);
// The mode of the text, compared exactly ("Small", " small" and "" give 5,
// which is no mode), with the default sizes.
DisplayParams ParamsFromText(const std::wstring& text);

} // namespace Zantiq::Orvella::DataBinding::LibraryDisplayMode

// The text form of a panel's display state: its mode word alone.
template <>
class QzvPref::Detail::ConversionPolicy<Zantiq::Orvella::DataBinding::LibraryDisplayMode::DisplayParams>
    : public QzvPref::Detail::IConversionPolicy {
public:
    using Params = Zantiq::Orvella::DataBinding::LibraryDisplayMode::DisplayParams;
    std::wstring ToString(const ObjectHolder& holder) const override {
        return Zantiq::Orvella::DataBinding::LibraryDisplayMode::ModeText(holder.Get<Params>().mode);
    }
    ObjectHolder FromString(const std::wstring& text) const override {
        return ObjectHolder(Zantiq::Orvella::DataBinding::LibraryDisplayMode::ParamsFromText(text));
    }
    IConversionPolicy* Clone() const override { return new ConversionPolicy<Params>(); }
};

namespace Zantiq::Orvella::Content {

class LibraryCollection {
public:
    using DisplayMode = DataBinding::LibraryDisplayMode::DisplayMode;
    using DisplayParams = DataBinding::LibraryDisplayMode::DisplayParams;
    using LibraryList = DataBinding::ListDataSource<DataBinding::ILibrary*>;

    // The collections by content-type word (their libraries' getDefaultExt).
    static std::map<std::wstring, LibraryCollection*>& mLibraryCollections();

    LibraryCollection(const std::string& name, DisplayMode mode);
    virtual ~LibraryCollection();
    LibraryCollection(const LibraryCollection&) = delete;
    LibraryCollection& operator=(const LibraryCollection&) = delete;

    virtual std::wstring GetStartupLibraryItem() const { return mItemId; }
    virtual std::wstring GetCurrentItemId();

    void Add(const std::wstring& key, Library* library, bool updateList);
    bool Remove(Library* library);
    Library* GetLibraryByKey(const std::wstring& key) const;
    std::vector<std::wstring> GetAllKeys() const;
    void ForEachLibrary(const std::function<void(Library*)>& f);
    void ForEachNamedLibrary(const std::function<void(const std::wstring&, Library*)>& f);
    void UpdateLibraryList();
    bool SetCurrent(Library* library);
    bool DetermineSelection(DataBinding::ILibrary* previous, unsigned long previousIndex);
    Library* GetCurrent() const { return mCurrent; }
    LibraryList& List() { return mList; }

    DisplayMode getDisplayMode() const { return DisplayMode(mParams.mode); }
    void setDisplayMode(DisplayMode mode);
    const DisplayParams& GetDisplayParams() const { return mParams; }
    // The "<name>-display-mode" source the panels draw from.
    DataBinding::DataSource<DisplayParams>& DisplayModeSource() { return mDisplayMode; }
    bool IsLibraryVisible(const DataBinding::ILibrary* library) const;
    void SetLibraryVisible(DataBinding::ILibrary* library, bool visible);

    void SuspendDataSourceIncrement();
    void SuspendDataSourceDecrement();
    void onSelectedLibraryItemChanged(const std::wstring& id);

    void Finalize();
    void ClearCollection();
    void SaveCollection();

    // The preference file: its folder, reading it into the list, writing it.
    std::wstring GetLibraryPreferencePath() const;
    void populateListAndApplySetting();
    void writeSettingsFile();

    static LibraryItem* lookUpLibraryItemByItemId(const std::wstring& id, bool noFallback);
    static bool selectLibraryItemByItemId(const std::wstring& id);
    void onGlobalSelectionChanged(const DataBinding::IDataSource* source);

    const std::string& Name() const { return mName; }

    // ---- restoring and discarding (library_exchange.cpp) ----
    // A user library has its default flag clear; a discardable one is a user
    // library without locked items.
    bool HasUserLibrary() const;
    bool HasDiscardableLibrary() const;
    bool IsDiscardable(const std::wstring& key) const;
    bool IsDefaultLibrary(const std::wstring& key) const;
    // Back to the installed content after the reset confirmation.
    bool RestoreLibrary(Library* library);
    // Out of the collection and to the trash after the removal confirmation;
    // never the last library. The library object stays the caller's.
    bool DiscardLibrary(Library* library);
    bool SelectAndRestoreDefaultLibrary();
    // Deletes the library object it discards; always false.
    bool SelectAndDiscardNonDefaultLibrary();

protected:
    void onPropertyChanged(const DataBinding::IEventSender* sender,
                           const DataBinding::IEventArguments* arguments);
    void onLibraryPropertyChanged(const DataBinding::IEventSender* sender,
                                  const DataBinding::IEventArguments* arguments);

private:
    unsigned long RowOf(const Library* library) const;
    Library* LibraryAtRow(unsigned long row) const;
    void StoreItemId(const std::wstring& id);
    void UnregisterEverywhere();

    std::string mName;
    LibraryList mList;
    DataBinding::EventHandler<LibraryCollection> mListHandler;
    std::unique_ptr<DataBinding::EventHandler<LibraryCollection>> mItemListHandler;
    DataBinding::IEvent* mItemListEvent = nullptr;
    DisplayParams mParams;
    DataBinding::DataSource<DisplayParams> mDisplayMode;
    std::wstring mItemId;
    std::map<std::wstring, Library*> mLibraries;
    Library* mCurrent = nullptr;
    int mSuspension = 0;
};

} // namespace Zantiq::Orvella::Content
