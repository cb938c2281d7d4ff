// A transform the tests hold open for the played "transform" lines and the
// selection dialogs: opened on the current document with a chosen number of
// threads, reachable while it is open, and the frame it ended with kept.
#pragma once

#include "document/edit_area.h"
#include "picture/canvas.h"
#include "transform/transform_script.h"
#include "transform/transform_session.h"

#include <memory>

namespace app_test {

class HeldTransform : public Zantiq::Orvella::Transform::ITransformPlayback {
public:
    using Session = Zantiq::Orvella::Transform::TransformSession;
    explicit HeldTransform(unsigned threads = 1) { mOptions.threads = threads; }
    Session* OpenTransform() override {
        mSession = std::make_unique<Session>();
        if (!mSession->Open(Zantiq::Orvella::Picture::canvas::GetCanvasMainBuffer(), Zantiq::Orvella::Document::EditArea::GetCurrent(),
                            mOptions))
            mSession.reset();
        return mSession.get();
    }
    void Applied(Session& session) override {
        frame = session.Handles();
        applied = !session.IsOpen();
        mSession.reset();
    }
    // The transform while it is open, else null.
    Session* open() const { return mSession.get(); }

    Zantiq::Orvella::Transform::CHandles frame; // as it ended
    bool applied = false;

private:
    Session::Options mOptions;
    std::unique_ptr<Session> mSession;
};

} // namespace app_test
