// The started program's system pasteboard on Qt's clipboard: a picture
// another application put there reads back (a change it counts once), an
// image without encoded bytes reads as PNG, the program's offer is rendered
// only when an application asks and all of it at quit, and text goes both
// ways as UTF-8.
#include "window_fixture.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include "app_qt/system_clipboard.h"
#include "canvasedit/clipboard_import.h"
#include "formats/foreign_files.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace CanvasEdit = Zantiq::Orvella::CanvasEdit;

namespace system_clipboard_test {
namespace {

using CanvasEdit::PasteboardFlavour;
namespace Orvella = Zantiq::Orvella;
namespace Formats = Zantiq::Orvella::Formats;

std::vector<uint8_t> encoded(uint32_t width, uint32_t height, Formats::FileType type) {
    Formats::PictureDescription picture;
    picture.width = width;
    picture.height = height;
    picture.rgba.assign(size_t(width) * height * 4, 0);
    for (size_t i = 0; i < picture.rgba.size(); i += 4) {
        picture.rgba[i] = uint8_t(i);
        picture.rgba[i + 1] = 90;
        picture.rgba[i + 3] = 255;
    }
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(Formats::WritePicture(picture, type, bytes).ok);
    return bytes;
}

QByteArray qbytes(const std::vector<uint8_t>& bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

// Each test starts from the clipboard as the launch finds it: a launch of its own.
class SystemClipboardTest : public window_test::OwnStartWindowTest {
protected:
    void SetUp() override {
        // The clipboard is the process's, not the program's: what a test
        // before put there (or an ended launch's clip, kept for others to
        // paste) would still be on it. Each launch finds it empty.
        QGuiApplication::clipboard()->clear();
        WindowTest::SetUp();
        ASSERT_TRUE(CanvasEdit::PasteboardPlatform::isRegistered());
        pasteboard = &CanvasEdit::PasteboardPlatform::get();
        ASSERT_NE(dynamic_cast<Orvella::App::SystemClipboard*>(pasteboard), nullptr);
        (void)pasteboard->changed_by_others();
    }
    // Another application puts this on the clipboard.
    void others_put(QMimeData* data) { QGuiApplication::clipboard()->setMimeData(data); }

    CanvasEdit::IPasteboardPlatform* pasteboard = nullptr;
};

TEST_F(SystemClipboardTest, APictureOfAnotherApplicationReadsBackOnce) {
    struct Case {
        const char* mime;
        Formats::FileType type;
        PasteboardFlavour flavour;
    };
    const Case cases[] = {
        {"image/png", Formats::FileType::PNG, PasteboardFlavour::png},
        {"image/tiff", Formats::FileType::TIFF, PasteboardFlavour::tiff},
        {"image/jpeg", Formats::FileType::JPEG, PasteboardFlavour::jpeg},
        {"image/x-bmp", Formats::FileType::BMP, PasteboardFlavour::bmp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mime);
        const std::vector<uint8_t> bytes = encoded(7, 4, c.type);
        auto* data = new QMimeData;
        data->setData(QString::fromLatin1(c.mime), qbytes(bytes));
        others_put(data);
        EXPECT_TRUE(pasteboard->changed_by_others());
        EXPECT_FALSE(pasteboard->changed_by_others());
        EXPECT_FALSE(pasteboard->holds_own_offer());
        std::vector<uint8_t> read;
        ASSERT_TRUE(pasteboard->read(c.flavour, read));
        EXPECT_EQ(read, bytes);
        // No other flavour is there, nor text.
        std::vector<uint8_t> none;
        EXPECT_FALSE(pasteboard->read(c.flavour == PasteboardFlavour::png ? PasteboardFlavour::tiff
                                                                          : PasteboardFlavour::png, none));
        std::string text = "kept";
        EXPECT_FALSE(pasteboard->read_text(text));
        EXPECT_EQ(text, "kept");
        Formats::PictureDescription picture;
        std::string error;
        ASSERT_TRUE(CanvasEdit::decode_clipboard_picture(read, c.flavour, picture, error)) << error;
        EXPECT_EQ(picture.width, 7u);
        EXPECT_EQ(picture.height, 4u);
    }
}

TEST_F(SystemClipboardTest, AnImageWithoutEncodedBytesReadsAsPng) {
    QImage image(5, 3, QImage::Format_ARGB32);
    image.fill(QColor(10, 200, 30, 128));
    auto* data = new QMimeData;
    data->setImageData(image);
    others_put(data);
    EXPECT_TRUE(pasteboard->changed_by_others());
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(pasteboard->read(PasteboardFlavour::png, bytes));
    Formats::PictureDescription picture;
    std::string error;
    ASSERT_TRUE(CanvasEdit::decode_clipboard_picture(bytes, PasteboardFlavour::png, picture, error)) << error;
    EXPECT_EQ(picture.width, 5u);
    EXPECT_EQ(picture.height, 3u);
    EXPECT_EQ(picture.rgba[0], 10);
    EXPECT_EQ(picture.rgba[3], 128);

    // With encoded bytes of another type there, those are read instead.
    auto* both = new QMimeData;
    both->setImageData(image);
    const std::vector<uint8_t> tiff = encoded(2, 2, Formats::FileType::TIFF);
    both->setData(QStringLiteral("image/tiff"), qbytes(tiff));
    others_put(both);
    EXPECT_FALSE(pasteboard->read(PasteboardFlavour::png, bytes));
    ASSERT_TRUE(pasteboard->read(PasteboardFlavour::tiff, bytes));
    EXPECT_EQ(bytes, tiff);
}

TEST_F(SystemClipboardTest, AnOfferIsRenderedOnlyWhenAsked) {
    std::vector<PasteboardFlavour> asked;
    const std::vector<uint8_t> png = encoded(3, 3, Formats::FileType::PNG);
    const std::vector<uint8_t> tiff = encoded(3, 3, Formats::FileType::TIFF);
    auto render = [&](PasteboardFlavour flavour) {
        asked.push_back(flavour);
        return flavour == PasteboardFlavour::png ? png : tiff;
    };
    ASSERT_TRUE(pasteboard->offer({PasteboardFlavour::png, PasteboardFlavour::tiff}, render));
    EXPECT_TRUE(pasteboard->holds_own_offer());
    EXPECT_FALSE(pasteboard->changed_by_others());
    EXPECT_TRUE(asked.empty());

    const QMimeData* offered = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(offered, nullptr);
    EXPECT_TRUE(offered->hasFormat(QStringLiteral("image/png")));
    EXPECT_TRUE(offered->hasFormat(QStringLiteral("image/tiff")));
    EXPECT_FALSE(offered->hasFormat(QStringLiteral("application/pdf")));
    EXPECT_TRUE(asked.empty());

    // Another application asks for the TIFF, twice: rendered once.
    EXPECT_EQ(offered->data(QStringLiteral("image/tiff")), qbytes(tiff));
    EXPECT_EQ(offered->data(QStringLiteral("image/tiff")), qbytes(tiff));
    EXPECT_EQ(asked, std::vector<PasteboardFlavour>{PasteboardFlavour::tiff});

    // At quit the rest is rendered, and the renderer is not asked again.
    pasteboard->settle_offers();
    EXPECT_EQ(asked, (std::vector<PasteboardFlavour>{PasteboardFlavour::tiff, PasteboardFlavour::png}));
    EXPECT_EQ(offered->data(QStringLiteral("image/png")), qbytes(png));
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_TRUE(pasteboard->holds_own_offer());

    // Another application's content replaces it.
    auto* data = new QMimeData;
    data->setText(QStringLiteral("theirs"));
    others_put(data);
    EXPECT_FALSE(pasteboard->holds_own_offer());
    EXPECT_TRUE(pasteboard->changed_by_others());
    pasteboard->settle_offers();
    EXPECT_EQ(asked.size(), 2u);

    // Nothing to offer is refused; text is no picture flavour.
    EXPECT_FALSE(pasteboard->offer({}, render));
    EXPECT_FALSE(pasteboard->offer({PasteboardFlavour::text}, render));
    EXPECT_FALSE(pasteboard->offer({PasteboardFlavour::png}, nullptr));
}

TEST_F(SystemClipboardTest, TextGoesBothWaysAsUtf8) {
    const std::string ours = "Gr\xC3\xBC\xC3\x9F" "e \xE2\x9C\x93";
    pasteboard->write_text(ours);
    EXPECT_FALSE(pasteboard->changed_by_others());
    EXPECT_FALSE(pasteboard->holds_own_offer());
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), ours);
    std::string text;
    ASSERT_TRUE(pasteboard->read_text(text));
    EXPECT_EQ(text, ours);

