#include "platform/OffThread.h"

#include <QPointer>
#include <QScopeGuard>

#include <exception>
#include <memory>
#include <thread>
#include <utility>

#include <unistd.h>

namespace platform {

namespace {

bool isInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
        return true;
    default:
        return false;
    }
}

} // namespace

class HeldInput::Filter : public QObject {
public:
    ~Filter() override
    {
        for (auto& [receiver, event] : FHeld)
            if (receiver)
                QCoreApplication::postEvent(receiver, event.release());
    }

protected:
    bool eventFilter(QObject* receiver, QEvent* e) override
    {
        // The window system's input is spontaneous: what reaches the filter
        // of it belongs to a loop started since, which takes input.
        if (!isInput(e->type()) || e->spontaneous())
            return false;
        FHeld.emplace_back(receiver, std::unique_ptr<QEvent>(e->clone()));
        return true;
    }

private:
    std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> FHeld;
};

HeldInput::HeldInput() : FFilter(std::make_unique<Filter>())
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(FFilter.get());
}

HeldInput::~HeldInput()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(FFilter.get());
}

void answerWindowSystem()
{
    const QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return;
    const HeldInput held;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

namespace {

// The thread work runs on. One thread for all of it: what the work allocates
// (the rows of a list) comes from the same part of the allocator each time,
// which the rows freed before went back to, rather than from a new one for
// each thread, and no thread is started for each piece of work.
class Worker {
public:
    // Never destroyed: the thread waits for work until the process ends, and
    // a process forked from this one (which has no such thread) neither
    // joins it nor hands it work (take refuses it there).
    static Worker& instance()
    {
        static Worker* worker = new Worker;
        return *worker;
    }

    // False when the worker is busy: the job is not taken.
    bool take(std::function<void()> job)
    {
        const std::lock_guard lock(FMutex);
        if (FBusy || ::getpid() != FProcess)
            return false;
        FBusy = true;
        FJob = std::move(job);
        FWake.notify_one();
        return true;
    }

private:
    Worker() : FThread([this] { serve(); }) {}

    void serve()
    {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(FMutex);
                FWake.wait(lock, [this] { return bool(FJob); });
                job = std::move(FJob);
                FJob = nullptr;
            }
            job();
            job = nullptr;
            const std::lock_guard lock(FMutex);
            FBusy = false;
        }
    }

    std::mutex FMutex;
    std::condition_variable FWake;
    std::function<void()> FJob;
    bool FBusy = false;
    const pid_t FProcess = ::getpid();
    std::thread FThread; // last: started once the rest is there
};

} // namespace

bool runOffThread(const std::function<void()>& work, const std::function<void()>& stop)
{
    // Shared with the job, which may still be handing its result over when
    // this call has it.
    const auto done = std::make_shared<Handoff<std::exception_ptr>>();
    auto job = [&work, done] {
        try {
            work();
            done->set(nullptr);
        } catch (...) {
            done->set(std::current_exception());
        }
    };
    // Work started while other work runs (from a loop that waits for it)
    // gets a thread of its own rather than waiting behind it.
    std::thread own;
    if (!Worker::instance().take(job))
        own = std::thread(job);
    const auto joined = qScopeGuard([&own] {
        if (own.joinable())
            own.join();
    });
    std::optional<std::exception_ptr> failure = done->wait();
    if (!failure) {
        if (stop)
            stop();
        // The work refers to what its caller owns: it never outlives the call.
        done->block();
        return false;
    }
    if (*failure)
        std::rethrow_exception(*failure);
    return true;
}

} // namespace platform
