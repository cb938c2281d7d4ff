// The shell's open documents for the replay of a clone-source choice.
#include "app/clone_source_documents.h"
#include "app/shell_parts.h"

#include "app/missing_services.h"
#include "autopaint/clone_source_line.h"

namespace Zantiq::Orvella::App {

namespace {

class ShellCloneSourceDocuments : public AutoPaint::ICloneSourceDocuments {
public:
    std::vector<Picture::canvas*> documents() override {
        return Registered<IOpenDocuments>::get().documents();
    }
};

} // namespace

void install_clone_source_documents() {
    AutoPaint::CloneSourceDocuments::set(&TheShellParts().held<ShellCloneSourceDocuments>());
}

} // namespace Zantiq::Orvella::App
