#pragma once
// Controls in rows: as many as fit side by side, the rest going on in further
// rows under them, so that a bar narrower than its controls keeps every one
// of them in reach.
#include <QLayout>
#include <QList>
#include <QRect>
#include <QSize>

#include <span>
#include <vector>

// The places of items of these sizes from (0, 0): `hGap` apart in a row, an
// item that would pass `room` beginning a new row `vGap` under the tallest of
// the row before. An item wider than `room` alone is cut to it.
std::vector<QRect> FlowRows(std::span<const QSize> sizes, int room, int hGap, int vGap);

// A layout of its widgets in rows (FlowRows), as wide as they need up to the
// room it is given. Hidden widgets take no place.
class TFlowLayout : public QLayout {
public:
    TFlowLayout(QWidget* parent, int hGap, int vGap);
    ~TFlowLayout() override;

    // The widest the parent may become, frame and margins included; 0 leaves
    // every item in one row.
    void SetRoom(int parentWidth);

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;
    Qt::Orientations expandingDirections() const override { return {}; }

private:
    // The places of the shown items within `room` (the items' own room), and
    // those items, in order.
    std::vector<QRect> places(int room, std::vector<QLayoutItem*>* shown) const;
    int itemRoom() const;

    QList<QLayoutItem*> items_;
    int hGap_;
    int vGap_;
    int room_ = 0;
};
