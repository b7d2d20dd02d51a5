#pragma once
// Work the GUI thread waits for without freezing: it runs on a thread of its
// own while the GUI thread turns a local event loop that paints, runs timers,
// closes and ends on SIGTERM, but leaves the user's input for later, so that
// nothing the user does starts while the step waits.
#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QThread>

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace platform {

// While it lives, the input events the program sends or posts to itself (a
// test's, an input method's) wait, to be posted again when it goes, as the
// window system's own input waits for a loop that excludes user input. Input
// a window system hands out in a loop started meanwhile (a message box's)
// goes through.
class HeldInput {
public:
    HeldInput();
    ~HeldInput();
    HeldInput(const HeldInput&) = delete;
    HeldInput& operator=(const HeldInput&) = delete;

private:
    class Filter;
    std::unique_ptr<Filter> FFilter;
};

// Lets what waits for the window's thread through: paints, the window
// manager's pings and moves, timers and posted events, the user's input left
// for later (HeldInput). A long build on that thread calls it between its
// parts, so that the window answers in between.
void answerWindowSystem();

// A value handed from one thread to the threads that wait for it.
template <class T>
class Handoff {
public:
    // From any thread, once.
    void set(T value)
    {
        const std::lock_guard lock(FMutex);
        FValue = std::move(value);
        for (QEventLoop* loop : FWaiting)
            QMetaObject::invokeMethod(loop, &QEventLoop::quit, Qt::QueuedConnection);
        FSet.notify_all();
    }

    // The value, once set, waited for without an event loop on any thread.
    T block()
    {
        std::unique_lock lock(FMutex);
        FSet.wait(lock, [this] { return FValue.has_value(); });
        return *FValue;
    }

    // The value, once set. On the application's thread it is waited for in a
    // local event loop as said above; nullopt when the program's loops were
    // ended first (platform::endEventLoops, SIGTERM). Elsewhere, or with no
    // application, the thread simply blocks until the value is set.
    std::optional<T> wait()
    {
        const QCoreApplication* app = QCoreApplication::instance();
        if (!app || QThread::currentThread() != app->thread())
            return block();
        QEventLoop loop;
        {
            const std::lock_guard lock(FMutex);
            if (FValue)
                return FValue;
            FWaiting.push_back(&loop);
        }
        // Every loop of the thread ends on SIGTERM or when the main window
        // closes; this one then returns at once.
        {
            const HeldInput held;
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        }
        const std::lock_guard lock(FMutex);
        FWaiting.erase(std::find(FWaiting.begin(), FWaiting.end(), &loop));
        return FValue;
    }

private:
    std::mutex FMutex;
    std::condition_variable FSet;
    std::optional<T> FValue;
    std::vector<QEventLoop*> FWaiting;
};

// Runs `work` on the program's worker thread (on a thread of its own when that
// one is busy with other work) and waits for it (Handoff::wait). What `work`
// throws is thrown here. When the program's loops end before it is done,
// `stop` is called from this thread to cut the work short, the work is waited
// for all the same, and the answer is false.
bool runOffThread(const std::function<void()>& work, const std::function<void()>& stop);

} // namespace platform
