// The status-code table of the file layer and the errno mapping in front of it.
#include <gtest/gtest.h>

#include <cerrno>

#include "platform/file/kvo_file_status.h"
#include "platform/linux/lnx_errno.h"

namespace {

// Checks two mappings, one from classic Mac error numbers to 32-bit status codes and one from
// errno values to the same codes. Each test walks a table of input and expected status, and prints
// the failing input so that a bad row can be found. The errno route goes through the classic
// numbers: ENOENT becomes -43, which the first table turns into 0x8001002B. A change to a classic
// row can therefore also change what POSIX calls report.
struct ErrCase {
    short err;
    uint32_t status;
};

TEST(KvoFileStatus, ClassicErrorTable) {
    // Several numbers may share one status, often named after one of them: -43 gives 0x8001002B
    // because 43 is 0x2B, and -120 and -124 join it. Zero stays zero, and unlisted numbers fall to
    // 0x80010001.
    const ErrCase cases[] = {
        {0, 0},
        {-192, 0x800100C0},
        {-152, 0x8001006C}, {-151, 0x8001006C}, {-108, 0x8001006C}, {-41, 0x8001006C},
        {-128, 0x80010022}, {-50, 0x80010022}, {-34, 0x80010022}, {-33, 0x80010022},
        {-24, 0x80010022}, {-20, 0x80010022}, {-17, 0x80010022},
        {-124, 0x8001002B}, {-120, 0x8001002B}, {-43, 0x8001002B},
        {-121, 0x8001002A}, {-42, 0x8001002A},
        {-117, 0x80010002}, {-113, 0x80010002}, {-109, 0x80010002}, {-99, 0x80010002},
        {-102, 0x80010066},
        {-65, 0x80010041}, {-64, 0x80010041},
        {-61, 0x80010036}, {-54, 0x80010036},
        {-53, 0x80010035},
        {-52, 0x80010024}, {-51, 0x80010024}, {-40, 0x80010024},
        {-49, 0x80010031},
        {-47, 0x8001002F},
        {-46, 0x8001002E}, {-44, 0x8001002E},
        {-45, 0x8001002D},
        {-39, 0x80010027},
        {-122, 0x80010026}, {-38, 0x80010026}, {-36, 0x80010026}, {-35, 0x80010026},
        // Numbers the table does not list, including its near neighbours.
        {-1, 0x80010001}, {1, 0x80010001}, {-16, 0x80010001}, {-25, 0x80010001},
        {-37, 0x80010001}, {-48, 0x80010001}, {-118, 0x80010001}, {-1302, 0x80010001},
    };
    for (const ErrCase& c : cases)
        EXPECT_EQ(OSErrToKvoErr(c.err), c.status) << "error " << c.err;
}

TEST(KvoFileStatus, PosixErrorsReachTheTableThroughClassicNumbers) {
    using Zantiq::Orvella::Platform::Linux::KvoErrFromErrno;
    using Zantiq::Orvella::Platform::Linux::OSErrFromErrno;
    EXPECT_EQ(OSErrFromErrno(ENOENT), -43); // fnfErr
    // Distinct errno values may merge, as EXDEV does with EIO, but EBADF and EINVAL must stay
    // apart.
    const struct {
        int e;
        uint32_t status;
    } cases[] = {
        {0, 0},
        {ENOENT, kKvoErrNotFound},      {ENOTDIR, kKvoErrNotFound},
        {EACCES, kKvoErrPermission},    {EPERM, kKvoErrPermission},
        {ENOSPC, kKvoErrFailed},        {EDQUOT, kKvoErrFailed},
        {ENOTEMPTY, kKvoErrBusy},       {EBUSY, kKvoErrBusy},
        {EMFILE, kKvoErrTooManyOpen},   {ENFILE, kKvoErrTooManyOpen},
        {EROFS, kKvoErrWriteProtected}, {ENOMEM, kKvoErrOutOfMemory},
        {EIO, kKvoErrIO},               {EXDEV, kKvoErrIO},
        {EBADF, kKvoErrInvalid},        {EINVAL, kKvoErrFailed},
        {EEXIST, kKvoErrGeneric},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KvoErrFromErrno(c.e), c.status) << "errno " << c.e;
}

} // namespace
