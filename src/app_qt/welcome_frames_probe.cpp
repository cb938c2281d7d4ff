// The welcome frames' host probe on Qt's event loop: one connection at a
// time, answered once (connected: reachable; refused, not found or too
// slow: not), on the main thread.
#include "app_qt/welcome_frames_probe.h"

#include "app/welcome_frames.h"

#include <QObject>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

namespace Zantiq::Orvella::App {

namespace {

// A connection that has not answered by then counts as not reachable.
constexpr int kWelcomeProbeMostMs = 10000;

class QtWelcomeHostProbe final : public IWelcomeHostProbe {
public:
    bool start(const std::string& host, void (*answer)(bool, void*), void* context) override {
        std::string name;
        int port = 0;
        if (answer == nullptr || !SplitWelcomeProbeHost(host, name, port)) return false;
        stop();
        mSocket = std::make_unique<QTcpSocket>();
        mLimit = std::make_unique<QTimer>();
        mLimit->setSingleShot(true);
        mAnswer = answer;
        mContext = context;
        QObject::connect(mSocket.get(), &QTcpSocket::connected, [this] { finish(true); });
        QObject::connect(mSocket.get(), &QTcpSocket::errorOccurred, [this](QAbstractSocket::SocketError) {
            finish(false);
        });
        QObject::connect(mLimit.get(), &QTimer::timeout, [this] { finish(false); });
        mLimit->start(kWelcomeProbeMostMs);
        mSocket->connectToHost(QString::fromStdString(name), quint16(port));
        return true;
    }

private:
    // Hands the answer over once; the socket goes after the signal returns.
    void finish(bool reachable) {
        void (*answer)(bool, void*) = mAnswer;
        void* context = mContext;
        stop();
        if (answer != nullptr) answer(reachable, context);
    }
    void stop() {
        mAnswer = nullptr;
        mContext = nullptr;
        if (mLimit) mLimit.release()->deleteLater();
        if (mSocket) {
            mSocket->disconnect();
            mSocket->abort();
            mSocket.release()->deleteLater();
        }
    }

    std::unique_ptr<QTcpSocket> mSocket;
    std::unique_ptr<QTimer> mLimit;
    void (*mAnswer)(bool, void*) = nullptr;
    void* mContext = nullptr;
};

} // namespace

void RegisterWelcomeHostProbe() {
    static QtWelcomeHostProbe probe;
    WelcomeHostProbe::set(&probe);
}

} // namespace Zantiq::Orvella::App
