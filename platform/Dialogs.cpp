/*
 * Shows the program's message boxes, yes/no questions and text input, with the standard buttons
 * captioned in Russian. A message sink and a question sink, kept in function-local statics, can
 * stand in for the boxes. While a message sink is set, showMessage, showMessageInFront, askInFront
 * and showMessageWithAction pass the text to it instead of opening a box. confirmInFront,
 * askQuestion, askOkCancel and inputText open a box in every case. The "in front" boxes stay on
 * top, are raised and activated once shown, and run under an InputGuard with the given delay.
 */
#include "platform/Dialogs.h"

#include "platform/InputGuard.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QInputDialog>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

namespace platform {
namespace {
// Each static is built on first use, so a setter may run before any box has been shown.
MessageSink& currentSink()
{
    static MessageSink sink;
    return sink;
}

QuestionSink& currentQuestionSink()
{
    static QuestionSink sink;
    return sink;
}

// Stays empty until setProgramTitle is called; programTitle then falls back to the application
// name.
QString& currentTitle()
{
    static QString title;
    return title;
}

// Information, and any value the switch does not list, maps to QMessageBox::Information.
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

// The captions a Russian desktop gives the standard buttons.
struct ButtonName {
    QMessageBox::StandardButton button;
    const char* text;
};
// A '&' marks the accelerator letter of Yes and No.
constexpr ButtonName ButtonNames[] = {
    {QMessageBox::Ok, "OK"},           {QMessageBox::Cancel, "Отмена"}, {QMessageBox::Yes, "&Да"},
    {QMessageBox::No, "&Нет"},         {QMessageBox::Close, "Закрыть"}, {QMessageBox::Save, "Сохранить"},
    {QMessageBox::Apply, "Применить"}, {QMessageBox::Help, "Справка"},
};

// Both boxes number their standard buttons alike.
template <typename Standard, typename Box>
void nameButtons(Box& box)
{
    // Standard(int(...)) recasts the QMessageBox value into the box's own enum, which needs both
    // enums to give each button the same number. Buttons the box lacks return null and are
    // skipped.
    for (const ButtonName& n : ButtonNames)
        if (QAbstractButton* b = box.button(Standard(int(n.button))))
            b->setText(QString::fromUtf8(n.text));
}

// With no owner, the active window becomes the parent. The result is true only when exec returns
// `yes`; Escape or closing the window gives a different value.
bool ask(const QString& title, const QString& text, QMessageBox::StandardButtons buttons,
         QMessageBox::StandardButton yes, QWidget* owner)
{
    QMessageBox box(QMessageBox::Question, title, text, buttons, owner ? owner : QApplication::activeWindow());
    box.setObjectName(QStringLiteral("QuestionBox"));
    nameButtonsInRussian(box);
    return box.exec() == yes;
}

// The flag is set before exec shows the box. The zero-delay timer fires from the event loop that
// exec starts, that is, after the box is shown. Because &box is the timer's context, the call is
// dropped if the box is gone. Returns exec's result.
int execInFront(QMessageBox& box, int inputDelayMs)
{
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    const InputGuard guard(box, inputDelayMs, true);
    // Once shown: raised over what was there, and given the keyboard.
    QTimer::singleShot(0, &box, [&box] {
        box.raise();
        box.activateWindow();
    });
    return box.exec();
}
} // namespace

void nameButtonsInRussian(QMessageBox& box)
{
    nameButtons<QMessageBox::StandardButton>(box);
}

void nameButtonsInRussian(QDialogButtonBox& box)
{
    nameButtons<QDialogButtonBox::StandardButton>(box);
}

void setProgramTitle(const QString& title)
{
    currentTitle() = title;
}

QString programTitle()
{
    return currentTitle().isEmpty() ? QCoreApplication::applicationName() : currentTitle();
}

// Without a sink, the box is shown modally with no owner.
void showMessage(const QString& text, MessageIcon icon)
{
    if (currentSink()) {
        currentSink()(text, icon);
        return;
    }
    QMessageBox box(boxIcon(icon), programTitle(), text, QMessageBox::Ok);
    nameButtonsInRussian(box);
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
    nameButtonsInRussian(box);
    execInFront(box, inputDelayMs);
}

bool confirmInFront(const QString& title, const QString& text, int inputDelayMs)
{
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Ok | QMessageBox::Cancel);
    box.setObjectName(QStringLiteral("FrontQuestionBox"));
    nameButtonsInRussian(box);
    return execInFront(box, inputDelayMs) == QMessageBox::Ok;
}

