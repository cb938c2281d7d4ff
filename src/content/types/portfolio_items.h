// The items of the image and selection portfolios: a stored layer (a native
// document holding it, with its size and border in the header) and stored
// path selections (their packed bytes, with the size of their bounds).
// Placing them into a document belongs to the program, which registers
// IPortfolioPlacement.
#pragma once

#include "content/db_library_item.h"
#include "platform/core/registered.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Zantiq::Orvella::Content {

// A stored item that keeps the header fields it does not know (those a
// later build wrote) and writes them back as they were.
class FieldKeepingItem : public DBLibraryItem {
public:
    using DBLibraryItem::DBLibraryItem;
    void SaveAttributes(Attributes& attributes) const override;
    void LoadAttributes(Attributes& attributes) override;
    // A field kept beside the item's own; empty when the header has none.
    std::string Field(const std::string& name) const;
    void SetField(const std::string& name, const std::string& value);

protected:
    // The base copy with the kept fields.
    void CopyFrom(FieldKeepingItem& other);

private:
    Attributes mFields;
};

class PortfolioImage : public FieldKeepingItem {
public:
    PortfolioImage() = default;
    explicit PortfolioImage(const std::wstring& key) : FieldKeepingItem(key) {}

    std::string GetType() const override { return "PORTFOLIOIMAGE"; }
    // Marks the item its library's installed one; places nothing.
    void Select() override;
    // Places the item at the document origin.
    void OnDoubleClick() override { Install(0, 0); }
    LibraryItem* Clone() override;
    void SaveAttributes(Attributes& attributes) const override;
    // Throws QzvPref::Detail::BadConversion for a missing or malformed
    // number; nothing is kept then.
    void LoadAttributes(Attributes& attributes) override;
    std::unique_ptr<IContentCommand> GetCommand() const override;

    // Places the stored layer into the active document as a new layer whose
    // content's top-left corner lands on (v, h), and records the placement.
    virtual void Install(int16_t v, int16_t h);

    // Columns and rows of the layer's pixels (a group's bounds), and its
    // border: left and top of its bounds less its pixel origin.
    int16_t width = 0, height = 0, offsetX = 0, offsetY = 0;
};

// The data block's first four bytes when it holds packed path selections.
inline constexpr unsigned char kPackedSelectionMark[4] = {'T', 'K', 'S', 'F'};

class PortfolioSelection : public FieldKeepingItem {
public:
    PortfolioSelection() = default;
    explicit PortfolioSelection(const std::wstring& key) : FieldKeepingItem(key) {}

    std::string GetType() const override { return "PORTFOLIOSELECTION"; }
    void Select() override;
    void OnDoubleClick() override { Install(); }
    // A copy that refers to the same store row as its source (file name and
    // index kept).
    LibraryItem* Clone() override;
    void SaveAttributes(Attributes& attributes) const override;
    void LoadAttributes(Attributes& attributes) override;
    std::unique_ptr<IContentCommand> GetCommand() const override;

    // Loads the item as the current document's selection, centred in the
    // visible part of its window, and records the load.
    void Install();

    // Right minus left and bottom minus top of the stored selections' bounds.
    int16_t width = 0, height = 0;
};

// What placing portfolio items does in a document: the program registers
// it. Default: there is no document to place into, nothing happens.
class IPortfolioPlacement {
public:
    virtual ~IPortfolioPlacement() = default;
    virtual void placeImage(PortfolioImage& /*item*/, int16_t /*v*/, int16_t /*h*/) {}
    virtual void loadSelection(PortfolioSelection& /*item*/) {}
};
inline IPortfolioPlacement& PortfolioPlacement() { return Registered<IPortfolioPlacement>::get(); }

} // namespace Zantiq::Orvella::Content
