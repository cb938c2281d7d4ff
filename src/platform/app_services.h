// The application-services object as the platform layer sees it. The
// application shell registers its implementation at start-up; until then (and
// in tests) a headless default answers. Each service group is an interface so
// that later layers can widen the object without the platform layer knowing.
#pragma once

#include "platform/classic/mac_types.h"

class TKvoStringUTF8;

namespace Zantiq::Orvella::Utility {
struct Rect;
}

namespace Zantiq::Orvella::Framework {

class IMonitorServices {
public:
    virtual ~IMonitorServices() = default;
    // Classic rectangle of the main monitor; cached uses the stored rectangle.
    virtual ::Rect getMainMonitorRect(bool cached) = 0;
    // Takes the scroll-bar width off width and height when scroll bars are shown.
    virtual void adjustRectForScrollBars(Utility::Rect& rect) const = 0;
};

class IMemoryServices {
public:
    virtual ~IMemoryServices() = default;
    // Asks the raster store to make room for an allocation outside it.
    virtual bool memoryPrepare(unsigned long bytes) = 0;
};

class IFileServices {
public:
    virtual ~IFileServices() = default;
    // True when a file or folder exists at the full path (UTF-8).
    virtual bool FileExists(const TKvoStringUTF8& path) = 0;
};

class ICombinedServices : public IMonitorServices, public IMemoryServices, public IFileServices {
public:
    ~ICombinedServices() override = default;
    // Default for objects that do not answer it themselves: a plain stat.
    bool FileExists(const TKvoStringUTF8& path) override;
};

// Installs the process-wide services object (null restores the default).
// The caller keeps ownership.
void RegisterAppServices(ICombinedServices* services);

} // namespace Zantiq::Orvella::Framework

// The process-wide services object; never null.
Zantiq::Orvella::Framework::ICombinedServices* _AppServices();
