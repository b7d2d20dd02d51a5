/*
 * Builds the rubric tab's filter box and rubric list on the given page, keeps the user-rubric
 * controls hidden, and takes over the cards' rubric-name and user-rubric links. ShowTopics fills
 * the list from the city's Base. Key releases in the box reach sEdit1KeyUp through eventFilter;
 * ClassifyListKey sorts each key, and text keys refilter the list through FilterTopics and store
 * the box text in the city's TFind.TopicFilter. Other keys refilter only when the box no longer
 * matches that stored text. A clicked line, a rubric link or a user-rubric link turns into a
 * rubric id, and the cards run the matching search. Every action first needs a city that is open
 * and has its Base and Find.
 */
#include "ui/rubrics/RubricsTab.h"

#include "directory/DataModule.h"
#include "directory/World.h"
#include "directory/rubrics/RubricLists.h"
#include "platform/TextUtil.h"
#include "ui/MainWindow.h"
#include "ui/search/SearchLists.h"
#include "ui/widgets/FormControls.h"
#include "ui/widgets/PlaceholderEdit.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

using namespace formcontrols;

namespace {

// The role under which each rubric line keeps its id; the failure line and the no-match line set
// nothing under it.
constexpr int TopicIdRole = Qt::UserRole;

// The city the lists act on: open, with its records and search texts.
TTown* readyTown(TWorld& world)
{
    TTown* town = world.CurrentTown();
    // All three parts are needed because the callers dereference Base and Find without checking
    // them again.
    return town && town->Opened && town->Base && town->Find ? town : nullptr;
}

} // namespace

TRubricsTab::TRubricsTab(TForm1& window, TWorld& world, QWidget& page) : window_(window), world_(world)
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

    // The box takes lower-case letters only.
    connect(sEdit1, &QLineEdit::textEdited, this, [this](const QString& text) {
        const QString lower = text.toLower();
        if (lower == text)
            return;
        // setText moves the caret to the end; putting it back keeps typing in the middle of the
        // text in place.
        const int caret = sEdit1->cursorPosition();
        sEdit1->setText(lower);
        sEdit1->setCursorPosition(caret);
    });
    // Key releases are caught in eventFilter rather than through a signal, because Down, Escape
    // and Home need the key code and not only the text.
    sEdit1->installEventFilter(this);
    connect(sListBox1, &QListWidget::itemClicked, this, &TRubricsTab::sListBox1Click);

    // Cards must already exist when the tab is built. Both hooks capture this tab, so the tab has
    // to stay alive for as long as the cards can call them.
    TCardLinkHooks& links = window.Cards->CardLinks;
    links.FindTopicByName = [this](const QString& name) { FindTopicByName(name); };
    links.ShowUserTopic = [this](int id) { ShowUserTopic(id); };
}

void TRubricsTab::ShowTopics(TTown& town)
{
    if (!town.Base)
        return;
    // Clearing and refilling the list raises no selection signals while it is rebuilt.
    const QSignalBlocker quiet(sListBox1);
    sListBox1->clear();
    // A list that could not be read says why; the line carries no rubric.
    if (!town.Base->TopicsFailure.isEmpty()) {
        // A line for each part, so that it reads without scrolling the box.
        QString text = town.Base->TopicsFailure;
        // For example, "Cannot read: file missing. Retry" becomes three lines. The tooltip keeps
        // the text as it was.
        text.replace(QStringLiteral(": "), QStringLiteral(":\n")).replace(QStringLiteral(". "), QStringLiteral(".\n"));
        auto* line = new QListWidgetItem(text, sListBox1);
        // Enabled but not selectable, so the failure line cannot become the current line.
        line->setFlags(Qt::ItemIsEnabled);
        line->setToolTip(town.Base->TopicsFailure);
    }
    for (const TTopic& t : town.Base->Topics) {
        auto* item = new QListWidgetItem(t.Name, sListBox1);
        item->setData(TopicIdRole, t.Id);
    }
    // The box is shared by the cities: a filter typed for another city would
    // not match the list.
    if (sEdit1->hasFocus() && sEdit1->Tag() == 1)
        sEdit1->clear();
    else
        sEdit1->showHint();
    // The stored filter is emptied with the box, so the next non-text key compares the box against
    // an empty text.
    if (town.Find)
        town.Find->TopicFilter.clear();
}

