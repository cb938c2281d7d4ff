// The current tool: created from a tool number, begun and ended around each
// change, reached by the document's event entry (the selector is the
// document's IDocumentTool), with a change postponed until the mouse is
// released, and the guard that lets the current tool refuse or end before
// a change of program state.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "document/pointer_entry.h"
#include "platform/core/registered.h"
#include "tools/tool.h"

namespace Zantiq::Orvella::Tools {

inline constexpr short kFirstToolNumber = 1;
inline constexpr short kLastToolNumber = 37;
inline constexpr short kBrushToolNumber = 1;
inline constexpr short kDropperToolNumber = 29;
// The change identifier of general state changes (undo, closing a document, ...).
inline constexpr unsigned int kGeneralStateChange = 842;

// Told when a press in a document ended with the tool's own handling: the
// brush library keeps the current variant as the most recent brush.
// Headless: nobody keeps it.
class IRecentBrushesSink {
public:
    virtual ~IRecentBrushesSink() = default;
    virtual void addCurrentBrush() {}
};

class CToolSelector : public Document::IDocumentTool {
public:
    CToolSelector();
    ~CToolSelector() override;

    CTool* GetCurrentTool() const { return current_.get(); }
    // Makes tool n current (ending the old one first); answers the number of
    // the tool now current, -1 when there is none. Numbers outside 1 to 37
    // change nothing.
    short SetNewTool(short n);
    // A new tool of number n, null outside 1 to 37.
    static std::unique_ptr<CTool> CreateTool(short n);
    // The class of tool n when it lives in a higher area (transform,
    // composition guides, symmetry); null restores the plain tool.
    using ToolFactory = std::unique_ptr<CTool> (*)();
    static void RegisterToolFactory(short n, ToolFactory factory);
    // Postpones a change until the next mouse-up; 0 clears it.
    void DelayToolSwitch(short n) { pending_ = n; }
    short PendingTool() const { return pending_; }

    // The document's event entry.
    int number() override { return current_ ? current_->toolNumber : -1; }
    bool CheckSystemWideReplacement(const DocEvent& event) override;
    bool CheckToolReplacement(const DocEvent& event) override;
    void OnMouseDown(const DocEvent& event) override;
    void OnReplacementMouseDown(const DocEvent& event) override;
    void OnMouseMove(const DocEvent& event) override;
    void OnReplacementMouseMove(const DocEvent& event) override;
    void OnMouseUp(const DocEvent& event) override;
    void OnReplacementMouseUp(const DocEvent& event) override;
    void OnTrackCursor(const DocEvent& event) override;
    void OnReplacementTrackCursor(const DocEvent& event) override;
    void EraseGhost(EditArea* area) override;
    void AddCurrentBrushToRecent() override;
    void DrawOverlay(Document::IOverlayContext& context, EditArea& area) override {
        if (current_) current_->DrawOverlay(context, area);
    }
    // Applies a postponed change; the edit area calls it after every mouse-up.
    void ValidateTool() override;
    void SetCursor(int number) override { ToolEnvironment::get().SetCursor(number); }
    // The packed point holds h in its high and v in its low half.
    void MousePictureMoved(int packed) override {
        ToolEnvironment::get().PointerPictureMoved(int16_t(uint32_t(packed) >> 16), int16_t(uint32_t(packed) & 0xffff));
    }
    // A press on the rulers hands the current tool a guide or ruler-origin drag.
    bool ReplacementDragActive() override { return current_ && current_->busy && current_->replacement != 0; }
    void StartReplacementDrag(int operation, void* item) override;

    // The guard around a change of program state that the current tool may
    // not survive. Only the outermost guard alive asks the tool, once.
    class StateManager {
    public:
        StateManager() { ++sInstanceCount; }
        ~StateManager() { --sInstanceCount; }
        StateManager(const StateManager&) = delete;
        StateManager& operator=(const StateManager&) = delete;
        bool AcceptStateChange(unsigned int changeId);
        static inline int64_t sInstanceCount = 0;

    private:
        bool asked_ = false;
        bool answer_ = true;
    };

private:
    // Held while an event is handed to the current tool: a tool replaced
    // meanwhile is kept until the outermost handler returns.
    class Dispatch {
    public:
        explicit Dispatch(CToolSelector& selector);
        ~Dispatch();
        Dispatch(const Dispatch&) = delete;
        Dispatch& operator=(const Dispatch&) = delete;

    private:
        CToolSelector& selector_;
    };

    std::unique_ptr<CTool> current_;
    std::vector<std::unique_ptr<CTool>> retired_;
    int dispatching_ = 0;
    short pending_ = 0;
};

// The process-wide selector; it starts with the brush tool current.
CToolSelector& g_Tool();

// Makes tool n current with every side effect (tools/tool_numbers.h).
bool set_tool(short n);
// The toolbox's names of tools: the toolbox index (tool number - 1) of a name.
class ToolNameIdResolver {
public:
    ToolNameIdResolver();
    // 0 for an unknown name, which is then entered with index 0.
    short getId(const std::string& name);
    // Empty for an unknown index, which is then entered with an empty name.
    std::string getName(short index);
    bool knows(const std::string& name) const { return ids_.count(name) != 0 && ids_.at(name) != 0; }

private:
    std::map<std::string, short> ids_;
    std::map<short, std::string> names_;
};
ToolNameIdResolver& gToolNamesAndIds();
// Makes the tool of a toolbox name current; false for an unknown name.
bool set_tool_by_name(const std::string& name);

} // namespace Zantiq::Orvella::Tools
