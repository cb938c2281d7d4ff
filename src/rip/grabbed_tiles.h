// Holders of grabbed tiles and their registration with the tile manager.
// Grabbed tiles are scratch tiles kept outside every picture database; the
// manager has every registered holder give them back before its pool goes.
#pragma once

namespace Zantiq::Orvella::RIP {

// Something that keeps grabbed tiles and can hand them all back.
class IGrabbedTileHolder {
public:
    virtual ~IGrabbedTileHolder() = default;
    virtual void give_back_grabbed_tiles() = 0;
};

// Keeps a holder on the tile manager's finish list for as long as the
// registration lives. Holders give back in the order they registered.
class GrabbedTileRegistration {
public:
    explicit GrabbedTileRegistration(IGrabbedTileHolder& holder);
    ~GrabbedTileRegistration();
    GrabbedTileRegistration(const GrabbedTileRegistration&) = delete;
    GrabbedTileRegistration& operator=(const GrabbedTileRegistration&) = delete;

    // Every registered holder gives its tiles back, oldest registration first.
    static void give_back_all();

private:
    IGrabbedTileHolder& mHolder;
};

} // namespace Zantiq::Orvella::RIP
