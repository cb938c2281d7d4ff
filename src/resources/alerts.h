// Alerts in the classic calling convention: a text named by a string list
// and an index, up to four parameters set beforehand that replace "^0" to
// "^3", and the number of the chosen button as the answer. With alerts off
// the text goes to the alert log instead and the answer is 1.
#pragma once

#include "platform/core/registered.h"
#include "platform/strings/kvo_string.h"

#include <string>

namespace Zantiq::Orvella::Resources {

// The message box that shows alerts, registered by the user-interface layer
// (tests register their own). Answers are 1-based button numbers. The default
// writes each alert to the alert log and answers 1, as when alerts are off.
class IAlertPresenter {
public:
    virtual ~IAlertPresenter() = default;
    // Shows a finished text in a box of the given style (1: one
    // acknowledgement; 2 and 5: a choice, 1 being the affirmative button; 9:
    // three buttons).
    virtual signed char showMessage(const std::wstring& text, int style);
    // Shows the text of a "Str#" key ("222_3") with three button keys (an
    // empty key for no button); the box fetches the texts itself.
    virtual signed char showKeyedMessage(const std::string& key, int style,
                                         const std::string& button1, const std::string& button2,
                                         const std::string& button3);
};
using AlertPresenterSlot = Registered<IAlertPresenter>;
// The registered presenter, or null while the default logs the alerts.
inline IAlertPresenter* AlertPresenter() {
    return AlertPresenterSlot::isRegistered() ? &AlertPresenterSlot::get() : nullptr;
}

} // namespace Zantiq::Orvella::Resources

// The four alert parameters, for "^0" to "^3".
class CParamText {
public:
    // A parameter equal to this text is skipped, so its marker stays.
    static const char* const kPlaceholder;

    // Replaces every "^n" in text by parameter n, for n = 0 to 3 in turn;
    // the search resumes after each inserted text.
    void Parse(TKvoStringUTF8& text) const;

    TKvoStringUTF8 mParams[4];
};

// The process-wide parameters; they stay in force until the next _ParamText.
extern CParamText g_Params;
// The full path of the alert log, empty until first needed.
extern TKvoStringUTF8 gAlertLogPathName;

void _ParamText(const TKvoStringUTF8& p0, const TKvoStringUTF8& p1, const TKvoStringUTF8& p2,
                const TKvoStringUTF8& p3);

// Alert 11 of list 1 says there was not enough memory for what was asked.
constexpr short kOutOfMemoryAlert = 11;
// Alert 590 says a new layer could not be made.
constexpr short kNewLayerFailedAlert = 590;

// Stop alert `index` of list 1.
short stop_alert(short index);
// An empty text takes entry index of the list; an entry missing from the
// string table shows the "alertTextMissing" message instead (never the key)
// and the alert log names the missing key. Kinds: 0 one button, 1 and 2 a
// choice, 3 "DontSave", "Save", "Cancel".
short stop_alert(short list, short index, const TKvoStringUTF8& text, short kind);
// Kinds 0 to 2 as stop_alert; 4 "Build"/"Cancel"; 5 "LoadNozzle"/"Cancel".
short caution_alert(short list, short index, const TKvoStringUTF8& text, short kind);
// Flag 0 shows a one-button note; any other flag shows nothing (answer 0).
short note_alert(short list, short index, const TKvoStringUTF8& text, short flag);

// Shows a UTF-8 message as a stop alert, or logs it unchanged when alerts
// are off.
void error(const char* message);
// Shows entry index of list 32; neither logged nor parameterised (only a
// missing entry is logged, as for every alert).
void error_scripting(int index);

// The result of a plug-in callback the host does not provide: "!IMP".
constexpr int kUnimplementedCode = 0x21494D50;
// The plug-in alert template with the four characters of code, then the
// message (system encoding) when there is one.
short note_alert_plugin(short ignored, int code, char* message);
// Reports a missing plug-in callback: the template, then entry 3 of list 27
// with its "%s" replaced by the name (at most 255 bytes). Always "!IMP".
int unimplemented_msg(short ignored, int code, char* name);
int xqzUnimplemented();
int xqzUnimplementedSilent();

// The alert log "alert_log.txt" in the user's data folder
// ($XDG_DATA_HOME/Orvella, else ~/.local/share/Orvella), computed once.
TKvoStringUTF8& GetAlertLogPathName();
// Forgets the computed path, so that the next use reads the environment
// again (the data folder of a test, for instance).
void ResetAlertLogPathName();
// Appends "Alert: " + text + line feed to the log, opened and closed for this
// line. 0, or EOF when the log cannot be opened or closed (then the line is
// reported on standard error).
int log_alert_message(const char* text);
// The same for a wide text, written in the system encoding.
void LogAlertMessage(const std::wstring& text);
