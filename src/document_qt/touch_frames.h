// Qt's touch events as the touch framework of two-finger navigation: touch
// screens and touch pads are the devices, each touch event a frame of finger
// records, and the edit area that gets the touch receives the gestures.
#pragma once

#include "document/multi_touch.h"

#include <QRect>

#include <map>

class QTouchEvent;
class QPointingDevice;
class QWidget;

namespace Zantiq::Orvella::Document {
class EditArea;
}

namespace Zantiq::Orvella::Document::QtUi {

// The edit area and its widget as gestures drive them.
class EditAreaTouchTarget : public MultiTouch::IEditArea {
public:
    EditAreaTouchTarget(Document::EditArea& area, QWidget& view) : mArea(area), mView(view) {}
    ~EditAreaTouchTarget() override;
    void areaBounds(double& left, double& top, double& right, double& bottom) override;
    void areaGlobalToLocal(double& x, double& y) override;
    double areaGetViewRotAngle() override;
    double areaGetScaleFactor() override;
    bool DoPan() override;
    bool DoZoom() override;
    bool DoRotate() override;
    double GetPanThreshold() override;
    double GetPanSensitivity() override;
    double GetZoomThreshold() override;
    double GetRotateThreshold() override;
    bool IgnoreFingerData() override;
    void PanZoomRotate(double x, double y, double panX, double panY, double scale, double angle) override;
    void ResetCenterOffset() override;
    void OnDoubleFingerDoubleTap() override;
    // The widget's frame on the screen.
    QRect globalFrame() const;

private:
    Document::EditArea& mArea;
    QWidget& mView;
};

class QtTouchFramework : public MultiTouch::ITouchFramework {
public:
    bool present() override { return true; }
    int initialize(int apiVersion) override;
    int registerAttachCallback(MultiTouch::AttachCallbackProc callback, void* userData) override;
    int registerDetachCallback(MultiTouch::DetachCallbackProc callback, void* userData) override;
    int registerFingerReadCallback(int32_t device, const float* hitRect, int mode, MultiTouch::FingerCallbackProc callback,
                                   void* userData) override;
    void quit() override;

    // Hands the event to the framework's reader as frames for the target,
    // which becomes the area receiving gestures; false when touch is not
    // started or the event's device is not read.
    bool deliver(const QTouchEvent& event, EditAreaTouchTarget& target);
    bool started() const { return mStarted; }

private:
    int32_t deviceNumber(const QPointingDevice* device);
    MultiTouch::TouchCapability capabilityOf(const QPointingDevice* device, int32_t number) const;

    bool mStarted = false;
    MultiTouch::AttachCallbackProc mAttach = nullptr;
    MultiTouch::DetachCallbackProc mDetach = nullptr;
    std::map<const QPointingDevice*, int32_t> mNumbers;
    std::map<int32_t, MultiTouch::FingerCallbackProc> mReaders;
};

// The framework the program registers (document windows on screen).
QtTouchFramework& TouchFrameworkOnScreen();
void RegisterTouchFramework();

} // namespace Zantiq::Orvella::Document::QtUi
