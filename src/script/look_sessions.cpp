// A look is a short memory session: the program's flag token, the script
// version and the recorded state. Capturing records one, installing plays
// it back, and the text form goes through the script text writer and reader.
// The storage kind and the frame-saving option are set for each operation
// and put back before it returns.
#include "script/look_sessions.h"

#include "content/db_library_item.h"
#include "content/library.h"
#include "content/types/look_items.h"
#include "picture/canvas.h"
#include "picture/selections_neighbour.h"
#include "platform/core/main_thread.h"
#include "platform/core/registered.h"
#include "platform/image/native_picture.h"
#include "platform/linux/lnx_fd_io.h"
#include "platform/strings/string_conversions.h"
#include "script/playback.h"
#include "script/recording.h"
#include "script/script_in.h"
#include "script/script_out.h"
#include "script/script_state.h"
#include "script/session.h"
#include "script/vocabulary_rows.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <vector>

namespace Zantiq::Orvella::Script {

namespace {

using Content::DBLibraryItem;
using Content::LibraryItem;

// The largest look text read: a look holds one brush's state, far below it.
constexpr std::size_t kMostLookTextBytes = 16u << 20;
// The token that marks a session recorded by this program.
constexpr short kProgramFlagToken = vocabulary_token("proc_is_orvella_3");

// Sessions go to memory and playback saves no frames while this lives.
class SessionSettings {
public:
    SessionSettings() : mStorage(script_sessions().session_storage_type),
                        mSaveFrames(script_playback().save_frames_on_playback) {
        script_sessions().session_storage_type = 1;
        script_playback().save_frames_on_playback = false;
    }
    ~SessionSettings() {
        script_sessions().session_storage_type = mStorage;
        script_playback().save_frames_on_playback = mSaveFrames;
    }
    SessionSettings(const SessionSettings&) = delete;
    SessionSettings& operator=(const SessionSettings&) = delete;

private:
    short mStorage;
    bool mSaveFrames;
};

// A closed memory channel's bytes; empty when it holds none.
std::vector<unsigned char> ChannelBytes(const session_channel* channel) {
    std::vector<unsigned char> bytes;
    if (channel->buffer && *channel->buffer && channel->capacity > 0) {
        const auto* start = reinterpret_cast<const unsigned char*>(*channel->buffer);
        bytes.assign(start, start + channel->capacity);
    }
    return bytes;
}

struct ChannelCloser {
    void operator()(session_channel* channel) const { session_dispose(channel); }
};
using OwnedChannel = std::unique_ptr<session_channel, ChannelCloser>;

DBLibraryItem* StoredLook(LibraryItem& look, std::string& error) {
    auto* stored = dynamic_cast<DBLibraryItem*>(&look);
    if (!stored) error = "the item is no stored look";
    return stored;
}

// A copy of the settings a stored look holds; false with the error when it is
// no stored look or holds none.
bool StoredLookBytes(LibraryItem& look, std::vector<unsigned char>& bytes, std::string& error) {
    DBLibraryItem* stored = StoredLook(look, error);
    if (!stored) return false;
    unsigned long size = 0;
    const unsigned char* data = stored->GetData(size);
    if (!data || size == 0) {
        error = "the look holds no settings";
        return false;
    }
    bytes.assign(data, data + size);
    return true;
}

// The icon made from the document's selection, when it has one that does not
// cover the whole canvas.
void TakeSelectionIcon(LibraryItem& look, Picture::canvas* document) {
    if (!document || !Registered<Picture::ISelections>::get().is_selection_effect(document)) return;
    std::unique_ptr<Platform::NativePicture> picture(document->makeIconFromSelection(64, 64));
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    if (picture && picture->SaveToJPG(&jpeg, &size) && jpeg) look.SetIcon(jpeg, size);
    delete[] jpeg;
}

class LookSessions final : public Content::ILookItems {
public:
    bool capture(LibraryItem& look, std::string& error) override {
        ORVELLA_ASSERT_MAIN_THREAD();
        DBLibraryItem* stored = StoredLook(look, error);
        if (!stored) return false;
        std::vector<unsigned char> bytes;
        {
            SessionSettings settings;
            OwnedChannel channel(token_start(1, 2));
            if (!channel) {
                error = "there is no memory to record the look";
                return false;
            }
            rec_token_direct(channel.get(), kProgramFlagToken);
            rec_script_version_number_direct(channel.get(), short(GetScriptVersionNumber()));
            record_state_stuff_direct(channel.get());
            token_end(channel.get());
            // A session cut short by a full memory block is no whole look.
            if (channel->flags & kChannelOutOfMemory) {
                error = "there was not enough memory to record the whole look";
                return false;
            }
            bytes = ChannelBytes(channel.get());
        }
        if (bytes.empty()) {
            error = "nothing was recorded";
            return false;
        }
        stored->SetData(bytes.data(), bytes.size());
        return true;
    }

