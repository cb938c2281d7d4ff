// The image and selection portfolios in documents: a layer stored as an
// image-portfolio item and placed back as a new layer, path selections
// loaded back as the document's selection, and the program's halves of the
// portfolio panels (the name of a stored layer, the replace question).
#pragma once

#include "picture/picture_forward.h"
#include "platform/classic/mac_types.h"
#include "utility/utility_forward.h"

#include <cstdint>
#include <string>

namespace Zantiq::Orvella::Content {
class Library;
class PortfolioImage;
class PortfolioSelection;
} // namespace Zantiq::Orvella::Content

namespace Zantiq::Orvella::App {

// Fills the item from a layer of a document: its native bytes (a document of
// one pixel holding a copy of the layer, a group with its members), its icon
// and its size and border. The layer stays where it is. False, with the
// reason, and the item unchanged when the bytes or the icon cannot be made.
bool StoreLayerInPortfolio(Content::PortfolioImage& item, Picture::cruiser* layer, std::string& error);

// The stored layer rebuilt from the item's bytes, its content's top-left
// corner at `at` (a group keeps its members where they were stored), in no
// document; null, with the reason, for an item without sizes or bytes, or
// bytes that are no document with a layer.
Picture::cruiser* PortfolioLayer(Content::PortfolioImage& item, const Point* at, std::string& error);

// Places the item into the active document as a new current layer with one
// undo step and records "portfolio_place"; without a document nothing
// happens. False when no layer was made (the placement is still recorded).
bool PlacePortfolioImage(Content::PortfolioImage& item, Point at);

// The image-portfolio item of that unique id (a dragged item's), or null.
Content::PortfolioImage* PortfolioImageById(const std::wstring& uniqueId);
// An image-portfolio item let go over a document at a picture point: the
// document becomes the active one and the item is placed there as a
// double-click places it, its content's top-left corner on the point. False,
// with nothing done, for an id of no image-portfolio item or no document.
bool DropPortfolioImage(const std::wstring& uniqueId, Picture::canvas* document, Point at);

// Marks the selected path selections of a queue rendered, inside groups too.
void convert_selected_to_rendered(Utility::queue* paths);

// Loads the item's path selections as the document's selection, moved by
// the 16.16 offset (horizontal, vertical), with one undo step. An item
// without data, or whose bytes do not unpack, leaves the document's
// selection as it was: false with the reason.
bool LoadPortfolioSelection(Content::PortfolioSelection& item, Picture::canvas* document, const int32_t offset[2],
                            std::string& error);
// Loads it centred in the view (the document without one).
bool LoadPortfolioSelectionCentred(Content::PortfolioSelection& item, std::string& error);

// The default image (or selection) portfolio, opened or made in the user's
// folder: where the first item goes when no portfolio is open. Null when it
// cannot be made (said).
Content::Library* OpenDefaultPortfolio(bool images);

// Registers the portfolios' program services and attaches their script lines.
void AttachPortfolios();

} // namespace Zantiq::Orvella::App
