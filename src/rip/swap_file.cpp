// The swap file of the tile manager: its private, uniquely named file in the
// user's cache folder (and the removal of those that ended processes left
// there), the slot map and the file's growth, saving tiles (with
// the detection of constant tiles, which are never written), reading them back,
// the idle-time writer, and the sharing of swap slots with undo copies.
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/classic/file_manager.h"
#include "platform/classic/hfs_unistr.h"
#include "platform/strings/text_encoding.h"
#include "rip/rip_host.h"
#include "rip/tile_host_info.h"
#include "rip/tile_manager.h"
#include "rip/tile_server.h"

namespace Zantiq::Orvella::RIP {

namespace {

constexpr uint64_t kReadFailedMark = ~uint64_t(0);

// The folder of a special-folder reference, or "" when it cannot be had.
std::string FindFolderPath(OSType type) {
    FSRef folder;
    if (FSFindFolder(kUserDomain, type, true, &folder) != noErr) return {};
    char path[kFSRefPathCapacity];
    if (FSRefMakePath(&folder, reinterpret_cast<UInt8*>(path), sizeof path) != noErr) return {};
    return path;
}

// The file name made of the name record: UTF-8, with separators and control
// characters replaced, "Temp" when nothing usable remains.
std::string SwapBaseName(const std::u16string& name) {
    std::string utf8;
    if (!KvoUTF16ToUTF8(name.data(), name.size(), utf8)) utf8.clear();
    for (char& c : utf8)
        if (c == '/' || (unsigned char)c < 0x20) c = '_';
    if (utf8.size() > 160) utf8.resize(160);
    if (utf8.empty() || utf8 == "." || utf8 == "..") utf8 = "Temp";
    return utf8;
}

// The process number in a swap file name "<prefix><pid>-XXXXXX"; 0 when the
// name is not of that form.
long SwapFileProcess(const std::string& name, const std::string& prefix) {
    if (name.compare(0, prefix.size(), prefix) != 0) return 0;
    const std::string rest = name.substr(prefix.size());
    const std::size_t dash = rest.find('-');
    if (dash == std::string::npos || dash == 0 || dash > 10 || rest.size() != dash + 7) return 0;
    if (rest.find_first_not_of("0123456789") != dash) return 0;
    return std::strtol(rest.c_str(), nullptr, 10);
}

// Removes the swap files of this base name and user that processes which no
// longer run left behind (after a crash or a kill). Only regular files of the
// user go; a file whose process still runs, or may run, stays.
void RemoveStaleSwapFiles(const std::string& folder, const std::string& base) {
    const std::string prefix = base + "-" + std::to_string(::getuid()) + "-";
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return;
    const int dirFd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        const long pid = SwapFileProcess(name, prefix);
        if (pid <= 0 || pid == long(::getpid())) continue;
        if (::kill(pid_t(pid), 0) == 0 || errno != ESRCH) continue;
        struct stat st;
        if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(st.st_mode) || st.st_uid != ::getuid()) continue;
        ::unlinkat(dirFd, name.c_str(), 0);
    }
    ::closedir(dir);
}

} // namespace

void GetUnicodeString(const unsigned char* text, HFSUniStr255& name) {
    name.length = 0;
    if (text == nullptr) return;
    while (name.length < 255 && text[name.length] != 0) {
        name.unicode[name.length] = KvoSystemByteToUnit(text[name.length]);
        ++name.length;
    }
}

void ITileManager::SetTempFileName(const HFSUniStr255& name) {
    size_t length = std::min<size_t>(name.length, 255);
    swap_file_name.assign(reinterpret_cast<const char16_t*>(name.unicode), length);
}

bool ITileManager::ConnectSwapClient() {
    getSwapFilePath();
    if (!SwapFileIsOurs()) return false;
    return TileServerController::getInstance()->establishConnection(
        {swap_file_path, uint64_t(swap_file_dev), uint64_t(swap_file_ino)});
}

// ---------------------------------------------------------------- the file itself

