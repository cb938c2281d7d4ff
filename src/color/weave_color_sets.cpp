// The weave editor's colour sets on the colour area's: a new set made as the
// New Colour Set command makes it, colours added to it by name.
#include "color/weave_color_sets.h"

#include "color/color_sets.h"
#include "content/types/weave_editor.h"
#include "platform/core/registered.h"

namespace Zantiq::Orvella::Color {

namespace {

class AreaWeaveColorSets : public Content::IWeaveColorSets {
public:
    bool newColorSet() override { return new_color_set(); }
    void addColor(uint32_t colour, const std::wstring& name) override { add_specific_color_to_set(colour, name); }
};

} // namespace

void RegisterWeaveColorSets() {
    static AreaWeaveColorSets sets;
    Registered<Content::IWeaveColorSets>::set(&sets);
}

} // namespace Zantiq::Orvella::Color
