// File > E-mail and File > Print in the program on screen.
//
// E-mail, with a stand-in xdg-email on PATH
// that keeps its arguments and a copy of the attachment: the dialog's name,
// format and quality decide the file handed over; the document keeps its
// name and changed state; a mail program that fails, or no xdg-email at
// all, shows "Email Not Sent" with the reason and leaves no file behind; a
// name with "/" is refused before anything is written.
//
// Print, to a PDF file through Qt's print dialog with the program's options:
// the picture comes back from the file (drawn by Ghostscript) filling the
// page's width, in colour or, when asked, in grey.
#include "window_fixture.h"

#include "app/headless_documents.h"
#include "app/send_email.h"
#include "platform/core/registered.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace file_out_window_test {
namespace {

namespace fs = std::filesystem;
namespace App = Zantiq::Orvella::App;
using window_test::WindowTest;

class FileOutWindow : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        if (HasFatalFailure()) return;
        bin = scratch.path() + "/bin";
        fs::create_directories(bin);
        log = scratch.path() + "/mail-arguments.txt";
        copy = scratch.path() + "/mail-attachment";
        std::ofstream(bin + "/xdg-email") << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << log << "'\ncp \"$2\" '" << copy
                                          << "'\nexit \"${FAKE_MAIL_STATUS:-0}\"\n";
        fs::permissions(bin + "/xdg-email", fs::perms::owner_all);
        const char* path = std::getenv("PATH");
        oldPath = path ? path : "";
        setenv("PATH", (bin + ":" + oldPath).c_str(), 1);
    }
    void TearDown() override {
        setenv("PATH", oldPath.c_str(), 1);
        unsetenv("FAKE_MAIL_STATUS");
        WindowTest::TearDown();
    }
    // Fills the dialog and confirms it.
    static void Answer(QDialog& dialog, const QString& name, const QString& format, int qualityStep) {
        EXPECT_EQ(dialog.objectName(), QStringLiteral("Send Email Dialog"));
        const QList<QLineEdit*> lines = dialog.findChildren<QLineEdit*>();
        if (lines.size() != 1) {
            ADD_FAILURE() << lines.size() << " lines";
            dialog.reject();
            return;
        }
        lines[0]->setText(name);
        lines[0]->editingFinished();
        for (QRadioButton* radio : dialog.findChildren<QRadioButton*>())
            if (radio->text() == format) radio->click();
        if (qualityStep >= 0) {
            const QList<QSlider*> sliders = dialog.findChildren<QSlider*>();
            EXPECT_EQ(sliders.size(), 1);
            if (!sliders.isEmpty()) {
                EXPECT_EQ(sliders[0]->isEnabled(), format == QStringLiteral("JPEG"));
                sliders[0]->setValue(qualityStep);
            }
        }
        dialog.accept();
    }
    // E-mail with the dialog answered with that name and format, and what
    // the message box that follows says (empty when none shows).
    QString EmailTold(const QString& name, const QString& format) {
        QString told;
        WhenDialogsShow({[name, format](QDialog& d) { Answer(d, name, format, -1); },
                         [&](QDialog& d) {
                             if (auto* box = qobject_cast<QMessageBox*>(&d)) told = box->text();
                             d.accept();
                         }});
        Menu("MenuFile|Email");
        return told;
    }
    std::vector<std::string> Arguments() const {
        std::ifstream in(log);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    std::string Head(const std::string& path, size_t n) const {
        std::ifstream in(path, std::ios::binary);
        std::string bytes(n, '\0');
        in.read(bytes.data(), std::streamsize(n));
        return bytes.substr(0, size_t(in.gcount()));
    }
    // Prints the document to `pdf` through the dialog, the program's options as
    // given; false when the dialog did not show its options.
    bool PrintTo(const std::string& pdf, bool gray) {
        bool shown = false;
        WhenDialogShows([&](QDialog& d) {
            auto* dialog = qobject_cast<QPrintDialog*>(&d);
            auto* fit = d.findChild<QCheckBox*>(QStringLiteral("fitToPage"));
            auto* grey = d.findChild<QCheckBox*>(QStringLiteral("printGrayscale"));
            auto* printers = d.findChild<QComboBox*>(QStringLiteral("printers"));
            auto* file = d.findChild<QLineEdit*>(QStringLiteral("filename"));
            shown = dialog && fit && grey && fit->isChecked() && !grey->isChecked() && printers && file;
            if (!shown) {
                d.reject();
                return;
            }
            grey->setChecked(gray);
            for (int i = 0; i < printers->count(); ++i)
                if (printers->itemText(i).contains(QStringLiteral("PDF"))) printers->setCurrentIndex(i);
            file->setText(QString::fromStdString(pdf));
            d.accept();
        });
        Menu("MenuFile|Print");
        return shown;
    }
    std::string bin, log, copy, oldPath;
};

