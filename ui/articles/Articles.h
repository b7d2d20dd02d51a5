#pragma once
// Opening an organisation's article (its card, the article link, a search of
// one result), the help button, and the export of the current results.
#include "directory/articles/Articles.h"

class TForm1;
class TTown;
class TWorld;
struct TMain;

class TArticles {
public:
    TArticles(TForm1& window, TWorld& world);

    // The files the articles are written to and opened from; tests put their own.
    TArticleFiles Files = TArticleFiles::Disk();

    // The article of a result of `town`, reported to the data server once it
    // was opened. A failure is shown, never thrown on.
    void ShowArticle(TTown& town, const TMain& main);
    // The help button: the current city's help file.
    void sSpeedButton8Click();
    // Writes the current city's results; an empty path takes the documents
    // folder. False, and the user told, when the file cannot be written.
    bool SaveCurrenttoCsv(const QString& path = {});

private:
    TWorld& world_;
};
