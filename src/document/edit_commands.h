// Document commands of the edit module that have no better home: the
// remembered selection modes and the single-document view.
#pragma once

#include <cstdint>

#include "databinding/data_source.h"

namespace Zantiq::Orvella::Document {

// The mode of the rectangle, oval and lasso selection tools and that of the
// magic wand (the selection tools' mode numbers); 2 at start.
short GetSelectionMode();
// Stores the mode and shows it on dispatcher item 297.
void SetSelectionMode(short mode);
short GetWandSelectionMode();
void SetWandSelectionMode(short mode);
constexpr int kSelectionModeDispatcher = 297;

// "in-single-document-view": whether the current document's window fills the
// screen without its controls. Made on first use; its listener applies the
// value to the current window.
DataBinding::DataSource<bool>& single_document_view_source();
void toggle_sinle_document_view();

} // namespace Zantiq::Orvella::Document
