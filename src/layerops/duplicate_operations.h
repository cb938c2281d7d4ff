// Duplicating the selected layers: each copy goes directly above its layer
// in the same list, takes over its selection (and its place as the current
// layer), and the whole duplication is one undo step recorded as
// floating_duplicate_selection. Also the image portfolio a layer is saved
// into, reached through IImagePortfolio (the program registers it).
#pragma once

#include <string>

#include "layerops/layer_operation.h"
#include "platform/core/registered.h"

struct session_channel;
struct token_header;

namespace Zantiq::Orvella::LayerOps {

class DuplicateSelectedFloater : public BaseLayerOperation {
public:
    explicit DuplicateSelectedFloater(Picture::canvas* c) : BaseLayerOperation(c) {}
    OperationChangeDescription operator()(LayersDataSource* source) override;
    // False when no copy was made (nothing selected, the undo step could not
    // be opened, or a copy failed and the step was taken back).
    bool succeeded() const { return mSucceeded; }

private:
    bool mSucceeded = false;
};

// Runs the operation on the main canvas and records the token when it made
// copies; false when it made none.
bool duplicate_selected_floater();

// Copies the selected layers of `source` (inside open groups, the selected
// members) onto the top of the document `target`, each where it stood, each
// current in turn and each one undo step of the target; stops at the first
// layer that cannot be copied (the copies made stay). Answers the number of
// copies made.
int copy_all_selected_floaters(Picture::cruiser_group* source, Picture::canvas* target);

// Token 96.
bool proc_float_duplicate(short request, session_channel* channel, token_header* header, char** text,
                          bool alternate);

// The image portfolio: the user's name for the item, whether to replace an
// item of that name, and storing a layer under it; the program registers
// it. Without it no name is given, so nothing is saved.
class IImagePortfolio {
public:
    virtual ~IImagePortfolio() = default;
    // The name the user gives (proposed: the current layer's); false when
    // the user cancels.
    virtual bool AskName(const std::string& /*proposed*/, std::string* /*name*/) { return false; }
    virtual void WarnNameTooLong() {}
    virtual bool Contains(const std::string&) { return false; }
    // Whether an existing item of that name may be replaced.
    virtual bool ConfirmReplace(const std::string&) { return false; }
    // Stores the layer's picture under the name; false when it cannot.
    virtual bool Store(const std::string&, Picture::cruiser*) { return false; }
};
using ImagePortfolio = Registered<IImagePortfolio>;

// Saves a layer of the canvas into the image portfolio under a name the user
// gives (empty names asked again, names of 32 characters or more refused
// with a warning and asked again) and then deletes it from the document
// with undo. Answers 0 when the user declined to replace an existing item,
// else 1; the layer stays when nothing was stored.
int save_cruiser_to_portfolio(Picture::canvas* c, Picture::cruiser* item);

} // namespace Zantiq::Orvella::LayerOps
