// Long work on screen: the busy cursor from the start of a progress report,
// a small window with the report's title and bar once it runs a while, and
// the windows kept painting meanwhile (without the user's input, timers or
// requests, so that nothing else runs in the middle of the work).
#pragma once

#include "resources/progress.h"

#include <memory>

class QWidget;
class QLabel;
class QProgressBar;

namespace Zantiq::Orvella::App {

class ProgressWindow : public Resources::IProgressPanel, public Resources::IProgressHost {
public:
    ProgressWindow();
    ~ProgressWindow() override;

    void show(const std::wstring& title) override;
    void setFraction(float fraction) override;
    void setTitle(const std::wstring& title) override;
    void hide() override;

    void setCursor(int number) override;
    bool inModalMenuState() const override;
    void setModalMenuState(bool on) override;
    void finished() override;

    bool busy() const { return mBusy; }
    QWidget* window() const { return mWindow.get(); }
    // How often the windows were let paint during the work.
    int paintsLet() const { return mPaintsLet; }

private:
    // Lets the windows paint what is due (expose events and pending
    // repaints), and nothing else.
    void letPaint();

    std::unique_ptr<QWidget> mWindow;
    QLabel* mTitle = nullptr;
    QProgressBar* mBar = nullptr;
    bool mBusy = false;
    bool mPainting = false;
    int mPaintsLet = 0;
};

// Installs the one progress window as the reports' panel and host.
void RegisterProgressWindow();

} // namespace Zantiq::Orvella::App
