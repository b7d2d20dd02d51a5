#pragma once
// The comment dialog: the memo for one organisation's comment, held to 400
// characters, with the count of what is left.
#include <QDialog>

#include <optional>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class TfComment : public QDialog {
public:
    explicit TfComment(QWidget* mainWindow);

    static constexpr int MaxLength = 400;

    QLabel* sLabel1 = nullptr;
    QLabel* MemoCount = nullptr;
    QPlainTextEdit* sMemo1 = nullptr;
    QPushButton* sBitBtn1 = nullptr;
    QPushButton* sBitBtn2 = nullptr;

    // The comment as stored: line breaks are CR LF, and each counts as two
    // characters of the limit, so that comments of every version obey one limit.
    QString Text() const;
    void SetText(const QString& stored);
    // Shows the dialog modally with `stored`; the text on OK, nullopt otherwise.
    std::optional<QString> Ask(const QString& stored);

    // The counter: the limit less the text's length.
    void FormShow();
    // Cuts a text over the limit and sets the counter.
    void sMemo1Change();

protected:
    void showEvent(QShowEvent* e) override;
};
