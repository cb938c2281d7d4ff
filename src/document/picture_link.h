// The document window services the picture model calls (its edit area, the
// window title, redraws, zoom, cursor), answered by the windows of this
// library. Start-up registers it; until then the picture model's headless
// defaults apply.
#pragma once

#include "picture/document_windows_neighbour.h"

namespace Zantiq::Orvella::Document {

class DocumentWindowsLink : public Picture::IDocumentWindows {
public:
    void set_cursor(int number) override;
    EditArea* GetEditArea(DocWindow* window) override;
    Rect getContentFrame(DocWindow* window) override;
    void UpdateWindowTitle(EditArea* area) override;
    void invalidate(EditArea* area) override;
    void invalidate(EditArea* area, int left, int top, int width, int height) override;
    void LocalToGlobal(DocWindow* window, Point* p) override;
    void zoom_window(int zoom, EditArea* area) override;
    void draw_picture(EditArea* area) override;
    void inval_back(Picture::canvas* c, Picture::cruiser* layer, Rect* r) override;
    void view_position(EditArea* area, int32_t* hv) override;
    void set_view_position(EditArea* area, int32_t h, int32_t v) override;
    void resize_window(EditArea* area) override;
    void set_view_transform(EditArea* area) override;
    void update_scroll_bars(EditArea* area) override;
    void canvas_size_picture_translate(EditArea* area, Picture::picture* p, short dh, short dv, bool is_canvas, bool,
                                       bool) override;
};

// Registers the link with the picture model (null: back to its defaults).
void InstallDocumentWindowsLink(bool install);

} // namespace Zantiq::Orvella::Document
