// Positioned whole transfers, answered by the platform's descriptor routines.
#include "platform/file/kvo_positioned_io.h"

#include "platform/linux/lnx_fd_io.h"

namespace Zantiq::Orvella::Platform {

bool KvoReadAt(int fd, void* buffer, std::size_t count, std::uint64_t position) {
    return Linux::PreadFully(fd, buffer, count, position);
}

bool KvoWriteAt(int fd, const void* buffer, std::size_t count, std::uint64_t position) {
    return Linux::PwriteFully(fd, buffer, count, position);
}

} // namespace Zantiq::Orvella::Platform
