// The list parts of the Window and File menus: the open documents, of which
// a pick makes one current, and the document templates, of which a pick
// opens a new untitled document.
#pragma once

#include "platform/strings/kvo_string.h"

namespace Zantiq::Orvella::DataBinding {
template <class T> class ListDataSource;
}

namespace Zantiq::Orvella::App {

inline constexpr const char* kWindowDocumentList = "Window-Document-List-Datasource";
inline constexpr const char* kTemplateFileList = "Template-File-List-Datasource";

// Makes both lists (once), binds them to their menus and item commands, and
// becomes the owner of the Window list's rebuild.
void init_window_menus();
// The Window list: a separator, then one entry per open document view in
// opening order, the current one selected; empty without documents.
void redo_windows_menu();
// The template list: one entry per template, its name shortened to the
// "Maximum-Template-Name-Length" default (25) or its "Templates" string.
void build_templates_menu();
// Opens a template as a new untitled document; false when the file could
// not be opened (nothing changes then).
bool open_template_with_path(const TKvoStringUTF8& path);

DataBinding::ListDataSource<short>& WindowDocumentList();
DataBinding::ListDataSource<short>& TemplateFileList();

} // namespace Zantiq::Orvella::App
