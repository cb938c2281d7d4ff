// The desktop's clipboard as the system pasteboard. The program's offer is a
// QMimeData whose flavours are rendered when an application asks for them
// (retrieveData), once each; at quit every flavour is rendered so the data
// outlives the program. PNG and TIFF are offered; PDF is not, as nothing here
// writes PDF.
#include "app_qt/system_clipboard.h"

#include <QBuffer>
#include <QByteArray>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QStringList>
#include <QTimer>
#include <QVariant>

#include <map>
#include <utility>

#include "canvasedit/clipboard_holder.h"
#include "platform/core/main_thread.h"

namespace Zantiq::Orvella::App {

using CanvasEdit::PasteboardFlavour;

namespace {

// The MIME types each picture flavour is read from, in order.
struct FlavourTypes {
    PasteboardFlavour flavour;
    const char* types[2];
};
constexpr FlavourTypes kPictureTypes[] = {
    {PasteboardFlavour::png, {"image/png", nullptr}},
    {PasteboardFlavour::tiff, {"image/tiff", nullptr}},
    {PasteboardFlavour::jpeg, {"image/jpeg", nullptr}},
    {PasteboardFlavour::bmp, {"image/bmp", "image/x-bmp"}},
};
constexpr const char* kTextType = "text/plain;charset=utf-8";

const FlavourTypes* picture_types(PasteboardFlavour flavour) {
    for (const FlavourTypes& entry : kPictureTypes)
        if (entry.flavour == flavour) return &entry;
    return nullptr;
}

// The bytes of the first of the flavour's types the data holds, if any.
QByteArray raw_picture(const QMimeData& data, const FlavourTypes& types) {
    for (const char* type : types.types) {
        if (type == nullptr || !data.hasFormat(QString::fromLatin1(type))) continue;
        QByteArray bytes = data.data(QString::fromLatin1(type));
        if (!bytes.isEmpty()) return bytes;
    }
    return {};
}

} // namespace

// The program's offer: the flavours' types are listed at once, their bytes
// made by the renderer the first time an application asks.
class OfferMimeData : public QMimeData {
public:
    OfferMimeData(std::vector<PasteboardFlavour> flavours, CanvasEdit::IPasteboardPlatform::Renderer render)
        : mFlavours(std::move(flavours)), mRender(std::move(render)) {}

    QStringList formats() const override {
        QStringList types;
        for (PasteboardFlavour flavour : mFlavours) types << QString::fromLatin1(SystemClipboard::mime_type(flavour));
        return types;
    }
    bool hasFormat(const QString& type) const override { return formats().contains(type); }

    // Renders every flavour not rendered yet and lets the renderer go.
    void settle() {
        for (PasteboardFlavour flavour : mFlavours) bytes_of(flavour);
        mRender = nullptr;
    }
    int renders() const { return mRenders; }

protected:
    QVariant retrieveData(const QString& type, QMetaType) const override {
        for (PasteboardFlavour flavour : mFlavours) {
            if (type != QLatin1String(SystemClipboard::mime_type(flavour))) continue;
            const QByteArray& bytes = bytes_of(flavour);
            if (bytes.isEmpty()) return {};
            return bytes;
        }
        return {};
    }

private:
    const QByteArray& bytes_of(PasteboardFlavour flavour) const {
        auto found = mRendered.find(flavour);
        if (found != mRendered.end()) return found->second;
        QByteArray bytes;
        if (mRender) {
            ++mRenders;
            const std::vector<uint8_t> made = mRender(flavour);
            bytes = QByteArray(reinterpret_cast<const char*>(made.data()), qsizetype(made.size()));
        }
        // A flavour that could not be made is not asked of the renderer again.
        return mRendered.emplace(flavour, std::move(bytes)).first->second;
    }

    std::vector<PasteboardFlavour> mFlavours;
    CanvasEdit::IPasteboardPlatform::Renderer mRender;
    mutable std::map<PasteboardFlavour, QByteArray> mRendered;
    mutable int mRenders = 0;
};

const char* SystemClipboard::mime_type(PasteboardFlavour flavour) {
    if (const FlavourTypes* types = picture_types(flavour)) return types->types[0];
    return kTextType;
}

SystemClipboard::SystemClipboard() : mClipboard(QGuiApplication::clipboard()) {
    mChanged = QObject::connect(mClipboard, &QClipboard::dataChanged, [this] {
        if (mPutting || holds_own_content()) return;
        mChangedByOthers = true;
        // What the program does when it comes back to the front with a changed
        // clipboard, done as the change arrives (the desktop tells of it at
        // once): the clip and the Edit menu follow the other application's
        // data, once the signal has returned.
        QTimer::singleShot(0, mClipboard, [] { Zantiq::Orvella::CanvasEdit::update_private_scrap(); });
    });
    mQuit = QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [this] { settle_offers(); });
}

