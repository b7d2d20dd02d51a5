/*
 * A modal dialog edits one comment in a plain-text memo, kept within MaxLength stored characters,
 * where each line break costs two. SetText turns CR LF and lone CR into the memo's LF, and Text
 * turns them back on OK. Every edit passes through sMemo1Change, which cuts the text to the limit
 * and refreshes the counter.
 */
#include "ui/comments/CommentDialog.h"

#include "ui/widgets/FormControls.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTextCursor>

#include <optional>

namespace {

// The length of the memo's text as stored, a line break as CR LF.
int storedLength(const QString& plain)
{
    // Two letters, a line break and two letters are 5 characters in the memo and 6 stored.
    return static_cast<int>(plain.size() + plain.count(QLatin1Char('\n')));
}

// The longest beginning of `plain` within `limit` stored characters.
QString cutToLimit(const QString& plain, int limit)
{
    int length = 0;
    qsizetype end = 0;
    for (; end < plain.size(); ++end) {
        const int step = plain.at(end) == QLatin1Char('\n') ? 2 : 1;
        // A line break that would cross the limit is dropped whole: with limit 3, "ab" followed by
        // a break keeps only "ab", at length 2.
        if (length + step > limit)
            break;
        length += step;
    }
    return plain.left(end);
}

} // namespace

TfComment::TfComment(QWidget* mainWindow) : QDialog(mainWindow)
{
    setObjectName(QStringLiteral("fComment"));
    setWindowTitle(QStringLiteral("Комментарий"));
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    setFixedSize(254, 226);
    setModal(true);
    sLabel1 = formcontrols::label(this, QStringLiteral("Осталось символов:"), "sLabel1");
    sLabel1->setGeometry(8, 6, 120, 16);
    MemoCount = formcontrols::label(this, QStringLiteral("600"), "MemoCount");
    MemoCount->setGeometry(130, 6, 60, 16);
    sMemo1 = new QPlainTextEdit(this);
    sMemo1->setObjectName(QStringLiteral("sMemo1"));
    sMemo1->setGeometry(8, 26, 238, 156);
    sMemo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    {
        QPalette p = sMemo1->palette();
        p.setColor(QPalette::Base, Qt::white);
        sMemo1->setPalette(p);
    }
    sBitBtn1 = formcontrols::pushButton(this, "sBitBtn1", QStringLiteral("OK"));
    sBitBtn1->setGeometry(40, 190, 80, 26);
    sBitBtn1->setDefault(false);
    sBitBtn2 = formcontrols::pushButton(this, "sBitBtn2", QStringLiteral("Отмена"));
    sBitBtn2->setGeometry(134, 190, 80, 26);
    connect(sBitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(sBitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(sMemo1, &QPlainTextEdit::textChanged, this, &TfComment::sMemo1Change);
}

QString TfComment::Text() const
{
    QString text = sMemo1->toPlainText();
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text;
}

void TfComment::SetText(const QString& stored)
{
    QString plain = stored;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Lone CRs become line breaks too, so each break is counted once, at two.
    plain.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // A stored comment over the limit shows whole; the first edit cuts it.
    const QSignalBlocker block(sMemo1);
    sMemo1->setPlainText(plain);
}

std::optional<QString> TfComment::Ask(const QString& stored)
{
    SetText(stored);
    if (parentWidget())
        move(parentWidget()->window()->geometry().center() - rect().center());
    sMemo1->setFocus();
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    return Text();
}

void TfComment::FormShow()
{
    // Negative while a stored comment over the limit is shown unedited: 410 stored characters show
    // -10.
    MemoCount->setText(QString::number(MaxLength - storedLength(sMemo1->toPlainText())));
}

void TfComment::sMemo1Change()
{
    const QString plain = sMemo1->toPlainText();
    if (storedLength(plain) > MaxLength) {
        // Blocked so that replacing the text does not call this handler again.
        const QSignalBlocker block(sMemo1);
        sMemo1->setPlainText(cutToLimit(plain, MaxLength));
        // setPlainText puts the cursor at the start, so without this, typing would not continue at
        // the cut end.
        sMemo1->moveCursor(QTextCursor::End);
    }
    FormShow();
}

void TfComment::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // SetText blocks the memo's signals, so the counter is brought up to date here when the dialog
    // appears.
    FormShow();
}
