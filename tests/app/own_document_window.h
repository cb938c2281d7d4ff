// Program tests of tools that draw over the edit area: the started
// program's document in a window of its own, and the cursors the tools set.
#pragma once

#include "document/doc_window.h"
#include "document/edit_area.h"
#include "picture/canvas.h"
#include "tools/tool.h"

#include <memory>

namespace app_test {

// Shows `doc` in a window of its own (400 x 400), whole at 100 %, and makes
// its edit area current; the edit area, or null when the window has none.
inline Zantiq::Orvella::Document::EditArea* ShowInOwnWindow(
    Zantiq::Orvella::Picture::canvas& doc, std::unique_ptr<Zantiq::Orvella::Document::DocWindow>& window) {
    namespace Doc = Zantiq::Orvella::Document;
    window = std::make_unique<Doc::DocWindow>(Zantiq::Orvella::Platform::Rect{0, 0, 400, 400});
    window->CreateControls(doc);
    window->resize_window();
    Doc::EditArea* area = window->GetEditArea();
    if (area == nullptr) return nullptr;
    area->set_view_transform_canvas();
    Doc::EditArea::SetCurrent(area);
    return area;
}

// The cursors the tools set, the last one kept, while it lives.
class RecordedCursors : public Zantiq::Orvella::Tools::IToolEnvironment {
public:
    RecordedCursors() { before_ = Zantiq::Orvella::Tools::ToolEnvironment::set(this); }
    ~RecordedCursors() override { Zantiq::Orvella::Tools::ToolEnvironment::set(before_); }
    RecordedCursors(const RecordedCursors&) = delete;
    RecordedCursors& operator=(const RecordedCursors&) = delete;
    void SetCursor(int number) override { last = number; }
    int last = -100;

private:
    Zantiq::Orvella::Tools::IToolEnvironment* before_ = nullptr;
};

} // namespace app_test
