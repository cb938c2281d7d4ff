// File > E-mail: the current document goes to the user's mail program as the
// attachment of a new message. A dialog asks for the attachment's name, its
// format (JPEG, PNG or TIFF) and, for JPEG, its quality; the document is
// written under that name into a private folder of the program's and handed
// to the desktop's mail program through xdg-email (an argument vector, no
// shell). The document keeps its own folder, name, format and changed state.
//
// The mail program may read the attachment only once its message is sent, so
// sent attachments stay in the private folder until the program quits; a
// file that could not be sent is removed at once.
#pragma once

#include "databinding/data_source.h"
#include "databinding/reflect_binding.h"
#include "picture/picture_forward.h"
#include "platform/strings/kvo_string.h"

#include <cstdint>
#include <string>

namespace Zantiq::Orvella::App {

// The dialog's sources, registered under their names while it lives.
class SendEmailDialogData {
public:
    explicit SendEmailDialogData(const Picture::canvas* document);
    ~SendEmailDialogData() = default;
    SendEmailDialogData(const SendEmailDialogData&) = delete;
    SendEmailDialogData& operator=(const SendEmailDialogData&) = delete;

    TKvoStringUTF8 imageName() const { return mImageName.getValue(); }
    std::wstring fileType() const { return mFileType.getValue(); }
    int32_t jpegQuality() const { return mJpegQuality.getValue(); }
    bool jpegSelected() const { return mJpegSelected.getValue(); }

    void onFileTypeChanged(const DataBinding::IDataSource*);

private:
    DataBinding::DataSource<TKvoStringUTF8> mImageName;
    DataBinding::DataSource<std::wstring> mFileType;
    DataBinding::DataSource<int32_t> mJpegQuality; // 16.16, 0 to 1
    DataBinding::DataSource<bool> mJpegSelected;
    DataBinding::ReflectBinding<SendEmailDialogData> mFileTypeListener;
};

// The attachment's file name and file type for the chosen format: "JPEG"
// adds ".jpg" (type 9), "PNG" ".png" (3), "TIFF" ".tif" (2); any other
// format adds nothing and writes PNG.
struct EmailAttachment {
    std::string fileName;
    short fileType = 3;
};
EmailAttachment EmailAttachmentFor(const std::string& name, const std::wstring& format);

// Sets the JPEG writer's quality and smoothing from the dialog's quality
// (16.16): 0.3, 0.5, 0.65, 0.8 or 1.0 at its five steps; a value between
// steps leaves both as they were (false).
bool ApplyJpegQualityStep(int32_t quality);

// Why a typed attachment name cannot be used, empty when it can: a name is
// one file name, never a path ("/"), never "." or "..", not empty.
std::wstring AttachmentNameProblem(const std::string& name);

// The private folder attachments are written to: made (mode 0700, in the
// temporary folder) on first use, removed with everything in it when the
// outbox goes. The headless default has none, so nothing is sent.
class IMailOutbox {
public:
    virtual ~IMailOutbox() = default;
    // The folder with a final "/"; empty when there is none.
    virtual std::string folder() { return {}; }
};

class PrivateMailOutbox : public IMailOutbox {
public:
    ~PrivateMailOutbox() override;
    std::string folder() override;

private:
    std::string mFolder;
};

// Runs the dialog and, when confirmed, sends the document; "Email Not Sent"
// with the reason when sending failed. Cancelling sends nothing and says
// nothing.
void send_via_email(Picture::canvas* document);
// Writes the document as `name` (already with its extension) in file type
// `fileType` into the outbox and hands it to the mail program; true when the
// mail program took it, else false with the reason in `why` (when given).
bool send_via_email(Picture::canvas* document, const TKvoStringUTF8& name, short fileType, std::wstring* why = nullptr);
// Asks the desktop's mail program for a new message with folder + name
// attached (`folder` ends with "/"); true when it did, else false with the
// reason in `why`: xdg-email is not installed, or no mail program took it.
bool send_file_via_email(const TKvoStringUTF8& folder, const TKvoStringUTF8& name, std::wstring* why = nullptr);

void attach_email_command();

} // namespace Zantiq::Orvella::App
