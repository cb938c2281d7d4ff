// File > E-mail in the program on screen, with a stand-in xdg-email on PATH
// that keeps its arguments and a copy of the attachment: the dialog's name,
// format and quality decide the file handed over; the document keeps its
// name and changed state; a mail program that fails shows "Email Not Sent"
// and leaves no file behind; a name with "/" is refused before anything is
// written.
#include "window_fixture.h"

#include "app/headless_documents.h"
#include "app/send_email.h"
#include "platform/core/registered.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace send_email_window_test {
namespace {

namespace fs = std::filesystem;
namespace App = Zantiq::Orvella::App;
using window_test::WindowTest;

class SendEmailWindow : public WindowTest {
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
    std::string bin, log, copy, oldPath;
};

TEST_F(SendEmailWindow, TheDialogChoosesWhatTheMailProgramGets) {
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
    QString told;
    WhenDialogsShow({[](QDialog& d) { Answer(d, QStringLiteral("Refused"), QStringLiteral("TIFF"), -1); },
                     [&](QDialog& d) {
                         if (auto* box = qobject_cast<QMessageBox*>(&d)) told = box->text();
                         d.accept();
                     }});
    Menu("MenuFile|Email");
    EXPECT_EQ(told, QStringLiteral("Email Not Sent"));
    EXPECT_EQ(Arguments(), (std::vector<std::string>{"--attach", folder + "Refused.tif"}));
    EXPECT_FALSE(fs::exists(folder + "Refused.tif"));
    unsetenv("FAKE_MAIL_STATUS");

    // A name with a separator is refused before anything is written.
    fs::remove(log);
    told.clear();
    WhenDialogsShow({[](QDialog& d) { Answer(d, QStringLiteral("../escaped"), QStringLiteral("PNG"), -1); },
                     [&](QDialog& d) {
                         if (auto* box = qobject_cast<QMessageBox*>(&d)) told = box->text();
                         d.accept();
                     }});
    Menu("MenuFile|Email");
    EXPECT_TRUE(told.contains(QStringLiteral("/"))) << told.toStdString();
    EXPECT_FALSE(fs::exists(log));
    EXPECT_FALSE(fs::exists(fs::path(folder).parent_path().parent_path() / "escaped.png"));

    // Cancel sends nothing.
    WhenDialogShows([](QDialog& d) { d.reject(); });
    Menu("MenuFile|Email");
    EXPECT_FALSE(fs::exists(log));
}

} // namespace
} // namespace send_email_window_test
