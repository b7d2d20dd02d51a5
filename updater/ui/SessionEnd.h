#pragma once
// The end of the user's session, as the updater hears of it: the session manager
// asking the application to save (logging off, shutting down), and SIGTERM, SIGHUP
// or SIGINT sent to the process. Either runs `OnEnd` on the GUI thread.
#include <QObject>

#include <functional>

class QSocketNotifier;

class TSessionEnd : public QObject {
    Q_OBJECT
public:
    // One per process: it owns the signal handlers.
    explicit TSessionEnd(std::function<void()> OnEnd, QObject* parent = nullptr);
    ~TSessionEnd() override;

private:
    std::function<void()> FOnEnd;
    QSocketNotifier* FNotifier = nullptr;
};
