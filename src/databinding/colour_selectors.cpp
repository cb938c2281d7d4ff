// The selectors made while no palette follows the colour set: their data
// sources, and nothing that changes them.
#include "databinding/colour_selectors.h"

namespace Zantiq::Orvella::DataBinding {

namespace {

class UnfollowedColourSelector final : public IColourSelector {
public:
    UnfollowedColourSelector(const std::string& idName, const std::string& colourName, bool createSource,
                             uint32_t initialColour)
        : mColour(colourName, initialColour, false), mColourBindings(&mColour) {
        if (createSource) mId = std::make_unique<DataSource<std::wstring>>(idName, std::wstring(), false);
    }
    void Initialize() override {}
    DataSource<unsigned int>& colour() override { return mColour; }
    VirtualReflectFixedSource& colourBindings() override { return mColourBindings; }

private:
    std::unique_ptr<DataSource<std::wstring>> mId;
    DataSource<unsigned int> mColour;
    VirtualReflectFixedSource mColourBindings;
};

} // namespace

std::unique_ptr<IColourSelector> IColourSelectors::withColour(const std::string& idName, const std::string& colourName,
                                                              uint32_t initialColour) {
    return std::make_unique<UnfollowedColourSelector>(idName, colourName, true, initialColour);
}

std::unique_ptr<IColourSelector> IColourSelectors::withIdSource(const std::string& idName,
                                                                const std::string& colourName, bool createSource) {
    return std::make_unique<UnfollowedColourSelector>(idName, colourName, createSource, 0u);
}

} // namespace Zantiq::Orvella::DataBinding
