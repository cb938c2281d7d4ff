// The desktop's clipboard (Qt's QClipboard) as the clipboard code's system
// pasteboard: changes other applications make, the program's offers of PNG
// and TIFF rendered only when an application asks, the pictures and text
// other applications put there.
#pragma once

#include "canvasedit/pasteboard_platform.h"

#include <QClipboard>
#include <QMetaObject>
#include <QPointer>

class QMimeData;

namespace Zantiq::Orvella::App {

class OfferMimeData;

class SystemClipboard : public CanvasEdit::IPasteboardPlatform {
public:
    // Follows the application's clipboard; needs a QGuiApplication.
    SystemClipboard();
    ~SystemClipboard() override;
    SystemClipboard(const SystemClipboard&) = delete;
    SystemClipboard& operator=(const SystemClipboard&) = delete;

    bool changed_by_others() override;
    bool offer(const std::vector<CanvasEdit::PasteboardFlavour>& flavours, Renderer render) override;
    void settle_offers() override;
    bool holds_own_offer() override;
    bool read(CanvasEdit::PasteboardFlavour flavour, std::vector<uint8_t>& bytes) override;
    bool read_text(std::string& text) override;
    void write_text(const std::string& text) override;

    // The MIME type a flavour is offered and read as first.
    static const char* mime_type(CanvasEdit::PasteboardFlavour flavour);

private:
    // Whether the clipboard's content now is what the program put there.
    bool holds_own_content() const;
    void put(QMimeData* data);

    // Gone with the application: from then on nothing is offered or read.
    QPointer<QClipboard> mClipboard;
    // The content the program put on the clipboard last (the clipboard owns it).
    QPointer<QMimeData> mOwn;
    QPointer<OfferMimeData> mOffer;
    bool mPutting = false;
    bool mChangedByOthers = false;
    QMetaObject::Connection mChanged;
    QMetaObject::Connection mQuit;
};

// Registers the desktop's clipboard as the system pasteboard (once, for the
// program's life); its offers are settled when the application quits.
void RegisterSystemClipboard();

} // namespace Zantiq::Orvella::App
