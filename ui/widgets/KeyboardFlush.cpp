#include "ui/widgets/KeyboardFlush.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>

namespace {

bool isKeyEvent(QEvent::Type type)
{
    return type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride;
}

// Eats the user's key events while it is installed; it goes once the event
// loop is about to wait, since by then every pending event has been handed out.
class TKeySwallower : public QObject {
public:
    explicit TKeySwallower(QCoreApplication& app) : QObject(&app)
    {
        app.installEventFilter(this);
        if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
            connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &TKeySwallower::finish);
        else
            finish();
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        return isKeyEvent(e->type()) && static_cast<QKeyEvent*>(e)->timestamp() != 0;
    }

private:
    void finish();
};

QPointer<TKeySwallower> swallower;

void TKeySwallower::finish()
{
    if (swallower == this)
        swallower.clear();
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
    disconnect();
    deleteLater();
}

} // namespace

void FlushKeyboard()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    for (const QEvent::Type type : {QEvent::ShortcutOverride, QEvent::KeyPress, QEvent::KeyRelease})
        QCoreApplication::removePostedEvents(nullptr, type);
    if (!swallower)
        swallower = new TKeySwallower(*app);
}
