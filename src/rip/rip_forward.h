// Forward declarations of the types of the raster store that other code
// names only by pointer or reference.
#pragma once

namespace Zantiq::Orvella::RIP {

class IPictureDatabase;
class IRIP;
class ITile;
class ITileControl;

} // namespace Zantiq::Orvella::RIP
