// The program as its main starts it, for the window benchmarks: on Qt's
// offscreen platform, with the user's folders of its own, the on-screen
// parts, the shell and its bridge to Qt's event loop, launched with the new
// document of a start. Made once per process (Qt allows one application).
// Qt's offscreen screen is 800 x 800 unless a benchmark asks for another size.
#pragma once

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "app/app_services_impl.h"
#include "app/platform_environment.h"
#include "app/shell.h"
#include "app_qt/event_loop_bridge.h"
#include "app_qt/on_screen_parts.h"
#include "app_qt/web_window.h"
#include "bench_paths.h"
#include "child_measure.h"

namespace bench_window {

class OnScreenProgram {
public:
    // The user's folders are made under a name starting with folderPrefix;
    // launched() is false when they or the start failed. With a screen size
    // the offscreen screen has that size (room for a big window beside the
    // palettes); without, Qt's own.
    explicit OnScreenProgram(const char* folderPrefix, int screenWidth = 0, int screenHeight = 0) {
        const std::string folder = bench_user_folders(folderPrefix);
        if (folder.empty()) return;
        std::string platform = "offscreen";
        if (screenWidth > 0 && screenHeight > 0) {
            const std::string config = folder + "/offscreen-screen.json";
            std::ofstream out(config);
            out << "{\"screens\": [{\"name\": \"bench\", \"x\": 0, \"y\": 0, \"width\": " << screenWidth
                << ", \"height\": " << screenHeight
                << ", \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}\n";
            out.close();
            if (!out) return;
            platform += ":configfile=" + config;
        }
        ::setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
        static int argc = 1;
        static char name[] = "orvella_bench";
        static char* argv[] = {name, nullptr};
        // As the program's main does: run as root, the web engine of the
        // welcome screen would refuse to start without this and end the
        // process from inside the start.
        Zantiq::Orvella::App::PrepareWebEngineSandbox();
        Zantiq::Orvella::App::RegisterOwnWebScheme();
        mApplication = std::make_unique<QApplication>(argc, argv);
        Zantiq::Orvella::App::PrepareProcess();
        Zantiq::Orvella::App::InstallAppServices();
        Zantiq::Orvella::App::RegisterOnScreenParts();
        mShell = std::make_unique<Zantiq::Orvella::App::Shell>([] {});
        mBridge = std::make_unique<Zantiq::Orvella::App::EventLoopBridge>(*mShell);
        mLaunched = mShell->launch({});
        bench_child::ChildEnd() = [this] { end(); };
    }
    // The program ends as its main ends it, with Qt and every part still
    // there: a measuring child ends it before the process's own end, where
    // objects the shut-down needs are already gone.
    ~OnScreenProgram() { end(); }
    void end() {
        if (!mApplication) return;
        bench_child::ChildEnd() = nullptr;
        mBridge.reset();
        mShell.reset();
        mApplication.reset();
    }
    bool launched() const { return mLaunched; }
    Zantiq::Orvella::App::Shell& shell() { return *mShell; }
    // Runs the event loop for so long.
    static void settle(int milliseconds) {
        QEventLoop loop;
        QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
        loop.exec();
    }

private:
    std::unique_ptr<QApplication> mApplication;
    std::unique_ptr<Zantiq::Orvella::App::Shell> mShell;
    std::unique_ptr<Zantiq::Orvella::App::EventLoopBridge> mBridge;
    bool mLaunched = false;
};

} // namespace bench_window
