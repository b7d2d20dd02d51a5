#pragma once
// Plays the user of a modal dialog: once the dialog shows, `act` runs once, from
// inside the dialog's own event loop (the test's call that shows the dialog goes
// on only when it closes).
#include <QDialog>
#include <QTimer>

#include <functional>

class DialogUser {
public:
    DialogUser(QDialog& dialog, std::function<void()> act)
    {
        FTimer.setInterval(5);
        QObject::connect(&FTimer, &QTimer::timeout, [this, &dialog, act = std::move(act)] {
            if (!dialog.isVisible())
                return;
            FTimer.stop();
            act();
        });
        FTimer.start();
    }

private:
    QTimer FTimer;
};
