// The started program (headless, as HeadlessLayerProgram starts it) with a
// number of 64 x 64 documents open, the first the program's own.
#pragma once

#include "headless_layer_program.h"

#include <vector>

#include "app/headless_documents.h"
#include "picture/canvas.h"

struct DocumentsProgram {
    explicit DocumentsProgram(int count) : program(64, 64, 1, noise_pixel, false), wanted(count) {
        if (program.document() == nullptr) return;
        documents.push_back(program.document());
        while (int(documents.size()) < wanted) {
            Zantiq::Orvella::Picture::canvas* c = Zantiq::Orvella::App::NewHeadlessDocument(64, 64);
            if (c == nullptr) return;
            documents.push_back(c);
        }
    }
    bool ready() const { return int(documents.size()) == wanted; }
    HeadlessLayerProgram program;
    int wanted;
    std::vector<Zantiq::Orvella::Picture::canvas*> documents;
};
