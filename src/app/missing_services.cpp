/*
 * Gives the shell's interfaces their behaviour for a program without windows or anybody to ask.
 * The closer, the open-documents answer and the free tracking functions share one list of document
 * pointers, so a document takes part in closing and in the unsaved-changes check only between
 * TrackDocument and UntrackDocument. When asking would be needed, the closer refuses and tells the
 * registered reporter why.
 */
#include "app/missing_services.h"
#include "app/shell_parts.h"

#include "brush/engine/chosen_brush.h"
#include "canvasedit/clipboard_holder.h"
#include "app/headless_documents.h"
#include "app/shell_folders.h"
#include "picture/canvas.h"
#include "picture/document_parts_neighbour.h"
#include "platform/services/app_services.h"
#include "platform/strings/string_conversions.h"
#include "resources/string_lists.h"
#include "wet/wet_services.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace Wet = Zantiq::Orvella::Wet;

namespace Zantiq::Orvella::App {
namespace {

struct TrackedHeadlessDocuments {
    std::vector<Picture::canvas*> documents;
};
// Returns the shared list itself, so changes through the reference last; TrackedDocuments, spelled
// with a capital, hands out a copy.
std::vector<Picture::canvas*>& trackedDocuments() {
    return TheShellParts().held<TrackedHeadlessDocuments>().documents;
}

} // namespace

void IShellReporter::report(const std::string& message) {
    std::fprintf(stderr, "orvella: %s\n", message.c_str());
}

bool IDocumentCloser::close_all_documents(bool ask) {
    const std::vector<std::string> changed = changed_documents();
    // The check covers all documents before the first is closed, so a refusal leaves every one
    // open. With ask false, changed documents are closed too.
    if (ask && !changed.empty()) {
        Registered<IShellReporter>::get().report("unsaved changes in " + ListOfNames(changed) +
                                                 " and nobody to ask: nothing is closed");
        return false;
    }
    // Walks a copy, so the shared list may change while documents close without upsetting the
    // loop.
    for (Picture::canvas* document : TrackedDocuments()) CloseHeadlessDocument(document);
    return true;
}

bool IDocumentCloser::close_file(bool ask) {
    Picture::canvas* current = Picture::canvas::GetCanvasMainBuffer();
    const auto& documents = trackedDocuments();
    // A current document that was never tracked counts as none and is left alone.
    if (current == nullptr || std::find(documents.begin(), documents.end(), current) == documents.end()) return false;
    if (ask && current->changes) {
        Registered<IShellReporter>::get().report("unsaved changes in " +
                                                 ListOfNames({DocumentName(current)}) +
                                                 " and nobody to ask: it stays open");
        return false;
    }
    CloseHeadlessDocument(current);
    return true;
}

std::vector<std::string> IDocumentCloser::changed_documents() {
    std::vector<std::string> names;
    for (Picture::canvas* document : trackedDocuments())
        if (document->changes) names.push_back(DocumentName(document));
    return names;
}

std::string IDocumentWindowOpener::newDocumentName() {
    // Counts up before use, so the first name ends in 1. Closing a document does not give its
    // number back.
    return "Untitled-" + std::to_string(++mUntitled);
}

TKvoStringUTF8 IContentDefaults::GetDefaultFileName(int kind) {
    if (kind == 14) return TKvoStringUTF8("Orvella Colors");
    if (kind == kPresetsContentKind) return TKvoStringUTF8("Presets");
    if (kind == kTemplatesContentKind) {
        // The localised name, entry 5 of string list 9880.
        TKvoStringUTF8 name;
        if (GetIndexString(name, 9880, 5) && !name.IsEmpty()) return name;
        return TKvoStringUTF8("Templates");
    }
    return {};
}

std::vector<Picture::canvas*> IOpenDocuments::documents() {
    return TrackedDocuments();
}

void IOpenDocuments::makeCurrent(Picture::canvas* document) {
    // The main buffer is switched first, so a part that reads it while being notified finds the
    // new document.
    Picture::canvas::SetCanvasMainBuffer(document);
    // The document-wide parts follow, as they do when a window comes to the front.
    Registered<Picture::IDocumentParts>::get().current_document_changed(document);
}

void TrackDocument(Picture::canvas* document) {
    auto& documents = trackedDocuments();
    // Null and repeated pointers are ignored, which keeps each document in the list once.
    if (document && std::find(documents.begin(), documents.end(), document) == documents.end())
        documents.push_back(document);
}

std::vector<Picture::canvas*> TrackedDocuments() {
    return trackedDocuments();
}

// Removes only the pointer and does not delete the document; an unknown pointer changes nothing.
// Call it before the document is freed, since changed_documents dereferences every entry.
void UntrackDocument(Picture::canvas* document) {
    auto& documents = trackedDocuments();
    documents.erase(std::remove(documents.begin(), documents.end(), document), documents.end());
}

std::string DocumentName(const Picture::canvas* document) {
    const char* name = document ? document->name.GetUTF8() : nullptr;
    return name && *name ? std::string(name) : std::string("an untitled document");
}

std::string ListOfNames(const std::vector<std::string>& names) {
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // With three names, i = 1 adds a comma and i = 2, the last, adds " and ". A single name
        // gets no separator, and an empty list gives an empty text.
        if (i > 0) text += i + 1 == names.size() ? " and " : ", ";
        text += "\u201C" + names[i] + "\u201D";
    }
    return text;
}

} // namespace Zantiq::Orvella::App

void Zantiq::Orvella::App::IEventTargets::watercolourStep() {
    Wet::watercolour_idle_step(Brush::ChosenBrush::get().definition());
}
void Zantiq::Orvella::App::IEventTargets::updatePrivateScrap() { Zantiq::Orvella::CanvasEdit::update_private_scrap(); }