// With a sink, the text is first reported as a question, and the answer comes from the question
// sink; the answer is false if none is set.
bool askInFront(const QString& text, const QString& yes, const QString& no, int inputDelayMs)
{
    if (currentSink()) {
        currentSink()(text, MessageIcon::Question);
        return currentQuestionSink() ? currentQuestionSink()(text) : false;
    }
    QMessageBox box(QMessageBox::Question, programTitle(), text, QMessageBox::NoButton);
    box.setObjectName(QStringLiteral("FrontQuestionBox"));
    // These are custom buttons, so their captions are the caller's. The answer is read from
    // clickedButton: Enter picks accept and Escape picks refuse.
    QPushButton* accept = box.addButton(yes, QMessageBox::AcceptRole);
    QPushButton* refuse = box.addButton(no, QMessageBox::RejectRole);
    box.setDefaultButton(accept);
    box.setEscapeButton(refuse);
    execInFront(box, inputDelayMs);
    return box.clickedButton() == accept;
}

// Returns the old sink so the caller can restore it. An empty function turns the sink off.
QuestionSink setQuestionSink(QuestionSink sink)
{
    QuestionSink previous = std::move(currentQuestionSink());
    currentQuestionSink() = std::move(sink);
    return previous;
}

// With a sink, the action is never offered and the result is false.
bool showMessageWithAction(const QString& text, const QString& action, MessageIcon icon)
{
    if (currentSink()) {
        currentSink()(text, icon);
        return false;
    }
    QMessageBox box(boxIcon(icon), programTitle(), text, QMessageBox::Close, QApplication::activeWindow());
    box.setObjectName(QStringLiteral("ActionBox"));
    QPushButton* act = box.addButton(action, QMessageBox::AcceptRole);
    nameButtonsInRussian(box);
    box.setDefaultButton(act);
    box.exec();
    return box.clickedButton() == act;
}

MessageSink setMessageSink(MessageSink sink)
{
    MessageSink previous = std::move(currentSink());
    currentSink() = std::move(sink);
    return previous;
}

// overrideWindowFlags changes the flags without hiding the widget. If a native window already
// exists, setFlags passes the change on to it.
void setStaysOnTop(QWidget& window, bool on)
{
    Qt::WindowFlags flags = window.windowFlags();
    if (flags.testFlag(Qt::WindowStaysOnTopHint) == on)
        return;
    flags.setFlag(Qt::WindowStaysOnTopHint, on);
    window.overrideWindowFlags(flags);
    if (QWindow* handle = window.windowHandle())
        handle->setFlags(flags);
}

// Example: a title 280 px wide in bold gives 280 + 120 = 400.
int captionWidth(const QString& title)
{
    QFont bold = QApplication::font();
    bold.setBold(true);
    // The icon on the left, minimise, maximise and close on the right, and the frame.
    constexpr int decoration = 120;
    return QFontMetrics(bold).horizontalAdvance(title) + decoration;
}

std::optional<QString> inputText(const QString& title, const QString& prompt, const QString& text)
{
    QInputDialog box(QApplication::activeWindow());
    box.setObjectName(QStringLiteral("InputBox"));
    box.setWindowTitle(title);
    box.setLabelText(prompt);
    box.setTextValue(text);
    // The box takes its least size from its layout: its text line is what
    // makes it wide enough for the caption.
    if (auto* line = box.findChild<QLineEdit*>()) {
        // The layout margins are subtracted so that the whole box reaches the caption width; for
        // example, 400 with margins of 11 and 11 leaves a line of at least 378.
        const QMargins m = box.layout() ? box.layout()->contentsMargins() : QMargins();
        line->setMinimumWidth(captionWidth(title) - m.left() - m.right());
    }
    box.setOkButtonText(QStringLiteral("OK"));
    box.setCancelButtonText(QStringLiteral("Отмена"));
    // Cancel or closing the box gives nullopt, which stays distinct from an accepted empty text.
    if (box.exec() != QDialog::Accepted)
        return std::nullopt;
    return box.textValue();
}

bool askQuestion(const QString& title, const QString& text, QWidget* owner)
{
    return ask(title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes, owner);
}

bool askOkCancel(const QString& title, const QString& text, QWidget* owner)
{
    return ask(title, text, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok, owner);
}

} // namespace platform