    // Text replaces the program's offer.
    ASSERT_TRUE(pasteboard->offer({PasteboardFlavour::png}, [](PasteboardFlavour) { return std::vector<uint8_t>{1}; }));
    pasteboard->write_text("plain");
    EXPECT_FALSE(pasteboard->holds_own_offer());

    auto* data = new QMimeData;
    data->setText(QString::fromUtf8("\xC3\xA9t\xC3\xA9"));
    others_put(data);
    EXPECT_TRUE(pasteboard->changed_by_others());
    ASSERT_TRUE(pasteboard->read_text(text));
    EXPECT_EQ(text, "\xC3\xA9t\xC3\xA9");
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(pasteboard->read(PasteboardFlavour::text, bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "\xC3\xA9t\xC3\xA9");
    EXPECT_FALSE(pasteboard->read(PasteboardFlavour::png, bytes));

    // An empty clipboard has no text.
    others_put(new QMimeData);
    EXPECT_TRUE(pasteboard->changed_by_others());
    text = "kept";
    EXPECT_FALSE(pasteboard->read_text(text));
    EXPECT_EQ(text, "kept");
}

// A picture another application puts on the clipboard becomes the clip as
// the change arrives, with no key pressed: Edit > Paste is enabled and makes
// a layer of its size.
TEST_F(SystemClipboardTest, AnotherApplicationsPictureIsReadAsItArrivesAndPastes) {
    EXPECT_FALSE(enabled("MenuEdit|Paste"));
    auto* data = new QMimeData;
    data->setData(QStringLiteral("image/png"), qbytes(encoded(30, 20, Formats::FileType::PNG)));
    others_put(data);
    screen_check::Settle();
    ASSERT_TRUE(enabled("MenuEdit|Paste")) << "the other application's picture is the clip";
    Menu("MenuEdit|Paste");
    screen_check::Settle();
    const Picture::cruiser* pasted = document->selected_cruiser;
    ASSERT_NE(pasted, nullptr);
    ASSERT_NE(pasted, document);
    EXPECT_EQ(pasted->bounds.right - pasted->bounds.left, 30);
    EXPECT_EQ(pasted->bounds.bottom - pasted->bounds.top, 20);
}

} // namespace
} // namespace system_clipboard_test
