#include "platform/OffThread.h"

#include <QPointer>

#include <exception>
#include <memory>
#include <utility>
#include <thread>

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

HeldInput::HeldInput() : FFilter(new Filter)
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(FFilter);
}

HeldInput::~HeldInput()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(FFilter);
    delete FFilter;
}

void answerWindowSystem()
{
    const QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return;
    const HeldInput held;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

bool runOffThread(const std::function<void()>& work, const std::function<void()>& stop)
{
    Handoff<std::exception_ptr> done;
    std::thread worker([&] {
        try {
            work();
            done.set(nullptr);
        } catch (...) {
            done.set(std::current_exception());
        }
    });
    const std::optional<std::exception_ptr> failure = done.wait();
    if (!failure && stop)
        stop();
    // The work refers to what its caller owns: it never outlives the call.
    worker.join();
    if (!failure)
        return false;
    if (*failure)
        std::rethrow_exception(*failure);
    return true;
}

} // namespace platform
