// The colour selectors as the areas below the palettes hold them: a colour
// data source (0x00RRGGBB) under one name, the id of the chosen colour-set
// swatch under another, and the owner's bindings on the colour. The palettes
// register the selectors that follow the colour set; until they do, a
// selector keeps its two data sources and follows nothing.
#pragma once

#include "databinding/data_source.h"
#include "databinding/reflect_binding.h"
#include "platform/core/registered.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Zantiq::Orvella::DataBinding {

class IColourSelector {
public:
    virtual ~IColourSelector() = default;
    // Follows the chosen swatch from now on (once, after the content
    // libraries exist).
    virtual void Initialize() = 0;
    // At shut-down; changes nothing.
    virtual void Finalize() {}
    // The colour, not persistent.
    virtual DataSource<unsigned int>& colour() = 0;
    // The owner's bindings on the colour, released before the colour goes.
    virtual VirtualReflectFixedSource& colourBindings() = 0;
};

class IColourSelectors {
public:
    virtual ~IColourSelectors() = default;
    // A selector that makes its id source and starts on initialColour, which
    // it keeps after Initialize until another swatch is chosen.
    virtual std::unique_ptr<IColourSelector> withColour(const std::string& idName, const std::string& colourName,
                                                        uint32_t initialColour);
    // A selector that makes its id source (createSource) or uses the one
    // registered under idName, and starts on 0.
    virtual std::unique_ptr<IColourSelector> withIdSource(const std::string& idName, const std::string& colourName,
                                                          bool createSource);
};
using ColourSelectors = Registered<IColourSelectors>;

} // namespace Zantiq::Orvella::DataBinding