SystemClipboard::~SystemClipboard() {
    QObject::disconnect(mChanged);
    QObject::disconnect(mQuit);
    if (CanvasEdit::PasteboardPlatform::isRegistered() && &CanvasEdit::PasteboardPlatform::get() == this)
        CanvasEdit::PasteboardPlatform::set(nullptr);
}

bool SystemClipboard::holds_own_content() const {
    return mClipboard && !mOwn.isNull() && mClipboard->mimeData() == mOwn.data();
}

void SystemClipboard::put(QMimeData* data) {
    if (!mClipboard) {
        delete data;
        return;
    }
    mPutting = true;
    mOwn = data;
    // The clipboard owns the data from here and deletes the content it replaces.
    mClipboard->setMimeData(data);
    mPutting = false;
}

bool SystemClipboard::changed_by_others() {
    ORVELLA_ASSERT_MAIN_THREAD();
    return std::exchange(mChangedByOthers, false);
}

bool SystemClipboard::offer(const std::vector<PasteboardFlavour>& flavours, Renderer render) {
    ORVELLA_ASSERT_MAIN_THREAD();
    std::vector<PasteboardFlavour> offered;
    for (PasteboardFlavour flavour : flavours)
        if (picture_types(flavour) != nullptr) offered.push_back(flavour);
    if (offered.empty() || !render || !mClipboard) return false;
    auto* data = new OfferMimeData(std::move(offered), std::move(render));
    mOffer = data;
    put(data);
    return holds_own_offer();
}

void SystemClipboard::settle_offers() {
    ORVELLA_ASSERT_MAIN_THREAD();
    if (holds_own_offer()) mOffer->settle();
}

bool SystemClipboard::holds_own_offer() {
    ORVELLA_ASSERT_MAIN_THREAD();
    return mClipboard && !mOffer.isNull() && mClipboard->mimeData() == mOffer.data();
}

bool SystemClipboard::read(PasteboardFlavour flavour, std::vector<uint8_t>& bytes) {
    ORVELLA_ASSERT_MAIN_THREAD();
    const QMimeData* data = mClipboard ? mClipboard->mimeData() : nullptr;
    if (data == nullptr) return false;
    QByteArray found;
    if (const FlavourTypes* types = picture_types(flavour)) {
        found = raw_picture(*data, *types);
        // A picture held only as an image (no encoded bytes of any type we
        // read) is taken as PNG.
        if (found.isEmpty() && flavour == PasteboardFlavour::png && data->hasImage()) {
            bool raw = false;
            for (const FlavourTypes& other : kPictureTypes) raw = raw || !raw_picture(*data, other).isEmpty();
            const QImage image = qvariant_cast<QImage>(data->imageData());
            if (!raw && !image.isNull()) {
                QBuffer buffer(&found);
                buffer.open(QIODevice::WriteOnly);
                if (!image.save(&buffer, "PNG")) found.clear();
            }
        }
    } else {
        if (data->hasText()) found = data->text().toUtf8();
    }
    if (found.isEmpty()) return false;
    bytes.assign(found.begin(), found.end());
    return true;
}

bool SystemClipboard::read_text(std::string& text) {
    ORVELLA_ASSERT_MAIN_THREAD();
    const QMimeData* data = mClipboard ? mClipboard->mimeData() : nullptr;
    if (data == nullptr || !data->hasText()) return false;
    const QByteArray utf8 = data->text().toUtf8();
    if (utf8.isEmpty()) return false;
    text.assign(utf8.constData(), size_t(utf8.size()));
    return true;
}

void SystemClipboard::write_text(const std::string& text) {
    ORVELLA_ASSERT_MAIN_THREAD();
    auto* data = new QMimeData;
    data->setText(QString::fromUtf8(text.data(), qsizetype(text.size())));
    put(data);
}

void RegisterSystemClipboard() {
    static SystemClipboard clipboard;
    CanvasEdit::PasteboardPlatform::set(&clipboard);
}

} // namespace Zantiq::Orvella::App
