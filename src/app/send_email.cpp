/*
 * Sends a picture as a mail attachment in stages that hand results down. The one-argument
 * send_via_email shows the dialog, reads the answers from SendEmailDialogData and turns them into
 * a file name and type. The longer overload writes a copy of the document into the outbox folder,
 * and send_file_via_email passes that path to xdg-email. Failure travels back up as false, with a
 * reason in `why` where there is one, and the dialog stage tells the user. PrivateMailOutbox keeps
 * one folder for all its sendings.
 */
#include "app/send_email.h"

#include "app/feature.h"
#include "app/framework_dialogs.h"
#include "app/headless_documents.h"
#include "app/platform_services.h"
#include "commands/command_table.h"
#include "fileio/file_types.h"
#include "picture/canvas.h"
#include "platform/core/registered.h"
#include "sketchbook/sketchbook.h"
#include "utility/file_type_table.h"

#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace Zantiq::Orvella::App {

namespace {

namespace fs = std::filesystem;

// How long xdg-email is waited for: a mail program it starts may stay open
// with the new message, which counts as taken.
constexpr double kMailProgramWait = 10.0;

std::wstring Text(const char* key) { return TableText(std::string("SendEmail|") + key); }

} // namespace

namespace {

// The attachment's first name: the document's file name, or in sketchbook
// mode the page's name in its book.
TKvoStringUTF8 FirstAttachmentName(const Picture::canvas* document) {
    if (document == nullptr) return TKvoStringUTF8();
    if (!Feature::Enabled("Sketchbook")) return document->file_name;
    return TKvoStringUTF8(Sketchbook::Sketchbook::getInstance().getPageName(std::string(document->file_name)));
}

} // namespace

// The type starts as PNG, so the JPEG flag starts false to agree with it; from then on the
// listener keeps the two in step.
SendEmailDialogData::SendEmailDialogData(const Picture::canvas* document)
    : mImageName("Dialog-SendEmail-ImageName", FirstAttachmentName(document), false),
      mFileType("Dialog-SendEmail-FileType", L"PNG", false), mJpegQuality("Dialog-SendEmail-JPEGQuality", 0, false),
      mJpegSelected("JPEG-file-type-selected", false, false) {
    mFileTypeListener.bind(&mFileType, this, &SendEmailDialogData::onFileTypeChanged, false);
}

void SendEmailDialogData::onFileTypeChanged(const DataBinding::IDataSource*) {
    mJpegSelected.setValue(mFileType.getValue() == L"JPEG", nullptr);
}

// Row names are widened character by character for the comparison, which holds for plain ASCII
// names.
EmailAttachment EmailAttachmentFor(const std::string& name, const std::wstring& format) {
    // The dialog's types by their names, each with its own ending.
    for (const Utility::FileTypeRow* row : Utility::FileTypesIn(&Utility::FileTypeRow::mailed))
        if (format == std::wstring(row->name, row->name + std::strlen(row->name)))
            return {name + row->extension, row->number};
    return {name, FileIO::kPngFileType};
}

bool ApplyJpegQualityStep(int32_t quality) {
    // 16.16 fixed point to a fraction: 32768 gives 0.5 and picks 0.65, while 6554 gives about 0.1,
    // lies in no band and returns false. The bands absorb rounding around each step.
    const double x = double(quality) / 65536.0;
    float chosen;
    if (x < 0.01) chosen = 0.3f;
    else if (x > 0.24 && x < 0.26) chosen = 0.5f;
    else if (x > 0.49 && x < 0.51) chosen = 0.65f;
    else if (x > 0.74 && x < 0.76) chosen = 0.8f;
    else if (x > 0.99) chosen = 1.0f;
    else return false;
    // Set before the document is written, because SaveDocumentPictureAs is passed no quality of
    // its own.
    JpegSettings().quality = chosen;
    JpegSettings().smoothing = chosen;
    return true;
}

std::wstring AttachmentNameProblem(const std::string& name) {
    if (name.empty() || name == "." || name == "..")
        return Text("NameEmpty");
    // The name is appended to the outbox folder, so a slash could lead out of it, and a zero
    // character would cut the path short in C calls.
    if (name.find('/') != std::string::npos || name.find('\0') != std::string::npos)
        return Text("NameSeparator");
    return {};
}

