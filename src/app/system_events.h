// The system's inter-application events and notifications: the handlers of
// the required events (open application, open documents, print documents),
// the do-script event and the program's own class ("ZOVA": show and hide the
// welcome screen, close all documents, run the welcome screen's queued
// action), events sent to ourselves, the power and display notifications.
// Events come from the command line and the request socket
// (app/request_server.h) and reach the handlers through the main dispatcher's
// high-level event case.
#pragma once

#include "platform/classic/mac_types.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Zantiq::Orvella::App {

constexpr UInt32 kAECoreSuite = FourCC("aevt");
constexpr UInt32 kAEOpenApplication = FourCC("oapp");
constexpr UInt32 kAEOpenDocuments = FourCC("odoc");
constexpr UInt32 kAEPrintDocuments = FourCC("pdoc");
constexpr UInt32 kAEMiscStandards = FourCC("misc");
constexpr UInt32 kAEDoScript = FourCC("dosc");
constexpr UInt32 kOrvellaEventClass = FourCC("ZOVA");
constexpr UInt32 kAEShowWelcome = FourCC("welc");
constexpr UInt32 kAEHideWelcome = FourCC("hwel");
constexpr UInt32 kAECloseAllDocuments = FourCC("cdoc");
constexpr UInt32 kAEQueuedAction = FourCC("qact");

constexpr UInt32 typeAEList = FourCC("list");
constexpr UInt32 typeFileURL = FourCC("furl"); // a file's path, UTF-8
constexpr UInt32 typeText = FourCC("TEXT");
constexpr UInt32 typeBoolean = FourCC("bool");
constexpr UInt32 typeNull = FourCC("null");

constexpr int16_t errAECoercionFail = -1700;
constexpr int16_t errAEDescNotFound = -1701;
constexpr int16_t errAEEventNotHandled = -1708;
constexpr int16_t errAEParamMissed = -1715;

// A descriptor: typed bytes, or (type "list") a list of descriptors.
struct AEDescriptor {
    UInt32 type = typeNull;
    std::vector<uint8_t> data;
    std::vector<AEDescriptor> items;

    static AEDescriptor text(const std::string& value, UInt32 type = typeText);
    static AEDescriptor list(std::vector<AEDescriptor> items);
};

struct AppleEvent {
    UInt32 eventClass = 0;
    UInt32 eventID = 0;
    std::optional<AEDescriptor> direct;
    // Set when the sender gave a parameter the handler was expected to have
    // read but did not (the missed-keyword attribute).
    bool missedParameter = false;
};

// An open-documents event for these paths.
AppleEvent OpenDocumentsEvent(const std::vector<std::string>& paths, bool print = false);

// Installs the handlers (once, during start-up) and removes them again (the
// last step of an accepted quit).
void InstallAppleEventHandlers();
void UninstallAppleEventHandlers();
bool AppleEventHandlersInstalled();

// Runs the handler of the event; errAEEventNotHandled when none is installed.
int16_t AEProcessAppleEvent(const AppleEvent& event);

// Queues an event as the next high-level event (what 23) of the main
// dispatcher, which hands it to AEProcessAppleEvent.
void PostHighLevelEvent(AppleEvent event);
// The oldest queued event, removed; false when none waits.
bool TakeHighLevelEvent(AppleEvent& event);
// Events still queued.
std::size_t PendingHighLevelEvents();

// Sends an event of the program's own class to ourselves: queued and
// dispatched by the run loop after the current event.
void SendAppleEvent(UInt32 eventClass, UInt32 eventID, UInt32 descType, const void* data, long size);

// The power notification: true when the change is allowed (a sleep request
// at once; a will-sleep notice after the sketchbook, when there is one, is
// saved); other messages are not answered (false).
constexpr uint32_t kIOMessageCanSystemSleep = 0xE0000270u;
constexpr uint32_t kIOMessageSystemWillSleep = 0xE0000280u;
bool sleep_callback(uint32_t messageType);
// A display was reconfigured; flag 8 (its mode set) rebuilds the display list.
void DisplayReconfigurationCallBack(uint32_t flags);

// Module state, for the shell and its tests.
bool FirstAppleEventHandled();
bool CanShowWelcomeScreen();
void ResetAppleEventState();

} // namespace Zantiq::Orvella::App
