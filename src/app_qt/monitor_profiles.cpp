/*
 * Reads the colour profiles published as properties of the X root window, one per monitor, and
 * hands them to the colour management code. A connection of its own serves both the reads and the
 * change events. A socket notifier wakes the watch, which drains the events and, when a property
 * it has asked for changed or a screen came or went, schedules one read on the event loop.
 * Property names and the sequence numbers of their last reads are kept by monitor index, so a
 * change already covered by a read is ignored.
 */
#include "app_qt/monitor_profiles.h"

#include "colormgmt/cm_commands.h"
#include "colormgmt/icc_data.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace Zantiq::Orvella::App {

namespace {

// A property is read a megabyte at a time (the count is in 32-bit units).
constexpr uint32_t kChunkUnits = uint32_t(1) << 18;

// xcb hands out replies allocated with malloc, so they must go back through free, not delete.
template <class Reply> struct FreeReply {
    void operator()(Reply* reply) const { std::free(reply); }
};
template <class Reply> using ReplyOf = std::unique_ptr<Reply, FreeReply<Reply>>;

} // namespace

// The first monitor's name has no number: index 0 gives "_ICC_PROFILE", index 1 gives
// "_ICC_PROFILE_1".
std::string MonitorProfileProperty(unsigned index) {
    return index == 0 ? std::string("_ICC_PROFILE") : "_ICC_PROFILE_" + std::to_string(index);
}

// On any failure mConnection is not set and the other methods work as unconnected. xcb_connect
// reports errors through the returned object, which must be disconnected even then.
X11MonitorProfiles::X11MonitorProfiles(const char* display) {
    int screen = 0;
    xcb_connection_t* connection = xcb_connect(display, &screen);
    if (connection == nullptr) return;
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return;
    }
    xcb_screen_iterator_t roots = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // Steps to the screen the display string names: for ":0.1" screen is 1, so the loop advances
    // once.
    for (int i = 0; i < screen && roots.rem > 0; ++i) xcb_screen_next(&roots);
    if (roots.rem <= 0 || roots.data == nullptr) {
        xcb_disconnect(connection);
        return;
    }
    mConnection = connection;
    mRoot = roots.data->root;
    // This connection's own events of the root window: its property changes.
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(mConnection, mRoot, XCB_CW_EVENT_MASK, &events);
    // xcb buffers requests; without the flush the server might not hear of the event selection
    // until some later request.
    xcb_flush(mConnection);
}

X11MonitorProfiles::~X11MonitorProfiles() {
    if (mConnection != nullptr) xcb_disconnect(mConnection);
}

bool X11MonitorProfiles::connected() const {
    return mConnection != nullptr && !xcb_connection_has_error(mConnection);
}

int X11MonitorProfiles::descriptor() const { return connected() ? xcb_get_file_descriptor(mConnection) : -1; }

// Interns names in order up to index, so mAtoms and mReadAt grow together and share their
// positions. The atom is created even if nobody has published the property, so changed() can
// recognise it later. A failed reply adds nothing, and the next call tries that index again.
uint32_t X11MonitorProfiles::atom(unsigned index) {
    while (mAtoms.size() <= index) {
        const std::string name = MonitorProfileProperty(unsigned(mAtoms.size()));
        ReplyOf<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
            mConnection, xcb_intern_atom(mConnection, 0, uint16_t(name.size()), name.c_str()), nullptr));
        if (reply == nullptr) return XCB_ATOM_NONE;
        mAtoms.push_back(reply->atom);
        mReadAt.push_back(0);
    }
    return mAtoms[index];
}