bool ITileManager::SwapFileIsOurs() const {
    if (!swap_file_created) return false;
    struct stat st;
    if (::lstat(swap_file_path.c_str(), &st) != 0) return false;
    return S_ISREG(st.st_mode) && st.st_dev == swap_file_dev && st.st_ino == swap_file_ino;
}

bool ITileManager::DescriptorIsSwapFile(int fd) const {
    if (!swap_file_created || fd < 0) return false;
    struct stat st;
    if (::fstat(fd, &st) != 0) return false;
    return S_ISREG(st.st_mode) && st.st_dev == swap_file_dev && st.st_ino == swap_file_ino;
}

bool ITileManager::RemoveOwnSwapFile() {
    if (!SwapFileIsOurs()) return false;
    bool removed = ::unlink(swap_file_path.c_str()) == 0;
    if (removed) swap_file_created = false;
    return removed;
}

bool ITileManager::generate_mac_swap_file_path() {
    if (SwapFileIsOurs()) return true;
    // The user's cache folder ($XDG_CACHE_HOME, else ~/.cache), made if needed.
    std::string folder = FindFolderPath(kCachedDataFolderType);
    if (folder.empty()) return false;
    if (swap_file_name.empty()) swap_file_name = u"Temp";
    // A name of our own, made with O_EXCL and mode 0600: an existing file is
    // never reused or followed. The name carries the process number, so that
    // the files of ended processes can be told apart and removed.
    std::string path = folder;
    if (path.empty() || path.back() != '/') path += '/';
    const std::string base = SwapBaseName(swap_file_name);
    RemoveStaleSwapFiles(path, base);
    path += base + "-" + std::to_string(::getuid()) + "-" + std::to_string(::getpid()) + "-XXXXXX";
    int fd = ::mkostemp(path.data(), O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    bool ok = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 && ::fstat(fd, &st) == 0;
    ::close(fd);
    if (!ok) {
        ::unlink(path.c_str());
        return false;
    }
    swap_file_path = path;
    swap_file_dev = st.st_dev;
    swap_file_ino = st.st_ino;
    swap_file_created = true;
    return true;
}

char* ITileManager::getSwapFilePath() {
    if (generate_mac_swap_file_path()) {
        FSRef ref{};
        if (FSPathMakeRef(reinterpret_cast<const UInt8*>(swap_file_path.c_str()), &ref, nullptr) != noErr)
            std::memset(&ref, 0, sizeof ref);
        RipShellHost::get().GivenFSRefReturnUnicodeChar(ref, swap_path_buffer);
    }
    return swap_path_buffer;
}

bool ITileManager::OpenTempFileLocked() {
    if (!generate_mac_swap_file_path()) {
        showSwapFileError = true;
        return false;
    }
    if (fork_ref >= 0) ::close(fork_ref);
    fork_ref = ::open(swap_file_path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fork_ref >= 0 && !DescriptorIsSwapFile(fork_ref)) {
        ::close(fork_ref);
        fork_ref = -1;
    }
    if (slot_map == nullptr)
        slot_map = static_cast<unsigned char*>(std::calloc(size_t(slot_map_capacity), 1));
    if (fork_ref < 0 || slot_map == nullptr) {
        showSwapFileError = true;
        return false;
    }
    slot_size = kTileBytes;
    temp_file_open = true;
    std::memset(slot_map, 0, size_t(slot_map_capacity));
    slot_count = 1;
    first_free_slot = 1;
    return true;
}

bool ITileManager::open_temp_file(bool) {
    bool opened;
    {
        std::lock_guard<std::mutex> hold(StoreLocks().swap_file);
        opened = OpenTempFileLocked();
    }
    return opened;
}

bool ITileManager::close_temp_file() {
    bool result = true;
    {
        std::lock_guard<std::mutex> hold(StoreLocks().swap_file);
        if (temp_file_open) {
            if (fork_ref >= 0) ::close(fork_ref);
            fork_ref = -1;
            result = RemoveOwnSwapFile();
            temp_file_open = false;
            slot_count = 0;
        }
    }
    return result;
}

void ITileManager::cleanupTiles() { close_temp_file(); }

// ---------------------------------------------------------------- slots

bool ITileManager::ExpandTempFileLocked(long long last) {
    if (last + 1 <= slot_count) return true;
    if (!temp_file_open && !OpenTempFileLocked()) return false;
    if (last + 1 > slot_map_capacity) {
        long long capacity = std::max(2 * slot_map_capacity, (3 * last + 3) / 2);
        auto* map = static_cast<unsigned char*>(std::calloc(size_t(capacity), 1));
        if (map == nullptr) return false;
        if (slot_map) std::memcpy(map, slot_map, size_t(slot_count));
        std::free(slot_map);
        slot_map = map;
        slot_map_capacity = capacity;
    }
    long long before = slot_count;
    slot_count = last + 1;
    if (!TileServerController::getInstance()->resizeFile((unsigned long long)(slot_count * slot_size))) {
        slot_count = before;
        return false;
    }
    return true;
}

bool ITileManager::expand_temp_file(long long last) {
    bool grown;
    {
        std::lock_guard<std::mutex> hold(StoreLocks().swap_file);
        grown = ExpandTempFileLocked(last);
    }
    return grown;
}

bool ITileManager::TakeSlot(ITileControl* control) {
    for (;;) {
        bool found = false;
        long long count = 0;
        {
            std::lock_guard<std::mutex> hold(StoreLocks().swap_file);
            // Opened first, so that the first growth gives slot 0 and 251 more.
            if (!temp_file_open && slot_count == 0) OpenTempFileLocked();
            count = slot_count;
            long long i = std::max(1LL, first_free_slot);
            for (; i < slot_count; ++i) {
                if (slot_map[i] == 0) {
                    slot_map[i] = 1;
                    control->swap_pos = i * slot_size;
                    control->flags |= CTL_SLOT;
                    found = true;
                    break;
                }
            }
            first_free_slot = found ? i + 1 : std::max(first_free_slot, slot_count);
        }
        if (found) return true;
        if (!expand_temp_file(count + kSwapGrowthSlots - 1)) return false;
    }
}

bool ITileManager::AskHostForSlots() {
    // Discarded undo levels release slots.
    return !showSwapFileError && RipMemoryHost::get().FreeMemoryRequest();
}

bool ITileManager::allocate_tile_in_temp_file(ITileControl* control) {
    if (control == nullptr) return false;
    for (;;) {
        if (TakeSlot(control)) return true;
        if (!AskHostForSlots()) return false;
    }
}

void ITileManager::free_tile_in_temp_file(ITileControl* control) {
    if (control == nullptr) return;
    {
        std::lock_guard<std::mutex> hold(StoreLocks().swap_file);
        if (control->flags & CTL_SLOT) {
            control->flags &= ~CTL_SLOT;
            if (slot_size > 0) {
                TileServerController::getInstance()->killTile((unsigned long long)control->swap_pos);
                long long i = control->swap_pos / slot_size;
                if (i > 0 && i < slot_map_capacity && slot_map) {
                    slot_map[i] = 0;
                    if (i < first_free_slot) first_free_slot = i;
                }
            }
            control->swap_pos = 0;
        }
    }
}

// ---------------------------------------------------------------- saving and reading

ITileManager::SaveOutcome ITileManager::SaveTile(ITile* tile, ITileControl* control) {
    if (tile == nullptr || control == nullptr || tile->data == nullptr) return SaveOutcome::failed;
    const unsigned int* words = tile->data;
    const unsigned int v = words[0];
    bool constant = words[1] == v && words[239] == v && words[57360] == v && words[57599] == v &&
                    words[28800] == v;
    for (int i = 0; constant && i < kTileWords; ++i) constant = words[i] == v;

    if (constant) {
        control->const_value = v;
        control->flags |= CTL_CONST;
        tile->const_value = v;
        tile->flags = (tile->flags & ~TILE_DIRTY) | TILE_CONST;
        UpdateConstiness(tile);
        TileBoundsMeasure::get().MeasureSavedTile(tile);
        free_tile_in_temp_file(control);
        return SaveOutcome::saved;
    }

    TileBoundsMeasure::get().MeasureSavedTile(tile);
    // Without a slot the content stays in the tile, still dirty, rather than
    // being given up.
    if (!(control->flags & CTL_SLOT) && !TakeSlot(control)) return SaveOutcome::no_slot;
    // The transfer runs outside the swap file's section: the slot is the
    // cell's own and the client's writes are positioned, so saves of
    // different cells and loads run at the same time.
    control->flags &= ~CTL_LOST;
    const bool sent =
        TileServerController::getInstance()->sendTile(tile->data, (unsigned long long)control->swap_pos);
    bool failed;
    {
        std::lock_guard<std::mutex> hold(StoreLocks().swap_file);
        if (!sent) disk_error = true;
        failed = disk_error;
    }
    // A tile whose write failed stays dirty, so that it is never reclaimed
    // without being written.
    if (sent) tile->flags &= ~TILE_DIRTY;
    return failed ? SaveOutcome::failed : SaveOutcome::saved;
}

bool ITileManager::write_tile(ITile* tile, ITileControl* control) {
    for (;;) {
        const SaveOutcome outcome = SaveTile(tile, control);
        if (outcome != SaveOutcome::no_slot) return outcome == SaveOutcome::saved;
        if (AskHostForSlots()) continue;
        // The host is told through the overflow flag.
        temp_file_overflow = true;
        return false;
    }
}

bool ITileManager::flush_tile(ITile* tile, bool release) {
    if (tile == nullptr || tile->control == nullptr) return false;
    ITileControl* control = tile->control;
    if (tile->flags & TILE_DIRTY) {
        if (!write_tile(tile, control)) return false;
        tile->flags &= ~TILE_DIRTY;
    }
    if (!release) return true;
    control->tile = nullptr;
    control->DisposeCache();
    tile->init_tile();
    return true;
}

bool ITileManager::read_tile(ITile* tile, long long pos) {
    if (pos <= 0 || tile == nullptr || tile->data == nullptr) return false;
    // Reads run outside the swap file's section, so that loads of different
    // cells read at the same time; the client's reads are positioned and the
    // slot being read belongs to a cell whose load is in progress. The failure
    // mark is set first, so that a server that does not answer (no
    // connection) leaves no position taken from earlier pixels.
    uint64_t mark = kReadFailedMark;
    std::memcpy(tile->data, &mark, sizeof mark);
    bool ok = TileServerController::getInstance()->getTile(tile->data, (unsigned long long)pos);
    if (!ok) {
        std::lock_guard<std::mutex> hold(StoreLocks().swap_file);
        disk_error = true;
    }
    return ok;
}

bool ITileManager::write_dirty_buffer() {
    if (!temp_file_open) return false;
    ITile* oldest = nullptr;
    ITileControl* control = nullptr;
    {
        // The choice is made under the pool lock; the write runs outside it,
        // with the tile off its cell, so loads of other cells go on.
        LockTilesPool();
        for (Utility::queue* link = tile_list.next; link != &tile_list; link = link->next) {
            ITile* tile = ITile::FromListLink(link);
            if (!(tile->flags & TILE_DIRTY) || tile->control == nullptr) continue;
            // A tile in use by a running operation is left for a later call.
            if (tile->Pins() != 0 || (tile->flags & TILE_LOCKED)) continue;
            uint64_t stamp = __atomic_load_n(&tile->lru_stamp, __ATOMIC_RELAXED);
            if (stamp == ~uint64_t(0)) continue;
            if (oldest == nullptr || stamp < oldest->lru_stamp) oldest = tile;
        }
        if (oldest && BeginSave(oldest))
            control = oldest->control;
        else
            oldest = nullptr;
        UnlockTilesPool();
    }
    bool saved = false;
    if (oldest) {
        SaveOutcome outcome = SaveTile(oldest, control);
        LockTilesPool();
        EndSave(oldest, outcome == SaveOutcome::saved, false);
        if (outcome == SaveOutcome::saved) MoveToListBack(oldest);
        UnlockTilesPool();
        // With an earlier disk error still pending, a tile that went out is
        // written all the same.
        saved = outcome == SaveOutcome::saved ||
                (outcome == SaveOutcome::failed && !(oldest->flags & TILE_DIRTY));
        // The host is asked for slots once the tile is back with its cell;
        // the next call writes it.
        if (outcome == SaveOutcome::no_slot) {
            saved = AskHostForSlots();
            if (!saved) temp_file_overflow = true;
        }
    }
    ITileControl::checkTempFileError();
    // A tile that could not be written is not counted as written, so that the
    // host's idle loop ends instead of retrying it forever.
    return saved;
}

// ---------------------------------------------------------------- slots shared with undo copies

bool ITileControl::alias_tile_for_undo(ITileControl* current, ITileControl* undo) {
    ITileManager* manager = ITileManager::instance();
    if (!manager->GetTempFileOpen()) return false;
    if ((current->flags & CTL_LOST) || (undo->flags & CTL_LOST)) return false;
    current->MarkCachesStale();
    undo->MarkCachesStale();
    if (undo->tile && !manager->flush_tile(undo->tile, true)) {
        checkTempFileError();
        return false;
    }
    if (current->tile && (current->tile->flags & TILE_DIRTY) &&
        !manager->flush_tile(current->tile, false)) {
        checkTempFileError();
        return false;
    }
    if ((current->flags & CTL_LOST) || (undo->flags & CTL_LOST)) return false;
    if (current->flags & CTL_PATCH) {
        // A patch never changes: the undo cell shares it, and the current cell
        // keeps its own pixels (a later write drops its hold on the patch).
        manager->free_tile_in_temp_file(undo);
        undo->SetPatch(current->const_value, current->patch);
        return true;
    }
    uint32_t currentSlot = current->flags & CTL_SLOT;
    current->flags = (current->flags & ~CTL_SLOT) | (undo->flags & CTL_SLOT);
    undo->flags = (undo->flags & ~CTL_SLOT) | currentSlot;
    std::swap(current->swap_pos, undo->swap_pos);
    undo->flags = (undo->flags & ~(CTL_CONST | CTL_PATCH)) | (current->flags & CTL_CONST);
    undo->patch.reset();
    undo->const_value = current->const_value;
    current->flags |= CTL_ALIASED;
    return true;
}

bool ITileControl::unalias_tile_for_undo(ITileControl* current, ITileControl* undo) {
    ITileManager* manager = ITileManager::instance();
    if (!manager->GetTempFileOpen() || !(current->flags & CTL_ALIASED)) return false;
    undo->MarkCachesStale();
    if (undo->tile && !manager->flush_tile(undo->tile, true)) {
        checkTempFileError();
        return false;
    }
    uint32_t currentSlot = current->flags & CTL_SLOT;
    current->flags = (current->flags & ~CTL_SLOT) | (undo->flags & CTL_SLOT);
    undo->flags = (undo->flags & ~CTL_SLOT) | currentSlot;
    std::swap(current->swap_pos, undo->swap_pos);
    current->flags &= ~CTL_ALIASED;
    return true;
}

void ITileControl::ReleaseTile() {
    ITileManager* manager = ITileManager::instance();
    TileWait wait;
    for (;;) {
        ITileManager::LockTilesPool();
        if (writing) {
            // An eviction is saving the tile outside the lock: it ends soon.
            ITileManager::UnlockTilesPool();
            wait.pause();
            continue;
        }
        if (ITile* t = tile) {
            t->init_tile();
            manager->MoveToListFront(t);
            tile = nullptr;
            DisposeCache();
        }
        ITileManager::UnlockTilesPool();
        return;
    }
}

void ITileControl::cleanse_undo_tile() {
    MarkCachesStale();
    ReleaseTile();
    ITileManager::instance()->free_tile_in_temp_file(this);
}

void ITileControl::checkTempFileError() {
    if (showSwapFileError.exchange(false)) RipShellHost::get().ReportRipError(kSwapFileErrorCode);
}

} // namespace Zantiq::Orvella::RIP
