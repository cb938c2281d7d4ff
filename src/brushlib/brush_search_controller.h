// The brush search as the brush selector shows it: the query text, the list
// of found variants (or an item saying there are none, or that the search
// runs), the previews of the result under the pointer, and choosing a result
// as the current brush. The palette finds each part by its name.
#pragma once

#include "brushlib/brush_search_query.h"
#include "databinding/data_source.h"
#include "databinding/item_interfaces.h"
#include "databinding/list_data_source.h"
#include "databinding/reflect_binding.h"
#include "platform/binding/data_binding_events.h"
#include "platform/image/image_buffer.h"

#include <memory>
#include <string>
#include <vector>

namespace Zantiq::Orvella::BrushLib::Search {

// A result row: its key is its identity; its icon is encoded once and kept.
class SearchItem : public DataBinding::ILibraryItem {
public:
    explicit SearchItem(std::wstring key);
    std::wstring GetKey() const override { return mKey; }
    std::wstring GetUniqueId() const override { return GetKey(); }
    std::wstring GetDisplayName() const override { return GetKey(); }
    bool IsVisible() const override { return true; }
    void Select() override {}

protected:
    std::wstring mKey;
    mutable Platform::ImageBuffer mIcon;
    mutable std::vector<unsigned char> mIconBytes;
};

class NoResultsSearchItem : public SearchItem {
public:
    NoResultsSearchItem() : SearchItem(std::wstring()) {}
    std::wstring GetDisplayName() const override;
    std::string GetType() const override { return "not_valid"; }
    const unsigned char* GetIcon(unsigned long& size) const override {
        size = 0;
        return nullptr;
    }
};

class InProgressSearchItem : public NoResultsSearchItem {
public:
    std::wstring GetDisplayName() const override;
};

// A found variant, made from its metadata file's path.
class BrushSearchItem : public SearchItem {
public:
    explicit BrushSearchItem(const std::wstring& metadataPath);
    // category + "|" + variant
    std::wstring GetKey() const override;
    // "brush-variants|" + library + "|" + category + "|" + variant
    std::wstring GetUniqueId() const override;
    // The "{brush}" and "{category}" of the result text, with the names as
    // they are now.
    std::wstring GetDisplayName() const override;
    std::string GetType() const override { return "BRUSH_VARIANT"; }
    // Makes the variant the current brush.
    void Select() override;
    void OnDoubleClick() override { Select(); }
    // The category's icon as JPEG bytes; null when it has none.
    const unsigned char* GetIcon(unsigned long& size) const override;

    std::wstring GetVariantDisplayName() const;
    std::wstring GetCategoryDisplayName() const;
    const std::wstring& GetBrushLibraryKey() const { return mLibrary; }
    const std::wstring& GetCategoryName() const { return mCategory; }
    const std::wstring& GetVariantName() const { return mVariant; }
    std::wstring GetBrushIconPath() const;

private:
    std::wstring mVariant, mCategory, mLibrary;
};

class SearchController : public SearchDelegate {
public:
    static SearchController& Instance();
    ~SearchController() override;
    SearchController(const SearchController&) = delete;
    SearchController& operator=(const SearchController&) = delete;

    bool WantsIndividualResults() override { return false; }
    void SearchBegan() override;
    void IndividualSearchResultFound(const std::wstring&) override {}
    void SearchResultSetFound(const std::vector<std::wstring>& paths) override;
    void SearchEnded() override {}

    // The result with this unique id; null for none and for the no-results
    // and in-progress items.
    DataBinding::ILibraryItem* GetSearchItem(const std::wstring& uniqueId) const;

    void OnQueryStringChanged(const DataBinding::IDataSource* source);
    void OnSearchResultsPropertyChanged(const DataBinding::IEventSender* sender,
                                        const DataBinding::IEventArguments* arguments);
    void OnMouseSearchResultHover(const DataBinding::IEventSender* sender,
                                  const DataBinding::IEventArguments* arguments);

    // Result order: category display names, then variant display names,
    // ASCII case ignored.
    static bool CompareResults(const DataBinding::ILibraryItem* a, const DataBinding::ILibraryItem* b);
    static int CompareResultsCaseInsensitive(std::wstring a, std::wstring b);

    DataBinding::DataSource<std::wstring>& query() { return mQuery; }
    DataBinding::ListDataSource<DataBinding::ILibraryItem*>& results() { return mResults; }
    const Platform::ImageBuffer& strokePreview() const { return mStrokeImage; }
    const Platform::ImageBuffer& nibPreview() const { return mNibImage; }

private:
    SearchController();
    void ShowSingle(DataBinding::ILibraryItem* item);

    DataBinding::EventHandler<SearchController> mSelectionHandler;
    DataBinding::EventHandler<SearchController> mHoverResponder;
    DataBinding::DataSource<std::wstring> mQuery;
    DataBinding::ListDataSource<DataBinding::ILibraryItem*> mResults;
    std::vector<std::unique_ptr<BrushSearchItem>> mItems;
    NoResultsSearchItem mNoResults;
    InProgressSearchItem mInProgress;
    DataBinding::ReflectBinding<SearchController> mQueryBinding;
    Platform::ImageBuffer mStrokeImage;
    DataBinding::DataSource<Platform::ImageBuffer*> mStrokeSource;
    Platform::ImageBuffer mNibImage;
    DataBinding::DataSource<Platform::ImageBuffer*> mNibSource;
    std::wstring mPreviewPath;
    std::unique_ptr<SearchClient> mClient;
};

// Builds the brush search: its index files and its controller.
void InstallBrushSearch();

} // namespace Zantiq::Orvella::BrushLib::Search
