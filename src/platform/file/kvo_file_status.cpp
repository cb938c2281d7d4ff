// Maps the classic file-system error numbers onto the platform layer's
// 32-bit status codes; every file and volume call reports through it.
#include "platform/file/kvo_file_status.h"

namespace {

struct ErrRange {
    short low;   // inclusive
    short high;  // inclusive
    uint32_t status;
};

// Classic names in comments; ranges are inclusive.
constexpr ErrRange kErrTable[] = {
    {-192, -192, kKvoErrResourceNotFound},  // resNotFound
    {-152, -151, kKvoErrOutOfMemory},       // cNoMemErr, cTempMemErr
    {-108, -108, kKvoErrOutOfMemory},       // memFullErr
    {-41, -41, kKvoErrOutOfMemory},         // mFulErr
    {-128, -128, kKvoErrFailed},            // userCanceledErr
    {-50, -50, kKvoErrFailed},              // paramErr
    {-34, -33, kKvoErrFailed},              // dskFulErr, dirFulErr
    {-24, -17, kKvoErrFailed},              // closErr .. controlErr
    {-124, -124, kKvoErrNotFound},          // volGoneErr
    {-120, -120, kKvoErrNotFound},          // dirNFErr
    {-43, -43, kKvoErrNotFound},            // fnfErr
    {-121, -121, kKvoErrTooManyOpen},       // tmwdoErr
    {-42, -42, kKvoErrTooManyOpen},         // tmfoErr
    {-117, -109, kKvoErrMemory},            // memLockedErr .. nilHandleErr
    {-99, -99, kKvoErrMemory},              // memROZErr
    {-102, -102, kKvoErrNoSuchType},        // noTypeErr
    {-65, -64, kKvoErrDriveOffline},        // offLinErr, noDriveErr
    {-61, -61, kKvoErrPermission},          // wrPermErr
    {-54, -54, kKvoErrPermission},          // permErr
    {-53, -53, kKvoErrVolumeOffline},       // volOffLinErr
    {-52, -51, kKvoErrInvalid},             // gfpErr, rfNumErr
    {-40, -40, kKvoErrInvalid},             // posErr
    {-49, -49, kKvoErrOpenForWriting},      // opWrErr
    {-47, -47, kKvoErrBusy},                // fBsyErr
    {-46, -46, kKvoErrWriteProtected},      // vLckdErr
    {-44, -44, kKvoErrWriteProtected},      // wPrErr
    {-45, -45, kKvoErrFileLocked},          // fLckdErr
    {-39, -39, kKvoErrEndOfFile},           // eofErr
    {-122, -122, kKvoErrIO},                // badMovErr
    {-38, -38, kKvoErrIO},                  // fnOpnErr
    {-36, -35, kKvoErrIO},                  // ioErr, nsvErr
};

} // namespace

uint32_t OSErrToKvoErr(short err) {
    if (err == 0)
        return kKvoNoErr;
    for (const ErrRange& r : kErrTable) {
        if (err >= r.low && err <= r.high)
            return r.status;
    }
    return kKvoErrGeneric;
}