    bool install(LibraryItem& look, std::string& error) override {
        ORVELLA_ASSERT_MAIN_THREAD();
        // The bytes are copied: a token played back may reload the item.
        std::vector<unsigned char> bytes;
        if (!StoredLookBytes(look, bytes, error)) return false;
        bool played = false;
        {
            SessionSettings settings;
            played = playback_session(bytes.data(), bytes.size(), w_to_utf8(look.GetDisplayName()), false);
        }
        // A recording running now takes the state the look left.
        record_state_stuff();
        if (!played) error = "the look could not be played back";
        return played;
    }

    bool exportToTextFile(LibraryItem& look, const std::wstring& path, std::string& error) override {
        ORVELLA_ASSERT_MAIN_THREAD();
        std::vector<unsigned char> bytes;
        if (!StoredLookBytes(look, bytes, error)) return false;
        SessionSettings settings;
        const std::string file = w_to_utf8(path);
        std::FILE* out = std::fopen(file.c_str(), "wb");
        if (!out) {
            error = "the file " + file + " cannot be written";
            return false;
        }
        const ScriptWriteResult written = session_to_text_file(bytes.data(), bytes.size(), out, false);
        const bool closed = std::fclose(out) == 0;
        if (written != kWriteComplete || !closed) {
            // A part of a look would read back as a different look.
            (void)std::remove(file.c_str());
            error = "the look could not be written whole to " + file;
            return false;
        }
        return true;
    }

    bool importFromTextFile(LibraryItem& look, const std::wstring& path, Picture::canvas* document,
                            std::string& error) override {
        ORVELLA_ASSERT_MAIN_THREAD();
        DBLibraryItem* stored = StoredLook(look, error);
        if (!stored) return false;
        const std::string file = w_to_utf8(path);
        std::string text;
        const int status = Platform::Linux::ReadRegularFile(file.c_str(), kMostLookTextBytes, text);
        if (status == EFBIG) {
            error = "the file " + file + " is too large for a look";
            return false;
        }
        if (status != 0) {
            error = "the file " + file + " cannot be read";
            return false;
        }
        // The reader stops at a NUL byte: the rest would be lost unread.
        if (text.find('\0') != std::string::npos) {
            error = "the file " + file + " is no script text: it holds binary data";
            return false;
        }
        std::vector<unsigned char> bytes;
        {
            SessionSettings settings;
            OwnedChannel channel(token_start(1, 2));
            if (!channel) {
                error = "there is no memory to read the look";
                return false;
            }
            std::FILE* stream = text.empty() ? std::tmpfile() : fmemopen(text.data(), text.size(), "rb");
            bool read = false;
            if (stream) {
                read = text_stream_to_session(channel.get(), stream, long(text.size()));
                std::fclose(stream);
            }
            token_end(channel.get());
            if (!read || (channel->flags & kChannelOutOfMemory)) {
                delete_last_recording(channel.get());
                error = "the file " + file + " is no look text (line " + std::to_string(script_reader().lnumber) +
                        ")";
                return false;
            }
            bytes = ChannelBytes(channel.get());
        }
        if (bytes.empty()) {
            error = "the file " + file + " holds no settings";
            return false;
        }
        stored->SetData(bytes.data(), bytes.size());
        TakeSelectionIcon(look, document);
        if (look.GetLibrary()) look.Save();
        return true;
    }
};

LookSessions& Sessions() { return script_state().services.held<LookSessions>(); }

} // namespace

void AttachLookSessions() { register_service<Content::ILookItems>(script_state(), Sessions()); }

void DetachLookSessions() {
    if (&Registered<Content::ILookItems>::get() == &Sessions()) Registered<Content::ILookItems>::set(nullptr);
}

} // namespace Zantiq::Orvella::Script
