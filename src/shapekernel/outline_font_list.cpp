// The outline font list: lookups by name and by platform font, and filling
// from the platform's font list.
#include "shapekernel/outline_font_list.h"

#include <memory>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#include "platform/font/kvo_font.h"
#include "platform/strings/kvo_string.h"
#include "shapekernel/font_cache.h"
#include "shapekernel/scan_converter.h"

namespace Zantiq::Orvella::ShapeKernel {

namespace {

bool IsOutlineType(const TKvoFont* f) { return f->GetFontType() == 0 || f->GetFontType() == 1; }

} // namespace

CFontList::~CFontList() {
    while (!fonts_.IsEmptyQueue()) {
        CQueue* q = fonts_.Next();
        q->Unlink();
        delete static_cast<CFont*>(q);
    }
}

CFont* CFontList::First() const { return fonts_.IsEmptyQueue() ? nullptr : static_cast<CFont*>(fonts_.Next()); }

CFont* CFontList::Next(const CFont* font) const {
    CQueue* n = font->Next();
    return n == &fonts_ ? nullptr : static_cast<CFont*>(n);
}

CFont* CFontList::Wrapping(const TKvoFont* platform_font) const {
    for (CFont* f = First(); f; f = Next(f))
        if (f->PlatformFont() == platform_font) return f;
    return nullptr;
}

CFont* CFontList::Make(TKvoFont* platform_font) { return new (std::nothrow) CFont(platform_font, sc_, this); }

CFont* CFontList::LoadFont(const TKvoStringUTF8& name) {
    for (CFont* f = First(); f; f = Next(f))
        if (f->PlatformFont() && f->PlatformFont()->Name().IsEqualNotCaseSensitive(name)) return f;
    if (platform_ == nullptr) return nullptr;
    TKvoFont* found = nullptr;
    platform_->FindFont(name, kKvoFontTypeAny, 0, 0, found, -1);
    if (found == nullptr) return nullptr;
    if (!found->Name().IsEqualNotCaseSensitive(name)) {
        // The platform answered with another face: use its font when there is one.
        if (CFont* existing = Wrapping(found)) return existing;
    }
    CFont* made = Make(found);
    if (made) fonts_.Append(made);
    return made;
}

CFont* CFontList::GetFont(TKvoFont* platform_font) {
    if (platform_font == nullptr) return nullptr;
    if (CFont* existing = Wrapping(platform_font)) return existing;
    CFont* made = Make(platform_font);
    if (made) fonts_.Append(made);
    return made;
}

void CFontList::AddAllOutlineFonts() {
    if (platform_ == nullptr) return;
    const bool was_empty = fonts_.IsEmptyQueue();
    const int count = int(platform_->CountFonts());
    for (int i = 0; i < count; ++i) {
        TKvoFont* face = platform_->At(i);
        if (face == nullptr || !IsOutlineType(face)) continue;
        if (!was_empty) {
            if (Wrapping(face)) continue;
            if (CFont* made = Make(face)) fonts_.Append(made);
            continue;
        }
        CFont* made = Make(face);
        if (made == nullptr) continue;
        CFont* after = nullptr;
        for (CFont* f = First(); f; f = Next(f))
            if (face->DisplayName() < f->PlatformFont()->DisplayName()) {
                after = f;
                break;
            }
        if (after)
            after->InsertBefore(made);
        else
            fonts_.Append(made);
    }
}

namespace {

// The process's outline font list and the platform list it was made over. A
// list whose platform list has been let go of is never handed out again; it
// is kept (not read) so that fonts texts still point at stay valid memory.
class ProcessFontList {
public:
    CFontList* Get() {
        std::lock_guard<std::mutex> lock(mutex_);
        if (current_ && generation_ == TFontList::Generation()) return current_.get();
        if (current_) retired_.push_back(std::move(current_));
        TFontList* platform = TFontList::GetFontList();
        if (platform == nullptr) return nullptr;
        current_ = std::make_unique<CFontList>(platform, the_scan_converter());
        current_->AddAllOutlineFonts();
        generation_ = TFontList::Generation();
        return current_.get();
    }

private:
    std::mutex mutex_;
    std::unique_ptr<CFontList> current_;
    std::vector<std::unique_ptr<CFontList>> retired_;
    unsigned generation_ = 0;
};

} // namespace

CFontList* the_font_list() {
    static ProcessFontList list;
    return list.Get();
}

} // namespace Zantiq::Orvella::ShapeKernel
