#pragma once
// The bookmark tab of the tool panel: the list of the city's map bookmarks
// with the buttons that add, rename and delete one.
class QListWidget;
class QToolButton;
class QWidget;
class TBase;

class TBookmarksTab {
public:
    explicit TBookmarksTab(QWidget& page);

    QListWidget* lbMapBookmark = nullptr;
    QToolButton* sSpeedButton1 = nullptr;
    QToolButton* sSpeedButton2 = nullptr;
    QToolButton* sSpeedButton17 = nullptr;

    // The list shows the city's bookmarks anew, in their order, each line
    // carrying the bookmark's id.
    void ShowBookmarks(const TBase& base);
};
