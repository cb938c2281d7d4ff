// Save Selection and Load Selection run from the Select menu (each opens its
// dialog over the document in front) and Selection From Layer Mask from the
// Layers menu; the window is redrawn afterwards.
#include "app/selection_channel_commands.h"
#include "app/shell_parts.h"

#include "app/framework_dialogs.h"
#include "commands/command_table.h"
#include "commands/menu_commands.h"
#include "document/edit_area.h"
#include "masks/save_load_channel_dialog.h"
#include "masks/selection_channel_scripts.h"
#include "masks/selection_transfer.h"
#include "picture/canvas.h"
#include "picture/document_windows_neighbour.h"

namespace Zantiq::Orvella::App {

namespace {

class FrameworkSelectionChannelDialogs : public Masks::ISelectionChannelDialogs {
public:
    int run_dialog(const std::wstring& layout) override { return RunFrameworkDialog(layout); }
};

template <void (*Command)(Picture::canvas*)> void RunOnDocument(const CMDParams&) {
    Picture::canvas* document = Picture::canvas::GetCanvasMainBuffer();
    if (document == nullptr) return;
    Command(document);
    // The selection or a shown channel changed: the window follows at once.
    if (Zantiq::Orvella::Document::EditArea* area = document->GetEditArea())
        Registered<Picture::IDocumentWindows>::get().invalidate(area);
}

void LoadLayerMask(Picture::canvas*) { (void)Masks::layer_mask_to_selection(); }

// Offered while the current layer has a layer mask.
bool LayerMaskToSelectionUpdate(CMDUpdateParams& params) {
    if (!CMDGenericUpdate(params)) return false;
    Picture::canvas* document = Picture::canvas::GetCanvasMainBuffer();
    return document != nullptr && document->selected_cruiser != nullptr && document->selected_cruiser->mask != nullptr;
}

} // namespace

void install_selection_channel_commands() {
    Masks::SelectionChannelDialogs::set(&TheShellParts().held<FrameworkSelectionChannelDialogs>());
    Masks::attach_selection_channel_scripts(true);
    attach_command("MenuSelect|Save_Selection", &RunOnDocument<&Masks::do_save_selection>, nullptr);
    attach_command("MenuSelect|Load_Selection", &RunOnDocument<&Masks::do_load_selection>, &CMDLoadSelectionUpdate);
    attach_command("MenuLayers|Selection_From_Layer_Mask", &RunOnDocument<&LoadLayerMask>, &LayerMaskToSelectionUpdate);
}

} // namespace Zantiq::Orvella::App
