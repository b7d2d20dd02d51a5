#pragma once
// The rubric tab of the tool panel: the filter box over the list of rubrics,
// and the user-rubric controls, which never show (the user's rubrics are
// reached from the cards). A rubric chosen from the list, a rubric link and a
// user-rubric link of a card list the rubric's organisations.
#include <QObject>
#include <QString>

class QEvent;
class QListWidget;
class QListWidgetItem;
class QRadioButton;
class QToolButton;
class QWidget;
class TForm1;
class TPlaceholderEdit;
class TTown;
class TWorld;

class TRubricsTab : public QObject {
public:
    // The controls go on `page`; the card links of the rubrics come here.
    TRubricsTab(TForm1& window, TWorld& world, QWidget& page);

    TPlaceholderEdit* sEdit1 = nullptr;
    QListWidget* sListBox1 = nullptr;
    QRadioButton* sRadioButton1 = nullptr; // "Общие рубрики"
    QRadioButton* sRadioButton2 = nullptr; // "Ваши рубрики"
    QListWidget* sListBox2 = nullptr;
    QToolButton* sSpeedButton23 = nullptr;
    QToolButton* sSpeedButton24 = nullptr;
    QToolButton* sSpeedButton25 = nullptr;

    // Every rubric of the city in list order, each line carrying its id; the
    // filter box starts again empty.
    void ShowTopics(TTown& town);
    // The list shows the rubrics whose names hold the text, lower-cased, or
    // one line saying that nothing holds it.
    void FilterTopicList(const QString& text);
    // A line of the list was clicked: its rubric is listed unless it is the
    // one shown.
    void sListBox1Click(QListWidgetItem* item);
    // The organisations of the rubric whose id, in decimal, is `idText`;
    // nothing for a text that is no id.
    void ShowTopic(const QString& idText);
    // The first rubric named exactly `name`; nothing when none is.
    void FindTopicByName(const QString& name);
    // The organisations of the user's rubric `id`.
    void ShowUserTopic(int id);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // The filter box's key release.
    void sEdit1KeyUp(int key, const QString& typed);
    void showTopic(int id);

    TForm1& window_;
    TWorld& world_;
};
