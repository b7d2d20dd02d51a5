#pragma once
// A single-line box that shows a grey hint as its own text while its Tag is 0.
// The first entry clears the hint and sets Tag 1 (the box then holds the
// user's text); leaving the box empty puts the hint back with Tag 0. value()
// never returns the hint.
#include <QColor>
#include <QLineEdit>
#include <QString>

class TPlaceholderEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TPlaceholderEdit(QWidget* parent = nullptr);

    // The hint text and how it looks; the hint is shown at once.
    void setHint(const QString& hint, bool boldHint = false, bool italicHint = false);
    const QString& hint() const { return hint_; }
    // Background while the hint is shown; invalid keeps the palette's.
    void setHintBackground(const QColor& color);

    int Tag() const { return tag_; }
    // The user's text; empty while the hint is shown.
    QString value() const { return tag_ == 0 ? QString() : text(); }

    // Tag 0: empties the box, black regular font, Tag 1.
    void enterRule();
    // An empty (trimmed) box gets the hint back in grey with Tag 0.
    void exitRule();
    // The hint back whatever the box holds (the clear buttons).
    void showHint();
    // The user's text set from outside (a city's stored search text): empty
    // text shows the hint.
    void setValue(const QString& text);

signals:
    // Every change of value(): a text that is not the hint, typed or set by
    // code, and the empty text when the hint comes back over a text.
    void valueChanged(const QString& text);

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void applyLook();

    QString hint_;
    bool boldHint_ = false;
    bool italicHint_ = false;
    QColor hintBackground_;
    int tag_ = 0;
};
