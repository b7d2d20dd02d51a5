#include "ui/rubrics/RubricsTab.h"

#include "ui/widgets/FormControls.h"
#include "ui/widgets/PlaceholderEdit.h"

#include <QListWidget>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace formcontrols;

TRubricsTab::TRubricsTab(QWidget& page)
{
    auto* lay = new QVBoxLayout(&page);
    lay->setContentsMargins(4, 4, 4, 4);
    sRadioButton1 = new QRadioButton(QStringLiteral("Общие рубрики"), &page);
    sRadioButton1->setObjectName(QStringLiteral("sRadioButton1"));
    sRadioButton1->setChecked(true);
    sRadioButton2 = new QRadioButton(QStringLiteral("Ваши рубрики"), &page);
    sRadioButton2->setObjectName(QStringLiteral("sRadioButton2"));
    sEdit1 = searchBox(&page, "sEdit1", QString());
    sEdit1->setHint(QStringLiteral("введите название рубрики.."));
    sListBox1 = listBox(&page, "sListBox1");
    sListBox2 = listBox(&page, "sListBox2");
    sSpeedButton23 = toolButton(&page, "sSpeedButton23", QStringLiteral("+"));
    sSpeedButton24 = toolButton(&page, "sSpeedButton24", QStringLiteral("✎"));
    sSpeedButton25 = toolButton(&page, "sSpeedButton25", QStringLiteral("−"));
    // The user's rubrics are reached from the cards; these controls never show.
    for (QWidget* w : std::initializer_list<QWidget*>{sRadioButton1, sRadioButton2, sListBox2, sSpeedButton23,
                                                      sSpeedButton24, sSpeedButton25})
        w->hide();
    lay->addWidget(sEdit1);
    lay->addWidget(sListBox1);
}
