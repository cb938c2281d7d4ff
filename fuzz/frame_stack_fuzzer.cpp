// Frame stack files: a header checked against the file before anything is
// allocated; every frame of a file that opens reads into a picture.
#include "fileio/frame_stack_file.h"
#include "picture/picture_create.h"
#include "rip/tile_manager.h"

#include "fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace FileIO = Zantiq::Orvella::FileIO;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        (void)orvella_fuzz::ScratchFolder();
        RIP::ITileManager::instance()->SetPhysicalMemoryUsage(75);
        return true;
    }();
    (void)ready;
    FileIO::FrameStackHeader header;
    if (!FileIO::decode_frame_stack_header(data, size, size, header).empty()) return 0;
    // Small frames only: the fuzzer looks for faults, not for memory.
    if (int64_t(header.height) * header.width > 4096) return 0;
    std::string folder = orvella_fuzz::ScratchFolder() + "/frame-stack-XXXXXX";
    char* path = folder.data();
    const int fd = mkstemp(path);
    if (fd < 0) return 0;
    const bool written = write(fd, data, size) == ssize_t(size);
    close(fd);
    if (written) {
        std::string problem;
        std::unique_ptr<multiframe_file> file(FileIO::open_multiframe_file(path, false, 1, 0, problem));
        if (file) {
            Picture::layer* into = Picture::make_picture_scrap(header.height, header.width, 0, false);
            for (int k = 0; k < file->header.frame_count && k < 64; ++k) (void)FileIO::load_frame_from_file(file.get(), k, into);
            dispose_picture_scrap(into);
        }
    }
    std::remove(path);
    return 0;
}
