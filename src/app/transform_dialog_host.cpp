// The Rotate Selection and Scale Selection dialogs shown by the framework,
// as the modal effect dialogs are, and their menu items attached.
#include "app/transform_dialog_host.h"
#include "app/shell_parts.h"

#include <string>

#include "effects/semi_modal_dialog.h"
#include "platform/services/user_experience_facets.h"
#include "transform/selection_dialogs.h"

namespace Zantiq::Orvella::App {

namespace {

class ProgramTransformDialogHost : public Transform::ITransformDialogHost {
public:
    int run_dialog(const std::wstring& layout) override {
        Framework::IDialog* dialog = Effects::SemiModalHost::get().loadDialog(layout);
        if (dialog == nullptr) return 0;
        const int answer = dialog->run();
        dialog->release();
        return answer;
    }
};

} // namespace

void install_transform_dialog_host() {
    Transform::TransformDialogHost::set(&TheShellParts().held<ProgramTransformDialogHost>());
    Transform::AttachSelectionDialogCommands();
}

} // namespace Zantiq::Orvella::App