void TRubricsTab::FilterTopicList(const QString& text)
{
    TTown* town = readyTown(world_);
    if (!town)
        return;
    TBase& base = *town->Base;
    const QString lowered = LowerCaseText(text.toLower());
    FilterTopics(base, lowered);
    const QSignalBlocker quiet(sListBox1);
    sListBox1->clear();
    // No rubric matched, or the city has none. The message line quotes the lowered text and has no
    // id.
    if (base.FilteredTopics.empty()) {
        // A message line carries no rubric.
        sListBox1->addItem(u'"' + lowered + QStringLiteral("\" нигде не встречается.."));
        return;
    }
    for (const TTopic& t : base.FilteredTopics) {
        auto* item = new QListWidgetItem(t.Name, sListBox1);
        item->setData(TopicIdRole, t.Id);
    }
}

bool TRubricsTab::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == sEdit1 && e->type() == QEvent::KeyRelease) {
        const auto* ke = static_cast<QKeyEvent*>(e);
        // An auto-repeated key is ignored, so a held key filters once, when it is finally let go.
        if (!ke->isAutoRepeat())
            sEdit1KeyUp(ke->key(), ke->text());
    }
    // The event is never consumed; the box still handles the key itself.
    return QObject::eventFilter(watched, e);
}

void TRubricsTab::sEdit1KeyUp(int key, const QString& typed)
{
    TTown* town = readyTown(world_);
    if (!town)
        return;
    QString& stored = town->Find->TopicFilter;
    const QString text = sEdit1->value();
    // The rubric box counts Home, End, PageUp and PageDown as text keys, so they refilter the list
    // too.
    switch (ClassifyListKey(TSearchBox::Topic, key, typed)) {
    case TListKey::Text:
        FilterTopicList(text);
        stored = text;
        return;
    case TListKey::Down:
        // Down moves into the list and selects its first line, if there is one.
        sListBox1->setFocus();
        if (sListBox1->count() > 0)
            sListBox1->setCurrentRow(0);
        return;
    case TListKey::Escape:
        // The emptied box lists every rubric again.
        sEdit1->setText(QString());
        FilterTopicList(QString());
        stored.clear();
        return;
    // Backspace counts as Other for the rubric box. For example, with "ab" stored and "a" in the
    // box, it still refilters the list to "a".
    case TListKey::Up:
    case TListKey::Enter:
    case TListKey::Other:
        if (text != stored)
            FilterTopicList(text);
        return;
    }
}

void TRubricsTab::sListBox1Click(QListWidgetItem* item)
{
    TTown* town = readyTown(world_);
    if (!town || !item)
        return;
    const QString line = item->text();
    // The rubric shown already is not asked for again.
    if (town->Base->ResultCaption == QStringLiteral("Рубрика: ") + line)
        return;
    if (const auto id = TopicIdByName(*town->Base, line))
        showTopic(*id);
}

void TRubricsTab::ShowTopic(const QString& idText)
{
    // For example, "12" gives rubric 12, while "x" or an empty text parses to nothing and shows
    // nothing.
    if (const auto id = platform::parseInt32(idText))
        showTopic(*id);
}

void TRubricsTab::showTopic(int id)
{
    TTown* town = readyTown(world_);
    if (!town || !DataModule1)
        return;
    // The leading :: calls the free ShowTopic, not this class's member of the same name. Its run
    // goes to the cards with 3 as its second argument.
    window_.Cards->ShowSearchRun(::ShowTopic(*DataModule1, *town, id), 3);
}

void TRubricsTab::FindTopicByName(const QString& name)
{
    TTown* town = readyTown(world_);
    if (!town)
        return;
    if (const auto id = TopicIdByName(*town->Base, name))
        showTopic(*id);
}

void TRubricsTab::ShowUserTopic(int id)
{
    TTown* town = readyTown(world_);
    if (!town || !DataModule1)
        return;
    // The free ::ShowUserTopic builds the run, and it goes to the cards with 4 where rubric runs
    // use 3.
    window_.Cards->ShowSearchRun(::ShowUserTopic(*DataModule1, *town, id), 4);
}
