// Teardown of the reflect-binding holders.
#include "databinding/reflect_binding.h"

namespace Zantiq::Orvella::DataBinding {

VirtualReflectManyBindings::~VirtualReflectManyBindings() {
    // Last made, first released; a binding dies here unless someone else
    // still shares it.
    while (!mBindings.empty())
        mBindings.pop_back();
}

} // namespace Zantiq::Orvella::DataBinding
