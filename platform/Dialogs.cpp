#include "platform/Dialogs.h"

#include "platform/InputGuard.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QTimer>

namespace platform {
namespace {
MessageSink& currentSink()
{
    static MessageSink sink;
    return sink;
}

QString& currentTitle()
{
    static QString title;
    return title;
}

QMessageBox::Icon boxIcon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Warning: return QMessageBox::Warning;
    case MessageIcon::Error: return QMessageBox::Critical;
    case MessageIcon::Question: return QMessageBox::Question;
    case MessageIcon::Information: break;
    }
    return QMessageBox::Information;
}

int execInFront(QMessageBox& box, int inputDelayMs)
{
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    const InputGuard guard(box, inputDelayMs);
    // Once shown: raised over what was there, and given the keyboard.
    QTimer::singleShot(0, &box, [&box] {
        box.raise();
        box.activateWindow();
    });
    return box.exec();
}
} // namespace

void setProgramTitle(const QString& title)
{
    currentTitle() = title;
}

QString programTitle()
{
    return currentTitle().isEmpty() ? QCoreApplication::applicationName() : currentTitle();
}

void showMessage(const QString& text, MessageIcon icon)
{
    if (currentSink()) {
        currentSink()(text, icon);
        return;
    }
    QMessageBox box(boxIcon(icon), programTitle(), text, QMessageBox::Ok);
    box.exec();
}

void showMessageInFront(const QString& text, MessageIcon icon, int inputDelayMs)
{
    if (currentSink()) {
        currentSink()(text, icon);
        return;
    }
    QMessageBox box(boxIcon(icon), programTitle(), text, QMessageBox::Ok);
    box.setObjectName(QStringLiteral("FrontMessageBox"));
    execInFront(box, inputDelayMs);
}

bool confirmInFront(const QString& title, const QString& text, int inputDelayMs)
{
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Ok | QMessageBox::Cancel);
    box.setObjectName(QStringLiteral("FrontQuestionBox"));
    return execInFront(box, inputDelayMs) == QMessageBox::Ok;
}

MessageSink setMessageSink(MessageSink sink)
{
    MessageSink previous = std::move(currentSink());
    currentSink() = std::move(sink);
    return previous;
}

std::optional<QString> inputText(const QString& title, const QString& prompt, const QString& text)
{
    QInputDialog box(QApplication::activeWindow());
    box.setObjectName(QStringLiteral("InputBox"));
    box.setWindowTitle(title);
    box.setLabelText(prompt);
    box.setTextValue(text);
    if (box.exec() != QDialog::Accepted)
        return std::nullopt;
    return box.textValue();
}

bool askQuestion(const QString& title, const QString& text)
{
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No,
                    QApplication::activeWindow());
    box.setObjectName(QStringLiteral("QuestionBox"));
    return box.exec() == QMessageBox::Yes;
}

} // namespace platform