// Returns one entry per monitor, at least one, in monitor order; an entry without a profile keeps
// its place with empty data.
std::vector<ColorMgmt::MonitorProfile> X11MonitorProfiles::read(unsigned monitors) {
    std::vector<ColorMgmt::MonitorProfile> profiles;
    for (unsigned index = 0; index < std::max(monitors, 1u); ++index) {
        ColorMgmt::MonitorProfile& profile = profiles.emplace_back();
        profile.source = "the X root window's " + MonitorProfileProperty(index);
        if (!connected()) continue;
        const uint32_t name = atom(index);
        if (name == XCB_ATOM_NONE) continue;
        for (uint32_t offset = 0;;) {
            const xcb_get_property_cookie_t asked =
                xcb_get_property(mConnection, 0, mRoot, name, XCB_GET_PROPERTY_TYPE_ANY, offset, kChunkUnits);
            // Stamps the read with its first request, so a change arriving between two pieces
            // counts as newer and causes another read.
            if (offset == 0) mReadAt[index] = asked.sequence;
            ReplyOf<xcb_get_property_reply_t> reply(xcb_get_property_reply(mConnection, asked, nullptr));
            // No reply, or no such property: none published.
            if (reply == nullptr || reply->type == XCB_ATOM_NONE) {
                profile.data.clear();
                break;
            }
            if (reply->format != 8) {
                profile.data.clear();
                profile.why = "it is not stored as bytes";
                break;
            }
            const auto* bytes = static_cast<const uint8_t*>(xcb_get_property_value(reply.get()));
            const int length = xcb_get_property_value_length(reply.get());
            if (length > 0) profile.data.insert(profile.data.end(), bytes, bytes + length);
            if (reply->bytes_after == 0) break;
            // Offsets count 32-bit units, so going on is right only after a full piece of 262144
            // units, 1048576 bytes. A property of 2.5 such pieces is read at offsets 0, 262144 and
            // 524288, and ends when bytes_after is 0.
            if (profile.data.size() + reply->bytes_after > ColorMgmt::kMaxProfileBytes ||
                length != int(kChunkUnits * 4)) {
                profile.data.clear();
                profile.why = "it is larger than a colour profile may be";
                break;
            }
            offset += kChunkUnits;
        }
    }
    return profiles;
}

// Takes every waiting event, even after a match, so that one burst of changes gives one answer.
bool X11MonitorProfiles::changed() {
    bool changed = false;
    if (!connected()) return false;
    while (xcb_generic_event_t* event = xcb_poll_for_event(mConnection)) {
        // The top bit marks events sent by another client; masking it leaves the event type.
        if ((event->response_type & 0x7F) == XCB_PROPERTY_NOTIFY) {
            const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
            const auto known = std::find(mAtoms.begin(), mAtoms.end(), notify->atom);
            // An event carries the last request the server had done when it
            // came about.
            if (notify->window == mRoot && known != mAtoms.end() &&
                event->full_sequence >= mReadAt[size_t(known - mAtoms.begin())])
                changed = true;
        }
        std::free(event);
    }
    return changed;
}

namespace {

// Reads the profiles at start and after each change, a turn of the event
// loop after the change was heard (a daemon that sets several monitors
// changes several properties at once).
class MonitorProfileWatch final : public QObject {
public:
    MonitorProfileWatch() : QObject(QCoreApplication::instance()) {
        if (mProfiles.connected()) {
            mNotifier = new QSocketNotifier(mProfiles.descriptor(), QSocketNotifier::Read, this);
            connect(mNotifier, &QSocketNotifier::activated, this, [this] {
                if (mProfiles.changed()) readSoon();
                // The server has gone: nothing more comes.
                if (!mProfiles.connected()) mNotifier->setEnabled(false);
            });
        }
        auto* application = static_cast<QGuiApplication*>(QCoreApplication::instance());
        connect(application, &QGuiApplication::screenAdded, this, [this] { readSoon(); });
        connect(application, &QGuiApplication::screenRemoved, this, [this] { readSoon(); });
    }

    // Without a connection it returns early, and the profiles set before stay in place.
    void readNow() {
        mPending = false;
        if (!mProfiles.connected()) return;
        const unsigned monitors = unsigned(std::max<qsizetype>(1, QGuiApplication::screens().size()));
        // A change heard while the replies came waits in the connection, not
        // on its socket: it is taken here, and read again.
        for (int turn = 0; turn < 3; ++turn) {
            // The order matters: changed() runs after the replies, when events that arrived with
            // them are already queued. At most three rounds run, so a property that keeps changing
            // cannot hold up the event loop.
            const std::vector<ColorMgmt::MonitorProfile> profiles = mProfiles.read(monitors);
            const bool again = mProfiles.changed();
            ColorMgmt::setMonitorProfiles(profiles);
            if (!again) break;
        }
    }

private:
    // Requests made while one is pending fold into it; readNow() clears the flag first.
    void readSoon() {
        if (mPending) return;
        mPending = true;
        QTimer::singleShot(0, this, [this] { readNow(); });
    }

    X11MonitorProfiles mProfiles;
    QSocketNotifier* mNotifier = nullptr;
    bool mPending = false;
};

} // namespace

void RegisterMonitorProfiles() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr ||
        QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    // One watch for the application, made at its first start.
    static QPointer<MonitorProfileWatch> watch;
    // The watch belongs to the application object and is deleted with it; the QPointer then turns
    // null, and a later application gets a new watch. Calling again with the same application just
    // reads again.
    if (watch == nullptr) watch = new MonitorProfileWatch();
    watch->readNow();
}

} // namespace Zantiq::Orvella::App
