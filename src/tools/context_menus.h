// The tools' context menus: a right-click in the picture opens the menu the
// current tool owns, by name; a menu with dynamic items fills a named list
// data source that the interface shows, and the item picked comes back as a
// change of that list's selection. One menu object is kept per tool number
// while the interface shows it; a click with another tool drops it. The
// brush tool's menu lists the variants of the current category, and two
// commands step the brush size up and down.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "databinding/events.h"
#include "databinding/list_data_source.h"
#include "platform/core/registered.h"
#include "tools/tool.h"

namespace Zantiq::Orvella::Tools {

// The interface's menu service: shows the menu laid out under a name at the
// pointer, and lets a shown menu go (an empty name: whichever is shown).
// Headless: nothing is shown.
class IContextMenuPresenter {
public:
    virtual ~IContextMenuPresenter() = default;
    virtual void OpenContextMenu(const std::string& /*name*/) {}
    virtual void DropContextMenu(const std::string& /*name*/) {}
};
using ContextMenuPresenter = Registered<IContextMenuPresenter>;

// What the menus read of the selection, the layers and the brush library.
// Headless: no selection, no layers, no variants.
class IContextMenuServices {
public:
    virtual ~IContextMenuServices() = default;
    virtual bool HasSelection() { return false; }
    // The layers under a picture point, and making one (or the canvas) current.
    virtual std::vector<std::wstring> LayersUnder(const DocEvent&) { return {}; }
    virtual bool SelectLayerNamed(const std::wstring& /*name*/) { return false; }
    virtual void SelectCanvas() {}
    // The current brush category's variants (key, display name), the current
    // variant's key, and making a variant of the current category current.
    struct Variant {
        std::wstring key, name;
    };
    virtual std::vector<Variant> CurrentCategoryVariants() { return {}; }
    virtual std::wstring CurrentVariantKey() { return {}; }
    virtual void GotoVariant(const std::wstring& /*key*/) {}
};
using ContextMenuServices = Registered<IContextMenuServices>;

class CContextMenu {
public:
    CContextMenu() = default;
    CContextMenu(const CContextMenu&) = delete;
    CContextMenu& operator=(const CContextMenu&) = delete;
    virtual ~CContextMenu();

    virtual std::string GetMenuName() const { return {}; }
    virtual std::string GetMenuDataSource() const { return {}; }
    // Makes the list source once, empties it and subscribes the pick handler.
    virtual bool prepareMenu();
    virtual bool executeMenuCommand(const std::wstring& /*key*/) { return false; }

    bool DoContextMenu(const DocEvent* event);
    void onContextMenuEvent(const DataBinding::IEventSender* sender, const DataBinding::IEventArguments* arguments);

    DataBinding::ListDataSource<std::wstring>* listSource() const { return list_.get(); }
    const DocEvent& clickEvent() const { return click_; }

private:
    std::unique_ptr<DataBinding::ListDataSource<std::wstring>> list_;
    std::unique_ptr<DataBinding::EventHandler<CContextMenu>> handler_;
    DocEvent click_;
};

// A menu known by name alone; the selection menu's name follows the selection.
class CNamedContextMenu : public CContextMenu {
public:
    explicit CNamedContextMenu(std::string name) : name_(std::move(name)) {}
    std::string GetMenuName() const override { return name_; }

private:
    std::string name_;
};

class CSelectionContextMenu : public CContextMenu {
public:
    std::string GetMenuName() const override;
};

class CLayerAdjusterContextMenu : public CContextMenu {
public:
    std::string GetMenuName() const override { return "ContextMenu|LayerAdjuster"; }
    std::string GetMenuDataSource() const override { return "layer-adjuster-layers-list"; }
    bool prepareMenu() override;
    bool executeMenuCommand(const std::wstring& key) override;
};

class CBrushContextMenu : public CContextMenu {
public:
    std::string GetMenuName() const override { return "ContextMenu|BrushTool"; }
    std::string GetMenuDataSource() const override { return "current_brush-variant-list"; }
    bool prepareMenu() override;
    bool executeMenuCommand(const std::wstring& key) override;
};

class CToolContextMMngr {
public:
    static std::unique_ptr<CToolContextMMngr> Create();
    void Init() { menu_ = nullptr; }
    void Retain() { ++count_; }
    void Release();
    bool DoSelect(const DocEvent* event, short toolNumber);
    static CContextMenu* CreateCMenu(short toolNumber);
    // The menus the interface may still be showing, by tool number.
    static std::map<short, std::unique_ptr<CContextMenu>>& Menus();

private:
    CContextMenu* menu_ = nullptr;
    int16_t count_ = 1;
};

// The whole right-click: the current tool's menu at the event.
void show_tool_context_menu(const DocEvent& event, short toolNumber);

// The brush size commands: one step (the size-increment preference) up to
// the largest size or down to 1 pixel, recorded and rebuilt (the rebuild's
// status: 0 built or nothing to build); and whether each may run now.
int increase_brush_size();
int decrease_brush_size();
bool increase_brush_size_enabled();
bool decrease_brush_size_enabled();

} // namespace Zantiq::Orvella::Tools
