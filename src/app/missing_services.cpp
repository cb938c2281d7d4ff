#include "app/missing_services.h"

#include "picture/canvas.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace Zantiq::Orvella::App {
namespace {

std::vector<canvas*>& trackedDocuments() {
    static std::vector<canvas*> documents;
    return documents;
}

} // namespace

void IShellReporter::report(const std::string& message) {
    std::fprintf(stderr, "orvella: %s\n", message.c_str());
}

bool IDocumentCloser::close_all_documents(bool) {
    for (canvas* document : trackedDocuments()) {
        if (document->changes) {
            Missing<IShellReporter>().report("a document has unsaved changes and nobody can be asked: not quitting");
            return false;
        }
    }
    return true;
}

TKvoStringUTF8 IContentDefaults::GetDefaultFileName(int kind) {
    if (kind == 14) return TKvoStringUTF8("Orvella Colors");
    return {};
}

void TrackDocument(canvas* document) {
    auto& documents = trackedDocuments();
    if (document && std::find(documents.begin(), documents.end(), document) == documents.end())
        documents.push_back(document);
}

std::vector<canvas*> TrackedDocuments() {
    return trackedDocuments();
}

void UntrackDocument(canvas* document) {
    auto& documents = trackedDocuments();
    documents.erase(std::remove(documents.begin(), documents.end(), document), documents.end());
}

} // namespace Zantiq::Orvella::App
