#pragma once
// The rubric tab of the tool panel: the filter box over the list of rubrics,
// and the user-rubric controls, which never show (the user's rubrics are
// reached from the cards).
class QListWidget;
class QRadioButton;
class QToolButton;
class QWidget;
class TPlaceholderEdit;

class TRubricsTab {
public:
    explicit TRubricsTab(QWidget& page);

    TPlaceholderEdit* sEdit1 = nullptr;
    QListWidget* sListBox1 = nullptr;
    QRadioButton* sRadioButton1 = nullptr; // "Общие рубрики"
    QRadioButton* sRadioButton2 = nullptr; // "Ваши рубрики"
    QListWidget* sListBox2 = nullptr;
    QToolButton* sSpeedButton23 = nullptr;
    QToolButton* sSpeedButton24 = nullptr;
    QToolButton* sSpeedButton25 = nullptr;
};