TEST_F(FileOutWindow, EmailDialogChoosesWhatTheMailProgramGets) {
    NewDocumentInView(60, 40);
    document->setFileName(TKvoStringUTF8(std::string("Sketch")));
    document->changes = true;
    const TKvoStringUTF8 title = document->file_name;

    // JPEG at the fourth step: ".jpg", quality and smoothing 0.8; a name with
    // a quotation mark goes through as it is.
    WhenDialogShows([](QDialog& d) { Answer(d, QStringLiteral("My \"best\" one"), QStringLiteral("JPEG"), 3); });
    Menu("MenuFile|Email");
    const std::string folder = Registered<App::IMailOutbox>::get().folder();
    ASSERT_FALSE(folder.empty());
    struct stat info {};
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(Arguments(), (std::vector<std::string>{"--attach", folder + "My \"best\" one.jpg"}));
    EXPECT_EQ(Head(copy, 2), std::string("\xFF\xD8", 2)) << "a JPEG file";
    EXPECT_FLOAT_EQ(App::JpegSettings().quality, 0.8f);
    EXPECT_FLOAT_EQ(App::JpegSettings().smoothing, 0.8f);
    EXPECT_TRUE(fs::exists(folder + "My \"best\" one.jpg")) << "kept for the mail program until the program quits";
    EXPECT_EQ(std::string(document->file_name), std::string(title));
    EXPECT_TRUE(document->changes);

    // The defaults: the document's name as PNG.
    fs::remove(log);
    WhenDialogShows([](QDialog& d) { d.accept(); });
    Menu("MenuFile|Email");
    EXPECT_EQ(Arguments(), (std::vector<std::string>{"--attach", folder + "Sketch.png"}));
    EXPECT_EQ(Head(copy, 4), std::string("\x89PNG", 4));

    // A mail program that fails: the user is told and the file goes.
    fs::remove(log);
    setenv("FAKE_MAIL_STATUS", "1", 1);
    QString told = EmailTold(QStringLiteral("Refused"), QStringLiteral("TIFF"));
    EXPECT_TRUE(told.startsWith(QStringLiteral("Email Not Sent"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("No mail program took the message"))) << told.toStdString();
    EXPECT_EQ(Arguments(), (std::vector<std::string>{"--attach", folder + "Refused.tif"}));
    EXPECT_FALSE(fs::exists(folder + "Refused.tif"));
    unsetenv("FAKE_MAIL_STATUS");

    // Without xdg-email the user is told it is missing, and the file goes.
    const std::string empty = scratch.folder("no-programs");
    setenv("PATH", empty.c_str(), 1);
    told = EmailTold(QStringLiteral("Nowhere"), QStringLiteral("PNG"));
    setenv("PATH", (bin + ":" + oldPath).c_str(), 1);
    EXPECT_TRUE(told.startsWith(QStringLiteral("Email Not Sent"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("xdg-email")) && told.contains(QStringLiteral("not installed")))
        << told.toStdString();
    EXPECT_FALSE(fs::exists(folder + "Nowhere.png"));

    // A name with a separator is refused before anything is written.
    fs::remove(log);
    told = EmailTold(QStringLiteral("../escaped"), QStringLiteral("PNG"));
    EXPECT_TRUE(told.contains(QStringLiteral("/"))) << told.toStdString();
    EXPECT_FALSE(fs::exists(log));
    EXPECT_FALSE(fs::exists(fs::path(folder).parent_path().parent_path() / "escaped.png"));

    // Cancel sends nothing.
    WhenDialogShows([](QDialog& d) { d.reject(); });
    Menu("MenuFile|Email");
    EXPECT_FALSE(fs::exists(log));
}


// The first page of a PDF drawn at 36 dots an inch by Ghostscript.
app_test::SavedRgb Rasterised(const std::string& pdf, const std::string& png) {
    app_test::SavedRgb page;
    const std::string command = "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r36 -o '" + png + "' '" + pdf + "'";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    EXPECT_TRUE(page.read(png)) << png;
    return page;
}

TEST_F(FileOutWindow, PrintPutsThePictureOnOnePageAsTheOptionsAsk) {
    NewDocumentInView(300, 200);
    // Left half red, right half blue.
    std::vector<unsigned int> row(300);
    for (int x = 0; x < 300; ++x) row[size_t(x)] = x < 150 ? 0xFF0000u : 0x0000FFu;
    for (int y = 0; y < 200; ++y) ASSERT_TRUE(tile_store::put_row(document->pixel_db.get(), y, 0, 300, row.data()));

    const std::string pdf = scratch.path() + "/printed.pdf";
    ASSERT_TRUE(PrintTo(pdf, false));
    ASSERT_TRUE(fs::exists(pdf));
    app_test::SavedRgb page = Rasterised(pdf, scratch.path() + "/printed.png");
    ASSERT_GT(page.width, 0);
    // Fitted to the page's width and centred: red left of the middle, blue
    // right of it, paper above and below the picture.
    const int middle = page.height / 2, quarter = page.width / 4;
    const uint8_t* red = page.at(quarter, middle);
    const uint8_t* blue = page.at(page.width - quarter, middle);
    EXPECT_GT(red[0], 200);
    EXPECT_LT(red[2], 60);
    EXPECT_GT(blue[2], 200);
    EXPECT_LT(blue[0], 60);
    EXPECT_GT(page.lightness(page.width / 2, 2), 240) << "paper above the picture";

    // In grey: red and blue become greys of their own lightness.
    ASSERT_TRUE(PrintTo(pdf, true));
    page = Rasterised(pdf, scratch.path() + "/grey.png");
    const uint8_t* grey = page.at(quarter, middle);
    EXPECT_NEAR(grey[0], grey[1], 2);
    EXPECT_NEAR(grey[1], grey[2], 2);
    EXPECT_LT(grey[0], 200);

    // Cancelled: nothing printed.
    fs::remove(pdf);
    WhenDialogShows([](QDialog& d) { d.reject(); });
    Menu("MenuFile|Print");
    EXPECT_FALSE(fs::exists(pdf));
}

} // namespace
} // namespace file_out_window_test
