// The program's content library and the making of its parts.
#include "content/content_library.h"

#include "content/content_folders.h"
#include "content/types/color_set_library.h"
#include "content/types/current_gradient.h"
#include "content/types/gradient_ramp.h"
#include "content/types/paper_grain.h"
#include "content/types/pattern_item.h"
#include "content/types/script_item.h"
#include "content/types/stored_libraries.h"
#include "content/types/typed_libraries.h"
#include "content/types/weave_item.h"
#include "content/types/weave_language.h"
#include "content/types/weaving.h"

namespace Zantiq::Orvella::Content {

// Defaulted here, below the includes, so that the members are built and destroyed where the
// content types are fully declared.
ContentLibrary::ContentLibrary() = default;
ContentLibrary::~ContentLibrary() = default;

// The first call makes the library, and it is not deleted at exit, so the reference stays usable
// while other static objects are destroyed.
ContentLibrary& ContentOfProgram() {
    static ContentLibrary* const library = new ContentLibrary;
    return *library;
}

} // namespace Zantiq::Orvella::Content
