#include "app/app_object.h"

#include "app/feature.h"
#include "app/missing_services.h"
#include "app/quit.h"
#include "app/startup.h"
#include "platform/timer/idle_table.h"
#include "resources/string_encodings.h"
#include "script/playback.h"

#include <cstring>

bool gShowWelcome = true;

namespace Zantiq::Orvella::App {
namespace {

// UTF-16 to UTF-8; unpaired surrogates give an empty text.
std::string utf8Of(const std::u16string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        uint32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return {};
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return {};
        }
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// The key event's characters hold at most 256 UTF-16 units.
constexpr std::size_t kMostKeyCharacters = 256;

} // namespace

bool ZelvAppConvertKeyEventToCodes(const KeyEventInput& event, unsigned short& charCode, unsigned short& keyCode) {
    const std::u16string& characters =
        event.characters.empty() ? event.charactersIgnoringModifiers : event.characters;
    if (characters.empty() || characters.size() > kMostKeyCharacters) return false;
    std::string text = utf8Of(characters);
    if (text.empty()) return false;
    // The conversion stops at a NUL: a NUL is only taken on its own.
    if (text.find('\0') != std::string::npos) {
        if (text.size() != 1) return false;
    } else if (!StringEncoding::toMacRoman(&text)) {
        return false;
    }
    if (text.size() != 1) return false;
    charCode = static_cast<unsigned char>(text[0]);
    keyCode = event.keyCode;
    return true;
}

bool ZelvAppConvertKeyEventToEventRecord(const KeyEventInput& event, EventRecord& record) {
    std::memset(&record, 0, sizeof record);
    unsigned short charCode = 0, keyCode = 0;
    if (!ZelvAppConvertKeyEventToCodes(event, charCode, keyCode)) return false;
    record.message = UInt32(charCode) + 256u * UInt32(keyCode);
    UInt16 modifiers = 0;
    if (event.modifierFlags & kKeyCapsLock) modifiers |= alphaLock;
    if (event.modifierFlags & kKeyShift) modifiers |= shiftKey;
    if (event.modifierFlags & kKeyControl) modifiers |= controlKey;
    if (event.modifierFlags & kKeyOption) modifiers |= optionKey;
    if (event.modifierFlags & kKeyCommand) modifiers |= cmdKey;
    record.modifiers = modifiers;
    if (event.repeat)
        record.what = autoKey;
    else if (event.down)
        record.what = keyDown;
    return true;
}

// ---- ZelvApplication

ZelvApplication::ZelvApplication() {
    Platform::ZelvIdleTable& table = Platform::ZelvIdleTable::globalIdleTable();
    table.sendIdle(0);
    table.registerDelayedActivity("handleIdleScript", {this, "ZelvApplication"},
                                  [this](int32_t) { return int32_t(handleIdleScript()); }, 0);
}

ZelvApplication::~ZelvApplication() {
    Platform::ZelvIdleTable::globalIdleTable().unregisterObject(this);
}

int ZelvApplication::handleIdleScript() {
    handleScriptStepEvent();
    return isFullPlayback() ? 0 : -1;
}

void ZelvApplication::keyDown(const KeyEventInput& event, double timestamp) {
    if (timestamp <= mLastMenuActionTimestamp) return;
    mLastMenuActionTimestamp = timestamp;
    EventRecord record;
    if (!ZelvAppConvertKeyEventToEventRecord(event, record)) return;
    const std::u16string& characters =
        event.characters.empty() ? event.charactersIgnoringModifiers : event.characters;
    Missing<IEventTargets>().handleKeyDownEvent(record, characters.empty() ? 0 : characters[0]);
}

void ZelvApplication::eventReceived(int eventType) {
    Platform::ZelvIdleTable::globalIdleTable().eventReceived(eventType);
}

// ---- ApplicationDelegate

ApplicationDelegate::ApplicationDelegate(Loader loader, Terminator terminate)
    : mLoader(loader ? std::move(loader) : Loader([] { return Zantiq::Orvella::loadOrvella(); })),
      mTerminate(std::move(terminate)) {}

bool ApplicationDelegate::applicationDidFinishLaunching() {
    if (!mLoader()) {
        if (mTerminate) mTerminate();
        return false;
    }
    mAppStarted = true;
    bool firstDocument = false;
    // Files queued while these open are opened too.
    for (std::size_t i = 0; i < mAutoOpenFiles.size(); ++i) {
        const std::string path = mAutoOpenFiles[i];
        Missing<IFileOpener>().auto_open_file(path, false, isAppRunning(), &firstDocument);
    }
    mAutoOpenFiles.clear();
    return true;
}

bool ApplicationDelegate::openFile(const std::string& path) {
    if (!mAppStarted) {
        mAutoOpenFiles.push_back(path);
        gShowWelcome = false;
        return true;
    }
    bool firstDocument = true;
    return Missing<IFileOpener>().auto_open_file(path, false, false, &firstDocument);
}

bool ApplicationDelegate::applicationShouldTerminate() {
    can_quit = true;
    if (!mAppStarted) return true;
    if (quit_check()) return true;
    can_quit = false;
    return false;
}

void ApplicationDelegate::applicationWillTerminate() {
    finalize_application(mAppStarted);
}

bool ApplicationDelegate::applicationShouldTerminateAfterLastWindowClosed() {
    return Feature::Enabled("FlurrinPlugin_ui");
}

} // namespace Zantiq::Orvella::App
