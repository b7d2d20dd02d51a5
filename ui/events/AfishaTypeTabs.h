#pragma once
// The type tabs of the events guide: tabs of one width laid out in as many
// rows as they need, one of them current, each carrying its event type.
#include <QList>
#include <QString>
#include <QWidget>

#include <utility>
#include <vector>

class QButtonGroup;
class QToolButton;

class TAfishaTypeTabs : public QWidget {
    Q_OBJECT
public:
    explicit TAfishaTypeTabs(QWidget* parent = nullptr);

    int TabWidth = 65;

    // Replaces the tabs by (name, type id) pairs; the first becomes current.
    void setTabs(const std::vector<std::pair<QString, int>>& tabs);
    int count() const { return int(tabs_.size()); }
    int currentIndex() const;
    void setCurrentIndex(int index);
    QString tabText(int index) const;
    int tabType(int index) const;
    QToolButton* tabButton(int index) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The user made another tab current.
    void currentChanged(int index);

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    int perRow(int width) const;
    void arrange();

    QButtonGroup* group_;
    QList<QToolButton*> tabs_;
    std::vector<int> types_;
};
