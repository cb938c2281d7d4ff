/*
 * Connects the grid code to the rest of the program: calls made through the IGridHost interface
 * are forwarded to the documents, the current edit area, the tools, the menus and the perspective
 * bar. The host keeps no document or edit area between calls but looks up the current one each
 * time, so a switch of document needs no notice here. install_grid_host puts it in the ::GridHost
 * slot.
 */
#include "app/grid_host.h"
#include "app/shell_parts.h"

#include "commands/menu_update_manager.h"
#include "commands/update_dispatch.h"
#include "document/documents.h"
#include "document/edit_area.h"
#include "document/edit_commands.h"
#include "document/grid.h"
#include "palettes/perspective_bar.h"
#include "picture/canvas.h"
#include "tools/tool_selector.h"

namespace Zantiq::Orvella::App {

namespace {

class ProgramGridHost : public ::IGridHost {
public:
    bool hasCurrentEditArea() override { return Document::EditArea::GetCurrent() != nullptr; }
    // The category is narrowed to a short, so it must fit in 16 bits.
    void updateMenuCategory(int category, bool state) override {
        ::update_menu_category(short(category), state ? 1 : 0);
    }
    void invalidateAllDocuments() override {
        for (Picture::canvas* document : Document::open_documents())
            if (document != nullptr) document->Invalidate();
    }
    bool tracingPaperOn() override { return Document::is_tracing_paper_on(); }
    void turnTracingPaperOff() override { (void)Document::toggle_tracing_paper(true, false); }
    void setTool(int tool) override { (void)Tools::set_tool(short(tool)); }
    void invalidateCurrentEditArea() override {
        if (Document::EditArea* area = Document::EditArea::GetCurrent()) area->invalidateWindow();
    }
    void perspectiveColorShown(bool horizontal, uint32_t colour) override {
        Palettes::PerspectiveBar::Instance()->showColour(horizontal, colour);
    }
    void perspectiveOnShown(bool on) override { Palettes::PerspectiveBar::Instance()->showOn(on); }
    // The dispatcher gets the value first, then the bar; the front document, if there is one, is
    // redrawn last.
    void perspectiveSpacingShown(int32_t fixed, bool passOn) override {
        update_fixed_dispatcher(kPerspectiveSpacingCategory, fixed, passOn);
        Palettes::PerspectiveBar::Instance()->showSpacing(fixed);
        if (Picture::canvas* front = Picture::canvas::GetCanvasMainBuffer()) front->Invalidate();
    }
    void perspectivePointShown(bool vanish, Point p) override {
        Palettes::PerspectiveBar* bar = Palettes::PerspectiveBar::Instance();
        vanish ? bar->showVanish(p) : bar->showEdges(p);
    }

    // Height comes before width. Bounds of top 10, bottom 610, left 0, right 800 give 600 and 800.
    // On false both outputs are left untouched.
    bool currentCanvasSize(int& height, int& width) override {
        Document::EditArea* area = Document::EditArea::GetCurrent();
        const Picture::canvas* shown = area != nullptr ? area->GetCanvas() : nullptr;
        if (shown == nullptr) return false;
        height = shown->bounds.bottom - shown->bounds.top;
        width = shown->bounds.right - shown->bounds.left;
        return true;
    }

private:
    static constexpr short kPerspectiveSpacingCategory = 388;
};

} // namespace

// The slot takes a bare pointer, so the shell's parts own the host and must outlive its use.
void install_grid_host() {
    ::GridHost::set(&TheShellParts().held<ProgramGridHost>());
}

} // namespace Zantiq::Orvella::App
