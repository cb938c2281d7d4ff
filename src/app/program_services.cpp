#include "app/program_services.h"

#include "app/missing_services.h"
#include "app/platform_services.h"
#include "app/send_email.h"
#include "brush/engine/clone_mapping.h"
#include "brush/engine/dadu.h"
#include "brush/engine/drop_stores.h"
#include "databinding/data_formatter_locale.h"
#include "databinding/text_formatters.h"
#include "document/neutral/neutral_pens.h"
#include "document/screen_modes.h"
#include "document/zoom.h"
#include "masks/marquee_display.h"
#include "picture/paint_surface.h"
#include "platform/timer/run_loop.h"
#include "script/meta_tokens.h"
#include "script/vocabulary.h"

namespace Zantiq::Orvella::App {

namespace {

// The optimised display's one-shot timer, on the run loop the shell drives.
class RunLoopDisplayTimer : public Document::IDisplayTimer {
public:
    void start(double seconds, std::function<void()> fire) override {
        cancel();
        mTimer = Platform::RunLoop::current().scheduleTimer(seconds, false, std::move(fire));
    }
    void cancel() override {
        if (mTimer) mTimer->invalidate();
        mTimer.reset();
    }
    ~RunLoopDisplayTimer() override { cancel(); }

private:
    std::shared_ptr<Platform::RunLoopTimer> mTimer;
};

} // namespace

struct ProgramServices::Held {
    HeldRegistration<Document::IDisplayTimer, RunLoopDisplayTimer> displayTimer;
    // The shell's start-up steps and file opening (app/startup.cpp,
    // app/headless_documents.cpp), the content kinds' default names and
    // the jitter switch.
    HeldRegistration<IStartupSubsystems> startup;
    HeldRegistration<IFileOpener> fileOpener;
    HeldRegistration<IContentDefaults> contentDefaults;
    HeldRegistration<IBrushUIState> brushUI;
    // The desktop: programs started without a shell in between, and no
    // updater of its own (the package manager updates the program).
    HeldRegistration<IDesktopLauncher> launcher;
    HeldRegistration<IUpdater> updater;
    // E-mailed attachments wait in a private folder until the program quits.
    HeldRegistration<IMailOutbox, PrivateMailOutbox> mailOutbox;
    // The system's tick count and number format, and paths shown as they are.
    HeldRegistration<Masks::IMarqueeClock> marqueeClock;
    HeldRegistration<DataBinding::IUserNumberFormat> numberFormat;
    HeldRegistration<DataBinding::IPathDisplayServices> pathDisplay;
    // The stock drawing objects' marquee phase and shape colours.
    HeldRegistration<Neutral::INeutralDrawHost> neutralDrawing;
    // The engine: clone sampling, the hose's samples and spans, the moving
    // stores' rows and undo, the paint surface of the strokes, the seed of
    // new brushes and the simple script parameters.
    HeldRegistration<Brush::ICloneSampler> cloneSampler;
    HeldRegistration<Brush::IHoseClipHost> hoseClip;
    HeldRegistration<Brush::IStrokeMotionHost> strokeMotion;
    HeldRegistration<Picture::IPaintSurface> paintSurface;
    HeldRegistration<Script::IBrushSeed> brushSeed;
    HeldRegistration<ISimpleParamSet> simpleParams;
    // The toolbox's screen-mode choice and its click.
    Document::ScreenModeSwitching::FlyoutHandler screenModeFlyout;
};

ProgramServices::ProgramServices() : mHeld(std::make_unique<Held>()) {}
ProgramServices::~ProgramServices() = default;

} // namespace Zantiq::Orvella::App
