/*
 * Turns window-system events into classic key records and carries the application from launch to
 * shut-down. A key-down passes a timestamp check, is reduced to one Mac Roman character and goes
 * to the registered event targets, while script playback advances from the idle table. The
 * delegate's mAppStarted flag divides its work: until the loader succeeds, files are queued and
 * termination is granted without the quit check; afterwards files open at once and quitting has to
 * be agreed.
 */
#include "app/app_object.h"

#include "app/feature.h"
#include "app/missing_services.h"
#include "app/quit.h"
#include "app/startup.h"
#include "platform/strings/text_encoding.h"
#include "platform/timer/idle_table.h"
#include "resources/string_encodings.h"
#include "script/playback.h"

#include <cstring>

namespace StringEncoding = Zantiq::Orvella::Resources::StringEncoding;

bool gShowWelcome = true;

namespace Zantiq::Orvella::App {
namespace {

// The key event's characters hold at most 256 UTF-16 units.
constexpr std::size_t kMostKeyCharacters = 256;

} // namespace

bool ZelvAppConvertKeyEventToCodes(const KeyEventInput& event, unsigned short& charCode, unsigned short& keyCode) {
    const std::u16string& characters =
        event.characters.empty() ? event.charactersIgnoringModifiers : event.characters;
    if (characters.empty() || characters.size() > kMostKeyCharacters) return false;
    std::string text;
    if (!KvoUTF16ToUTF8(characters.data(), characters.size(), text) || text.empty()) return false;
    // The conversion stops at a NUL: a NUL is only taken on its own.
    if (text.find('\0') != std::string::npos) {
        // A lone NUL is a valid character and gives charCode 0, without going through the Mac
        // Roman conversion. A NUL among other characters is refused.
        if (text.size() != 1) return false;
    } else if (!StringEncoding::toMacRoman(&text)) {
        return false;
    }
    // The length is tested after conversion, when one byte is one character: "é" is two bytes in
    // UTF-8 but the single byte 0x8E in Mac Roman, while "ab" is still two and is refused.
    if (text.size() != 1) return false;
    charCode = static_cast<unsigned char>(text[0]);
    keyCode = event.keyCode;
    return true;
}

bool ZelvAppConvertKeyEventToEventRecord(const KeyEventInput& event, EventRecord& record) {
    // Clearing first means that a refused event leaves an all-zero record. A key-up is accepted,
    // but its what stays 0.
    std::memset(&record, 0, sizeof record);
    unsigned short charCode = 0, keyCode = 0;
    if (!ZelvAppConvertKeyEventToCodes(event, charCode, keyCode)) return false;
    // For example, 's' (115) with key code 1 gives 256 + 115 = 371.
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

void ZelvAppQuit() {
    Registered<IApplicationTermination>::get().terminate();
}

// ---- ZelvApplication

ZelvApplication::ZelvApplication() {
    Platform::ZelvIdleTable& table = Platform::ZelvIdleTable::globalIdleTable();
    table.sendIdle(0);
    // The activity is registered under this object's address, which is what the destructor uses to
    // remove it. The callback captures the same pointer, so it must not outlive the object.
    table.registerDelayedActivity("handleIdleScript", {this, "ZelvApplication"},
                                  [this](int32_t) { return int32_t(handleIdleScript()); }, 0);
}

ZelvApplication::~ZelvApplication() {
    Platform::ZelvIdleTable::globalIdleTable().unregisterObject(this);
}

// The step runs before the playback state is read, so the step that ends a playback already
// returns -1.
int ZelvApplication::handleIdleScript() {
    handleScriptStepEvent();
    return isFullPlayback() ? 0 : -1;
}

void ZelvApplication::keyDown(const KeyEventInput& event, double timestamp) {
    if (timestamp <= mLastMenuActionTimestamp) return;
    // The stamp is stored before the conversion, so an event that gives no character is also used
    // up and is not tried again. The initial -1 lets an event at time 0 through.
    mLastMenuActionTimestamp = timestamp;
    EventRecord record;
    if (!ZelvAppConvertKeyEventToEventRecord(event, record)) return;
    const std::u16string& characters =
        event.characters.empty() ? event.charactersIgnoringModifiers : event.characters;
    Registered<IEventTargets>::get().handleKeyDownEvent(record,
                                                        characters.empty() ? 0 : characters[0]);
}

void ZelvApplication::eventReceived(int eventType) {
    Platform::ZelvIdleTable::globalIdleTable().eventReceived(eventType);
}

// ---- ApplicationDelegate

ApplicationDelegate::ApplicationDelegate(Loader loader, Terminator terminate)
    : mLoader(loader ? std::move(loader) : Loader([] { return Zantiq::Orvella::App::loadOrvella(); })),
      mTerminate(std::move(terminate)) {}

bool ApplicationDelegate::applicationDidFinishLaunching() {
    if (!mLoader()) {
        if (mTerminate) mTerminate();
        return false;
    }
    // Set before the queue is opened, so isAppRunning() already passes true for these files.
    mAppStarted = true;
    bool firstDocument = false;
    // Files queued while these open are opened too.
    for (std::size_t i = 0; i < mAutoOpenFiles.size(); ++i) {
        // The path is copied and the loop goes by index because opening a file may lengthen the
        // queue, which can move its elements and invalidate references and iterators.
        const std::string path = mAutoOpenFiles[i];
        Registered<IFileOpener>::get().auto_open_file(path, false, isAppRunning(), &firstDocument);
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
    return Registered<IFileOpener>::get().auto_open_file(path, false, false, &firstDocument);
}

bool ApplicationDelegate::applicationShouldTerminate() {
    // can_quit is already true while quit_check runs and goes back to false only when the check
    // refuses.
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