PrivateMailOutbox::~PrivateMailOutbox() {
    // An empty member means no folder was made, so there is nothing to remove. The error code
    // overload keeps a failed removal from throwing out of the destructor.
    if (mFolder.empty()) return;
    std::error_code error;
    fs::remove_all(mFolder, error);
}

std::string PrivateMailOutbox::folder() {
    if (!mFolder.empty()) return mFolder;
    std::error_code error;
    const fs::path temporary = fs::temp_directory_path(error);
    if (error) return {};
    // mkdtemp replaces the X characters in place, so the pattern must be a writable string. If it
    // fails, mFolder stays empty and the next call tries again.
    std::string pattern = (temporary / "orvella-mail-XXXXXX").string();
    // mkdtemp makes the folder for this user alone (mode 0700).
    if (::mkdtemp(pattern.data()) == nullptr) return {};
    mFolder = pattern + "/";
    return mFolder;
}

bool send_file_via_email(const TKvoStringUTF8& folder, const TKvoStringUTF8& name, std::wstring* why) {
    const std::string path = std::string(folder) + std::string(name);
    // An absolute path: xdg-email never reads it as one of its options.
    if (path.empty() || path[0] != '/') {
        if (why) *why = Text("NotWritten");
        return false;
    }
    using Platform::Linux::RunOutcome;
    const RunOutcome outcome =
        Registered<IDesktopLauncher>::get().launchAtMost({"xdg-email", "--attach", path}, kMailProgramWait);
    if (why && outcome == RunOutcome::kNotStarted) *why = Text("NoMailTool");
    if (why && outcome == RunOutcome::kFailed) *why = Text("MailProgramFailed");
    return outcome == RunOutcome::kSucceeded || outcome == RunOutcome::kStillRunning;
}

bool send_via_email(Picture::canvas* document, const TKvoStringUTF8& name, short fileType, std::wstring* why) {
    // The name is checked here too, since callers can arrive without the dialog. A null document
    // gives false with an empty reason.
    if (document == nullptr || !AttachmentNameProblem(name).empty()) {
        if (why) *why = document == nullptr ? std::wstring() : AttachmentNameProblem(name);
        return false;
    }
    const std::string folder = Registered<IMailOutbox>::get().folder();
    if (folder.empty()) {
        if (why) *why = Text("NoOutbox");
        return false;
    }
    const std::string path = folder + std::string(name);
    // One of the dialog's types, any other written as PNG.
    const Utility::FileTypeRow* row = Utility::FileTypeOfNumber(fileType);
    // The cast relies on the table's numbers and PictureFormat counting the file types alike.
    const PictureFormat format = row && row->mailed ? PictureFormat(row->number) : PictureFormat::PNG;
    // A copy is written: the document keeps its folder, name, format and
    // whether it has changes to save.
    const bool changes = document->changes;
    const bool written = SaveDocumentPictureAs(document, path, format);
    document->changes = changes;
    if (!written && why) *why = Text("NotWritten");
    // When writing failed the mail program is not started, and `why` keeps the writing error.
    const bool sent = written && send_file_via_email(TKvoStringUTF8(folder), name, why);
    if (!sent) {
        std::error_code error;
        fs::remove(path, error);
    }
    return sent;
}

void send_via_email(Picture::canvas* document) {
    if (document == nullptr) return;
    // Built before the dialog runs, which finds the sources by their registered names, and kept
    // alive until the answers have been read.
    SendEmailDialogData data(document);
    if (RunFrameworkDialog(L"Send Email Dialog") != 1) return;
    const std::string name = data.imageName();
    // Checked before the ending is added: "." would become "..png" and pass the later check.
    const std::wstring problem = AttachmentNameProblem(name);
    if (!problem.empty()) {
        TellUser(problem);
        return;
    }
    const std::wstring format = data.fileType();
    if (format == L"JPEG") (void)ApplyJpegQualityStep(data.jpegQuality());
    const EmailAttachment attachment = EmailAttachmentFor(name, format);
    std::wstring why;
    if (!send_via_email(document, TKvoStringUTF8(attachment.fileName), attachment.fileType, &why))
        TellUser(why.empty() ? Text("NotSent") : Text("NotSent") + L"\n\n" + why);
}

void attach_email_command() {
    (void)attach_command(
        "MenuFile|Email", [](const CMDParams&) { send_via_email(Picture::canvas::GetCanvasMainBuffer()); }, nullptr);
}

} // namespace Zantiq::Orvella::App
