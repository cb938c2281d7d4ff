// The dab and stroke types panel: the current variant's dab type, stroke
// type, paint source, method category and sub-method as named list sources,
// which entries of each can be chosen for the variant as it is, and the
// preview-mode list of the variant stroke preview. A choice goes through the
// brush-parameter setters; choosing a variant shows it again.
#pragma once

#include "brushparams/tracking_disabled.h"
#include "databinding/data_source.h"
#include "databinding/events.h"
#include "databinding/list_data_source.h"
#include "databinding/ref_list_data_source.h"

#include <array>
#include <cstdint>
#include <memory>

namespace Zantiq::Orvella::BrushPanels {

class BrushDabTechsUI {
public:
    using ShortList = DataBinding::ListDataSource<short>;
    static constexpr int kSubMethodListCount = 9;

    static BrushDabTechsUI& instance();
    BrushDabTechsUI(const BrushDabTechsUI&) = delete;
    BrushDabTechsUI& operator=(const BrushDabTechsUI&) = delete;
    ~BrushDabTechsUI();

    // Shows the current variant and the method globals in the lists (a value
    // no list item has shows as no selection), then re-evaluates the enabled
    // flags, repairs the method and sub-method and the dependent controls.
    void Update();

    // Whether the entry at an index can be chosen for the current variant.
    bool IsDabTypeEnabled(unsigned long index) const;
    bool IsStrokeTypeEnabled(unsigned long index) const;
    bool IsSourceTypeEnabled(unsigned long index) const;
    bool IsMethodEnabled(unsigned long index) const;
    bool IsSubMethodEnabled(unsigned long index) const;

    // One rule onto the enabled flags of its list; the last two then select
    // the first acceptable entry when the selected one is not.
    void EnableDisableDabTypes();
    void EnableDisableStrokeTypes();
    void EnableDisableSourceTypes();
    void EnableDisableMethods();
    void EnableDisableSubMethods();
    // The controls of other panels that depend on the dab type and method.
    void EnableDisableBrushControls();
    // "brush-submethods" shows the sub-method list of the category.
    void setSubMethodLink(unsigned long category);

    void onPreviewModeChanged(const DataBinding::IEventSender*, const DataBinding::IEventArguments*);
    void onDabTypeChanged(const DataBinding::IEventSender*, const DataBinding::IEventArguments*);
    void onStrokeTypeChanged(const DataBinding::IEventSender*, const DataBinding::IEventArguments*);
    void onMethodChanged(const DataBinding::IEventSender*, const DataBinding::IEventArguments*);
    void onSourceChanged(const DataBinding::IEventSender*, const DataBinding::IEventArguments*);
    void onSubMethodChanged(const DataBinding::IEventSender*, const DataBinding::IEventArguments*);

    ShortList& previewModes() { return m_previewModes; }
    ShortList& dabTypes() { return m_dabTypes; }
    ShortList& strokeTypes() { return m_strokeTypes; }
    ShortList& methods() { return m_methods; }
    ShortList& sources() { return m_sources; }
    DataBinding::RefListDataSource<short>& subMethods() { return m_subMethods; }
    ShortList& subMethodList(int category) { return *m_subMethodLists[size_t(category)]; }
    DataBinding::DataSource<bool>& useDynamicDab() { return m_useDynamicDab; }
    bool subMethodsLinked() const { return m_subMethodsLinked; }

private:
    BrushDabTechsUI();
    // The sub-method list a category shows (any unknown category: buildup).
    ShortList& listOfCategory(unsigned long category);
    // The selection repair of the method and sub-method lists.
    void RepairSelection(DataBinding::IListDataSource& list, bool (BrushDabTechsUI::*rule)(unsigned long) const);
    void LinkAndMark(unsigned long category);
    // The plug-in category's list holds the method brushes registered now.
    void FillPluginMethods();

    ShortList m_previewModes;
    DataBinding::EventHandler<BrushDabTechsUI> m_previewModeHandler;
    ShortList m_dabTypes;
    DataBinding::EventHandler<BrushDabTechsUI> m_dabTypeHandler;
    ShortList m_strokeTypes;
    DataBinding::EventHandler<BrushDabTechsUI> m_strokeTypeHandler;
    ShortList m_methods;
    DataBinding::EventHandler<BrushDabTechsUI> m_methodHandler;
    ShortList m_sources;
    DataBinding::EventHandler<BrushDabTechsUI> m_sourceHandler;
    DataBinding::RefListDataSource<short> m_subMethods;
    DataBinding::EventHandler<BrushDabTechsUI> m_subMethodHandler;
    std::array<std::unique_ptr<ShortList>, kSubMethodListCount> m_subMethodLists;
    DataBinding::DataSource<bool> m_useDynamicDab;
    bool m_subMethodsLinked = false;
    // While the reference list is relinked: its own "selection" announcement
    // is for the controls, not a choice of the user.
    bool m_relinking = false;
};

// The panel's side of the brush panels: every reset of the brush controls
// shows the variant again. Registered at start-up in front of any panels
// registered before (which it passes on to).
void AttachDabTechsPanel();
void DetachDabTechsPanel();

} // namespace Zantiq::Orvella::BrushPanels
