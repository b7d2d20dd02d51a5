#pragma once
// A label whose text casts a soft shadow down and to the right, for the
// headings of the splash.
#include <QLabel>

class TEffectLabel : public QLabel {
public:
    explicit TEffectLabel(QWidget* parent = nullptr);

    QColor Shadow = QColor(0, 0, 0, 80);
    QPoint ShadowOffset{2, 2};

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;
};
