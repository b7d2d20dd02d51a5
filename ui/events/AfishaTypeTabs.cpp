/*
 * Lays out type tabs as checkable buttons in an exclusive group, each button's id equal to its
 * index, with types_ holding each index's type id. setTabs rebuilds both lists. arrange places the
 * buttons on a grid of TabWidth by kTabHeight and fixes the widget's height to the rows they need,
 * and heightForWidth gives layouts the same figure.
 */
#include "ui/events/AfishaTypeTabs.h"

#include <QButtonGroup>
#include <QToolButton>

#include <algorithm>

namespace {

constexpr int kTabHeight = 22;

} // namespace

TAfishaTypeTabs::TAfishaTypeTabs(QWidget* parent) : QWidget(parent), group_(new QButtonGroup(this))
{
    group_->setExclusive(true);
    // idClicked fires only when the user clicks, so the setChecked call in setTabs emits nothing.
    connect(group_, &QButtonGroup::idClicked, this, &TAfishaTypeTabs::currentChanged);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void TAfishaTypeTabs::setTabs(const std::vector<std::pair<QString, int>>& tabs)
{
    // Deleting a button also removes it from the group.
    qDeleteAll(tabs_);
    tabs_.clear();
    types_.clear();
    for (const auto& [name, type] : tabs) {
        auto* b = new QToolButton(this);
        b->setObjectName(QStringLiteral("tab%1").arg(tabs_.size()));
        b->setText(name);
        b->setToolTip(name);
        b->setCheckable(true);
        b->setAutoRaise(false);
        group_->addButton(b, int(tabs_.size()));
        tabs_.append(b);
        types_.push_back(type);
        // Children added to a widget that is already visible stay hidden until shown.
        b->show();
    }
    if (!tabs_.isEmpty())
        tabs_.front()->setChecked(true);
    arrange();
    updateGeometry();
}

int TAfishaTypeTabs::currentIndex() const
{
    // -1 when no tab is checked.
    return group_->checkedId();
}

void TAfishaTypeTabs::setCurrentIndex(int index)
{
    if (index >= 0 && index < count())
        tabs_[index]->setChecked(true);
}

QString TAfishaTypeTabs::tabText(int index) const
{
    return index >= 0 && index < count() ? tabs_[index]->text() : QString();
}

int TAfishaTypeTabs::tabType(int index) const
{
    return index >= 0 && index < count() ? types_[size_t(index)] : 0;
}

QToolButton* TAfishaTypeTabs::tabButton(int index) const
{
    return index >= 0 && index < count() ? tabs_[index] : nullptr;
}

int TAfishaTypeTabs::perRow(int width) const
{
    // At least one per row, even for a zero width or TabWidth; for example, width 200 with
    // TabWidth 65 gives 3.
    return std::max(1, width / std::max(1, TabWidth));
}

int TAfishaTypeTabs::heightForWidth(int width) const
{
    // Rounds the division up: 7 tabs at 3 per row need 3 rows, which is 66 px. No tabs still take
    // one row.
    const int rows = (count() + perRow(width) - 1) / perRow(width);
    return std::max(1, rows) * kTabHeight;
}

QSize TAfishaTypeTabs::sizeHint() const
{
    // Before the first layout the width is 0, so the hint assumes all the tabs fit in one row.
    return {TabWidth * std::max(1, count()), heightForWidth(width() > 0 ? width() : TabWidth * std::max(1, count()))};
}

QSize TAfishaTypeTabs::minimumSizeHint() const
{
    return {TabWidth, heightForWidth(width() > 0 ? width() : TabWidth)};
}

void TAfishaTypeTabs::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    arrange();
}

void TAfishaTypeTabs::arrange()
{
    const int n = perRow(width());
    for (int i = 0; i < count(); ++i)
        tabs_[i]->setGeometry((i % n) * TabWidth, (i / n) * kTabHeight, TabWidth, kTabHeight);
    const int h = heightForWidth(width());
    // The height is set only when it changes, so a resize that leaves the row count the same does
    // not disturb the layout again.
    if (h != minimumHeight()) {
        setMinimumHeight(h);
        setMaximumHeight(h);
    }
}
