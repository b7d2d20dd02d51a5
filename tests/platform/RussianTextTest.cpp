// Whatever the system's locale (the tests run under C), the words the
// programs show are Russian: the buttons of their boxes, Qt's own dialogs and
// the dates they write in words.
#include "platform/DateUtil.h"
#include "platform/Dialogs.h"
#include "platform/RussianFileDialogs.h"
#include "platform/Translation.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QTreeView>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QDir>
#include <QRegularExpression>
#include <QHeaderView>
#include <QStyle>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>
#include <gtest/gtest.h>

#include <memory>

using namespace platform;

namespace {

// The captions of the buttons of the next box that comes up, which is then
// closed with its first button of `role`; sorted once the box is gone.
std::shared_ptr<QStringList> answerNextBox(QDialogButtonBox::ButtonRole role)
{
    // The captions sit behind a shared pointer because the timer's lambda runs after this function
    // has returned, inside the box's own event loop; the caller reads them once the blocking call
    // is back.
    auto captions = std::make_shared<QStringList>();
    // A zero timer fires only when an event loop runs, which is the modal box's exec, so the box
    // is up by then.
    QTimer::singleShot(0, [captions, role] {
        QWidget* modal = QApplication::activeModalWidget();
        // An ASSERT inside the lambda ends only the lambda; the box is then left open.
        ASSERT_TRUE(modal);
        auto* buttons = modal->findChild<QDialogButtonBox*>();
        ASSERT_TRUE(buttons);
        QAbstractButton* close = nullptr;
        for (QAbstractButton* b : buttons->buttons()) {
            *captions << b->text();
            if (!close && buttons->buttonRole(b) == role)
                close = b;
        }
        // Sorting makes the check independent of the order in which the style lays out the
        // buttons.
        captions->sort();
        ASSERT_TRUE(close);
        close->click();
    });
    return captions;
}

// Qt's words again for the other tests.
void removeTranslations()
{
    // Only translators parented to the application object are found; the translation test checks
    // that this brings back Qt's own words.
    for (QTranslator* t : qApp->findChildren<QTranslator*>()) {
        QCoreApplication::removeTranslator(t);
        delete t;
    }
}

} // namespace

TEST(RussianButtons, TheProgramsOwnBoxesNameTheirButtonsInRussian)
{
    // Each answer is armed before the blocking call: Yes makes askQuestion true, and the reject
    // role makes askOkCancel and inputText false.
    auto captions = answerNextBox(QDialogButtonBox::YesRole);
    EXPECT_TRUE(askQuestion(QStringLiteral("Подтверждение"), QStringLiteral("Открыть карту?")));
    EXPECT_EQ(*captions, (QStringList{QStringLiteral("&Да"), QStringLiteral("&Нет")}));

    captions = answerNextBox(QDialogButtonBox::RejectRole);
    EXPECT_FALSE(askOkCancel(QStringLiteral("Мирв-ТЛ"), QStringLiteral("Закрыть программу?")));
    EXPECT_EQ(*captions, (QStringList{QStringLiteral("OK"), QStringLiteral("Отмена")}));

    captions = answerNextBox(QDialogButtonBox::AcceptRole);
    showMessage(QStringLiteral("Готово"));
    EXPECT_EQ(*captions, QStringList{QStringLiteral("OK")});

    captions = answerNextBox(QDialogButtonBox::RejectRole);
    EXPECT_FALSE(inputText(QStringLiteral("Добавление закладки"), QStringLiteral("Введите название закладки:"), {}));
    EXPECT_EQ(*captions, (QStringList{QStringLiteral("OK"), QStringLiteral("Отмена")}));

    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Close);
    // nameButtonsInRussian renames the standard buttons of a box built elsewhere, here Cancel and
    // Close.
    nameButtonsInRussian(box);
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Отмена"));
    EXPECT_EQ(box.button(QDialogButtonBox::Close)->text(), QStringLiteral("Закрыть"));
}

TEST(RussianButtons, QtsOwnDialogsReadRussianOnceTheTranslationIsLoaded)
{
    // Needs Qt's Russian translation files on the machine; without them
    // installRussianQtTranslation returns false.
    ASSERT_TRUE(installRussianQtTranslation(*qApp)) << "qt6-translations-l10n is installed by scripts/setup.sh";
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Отмена"));
    EXPECT_EQ(QCoreApplication::translate("QPrintDialog", "Print"), QStringLiteral("Печать"));
    // The other tests see Qt's own words again.
    removeTranslations();
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
}

TEST(RussianDates, DatesInWordsAreRussianWhateverTheLocale)
{
    const QDate day(2026, 12, 16);
    const struct {
        QLocale user;
        QLocale::FormatType format;
        const char* text;
    } cases[] = {
        {QLocale::c(), QLocale::ShortFormat, "16.12.2026"},
        {QLocale::c(), QLocale::LongFormat, "среда, 16 декабря 2026 г."},
        {QLocale(QLocale::Russian, QLocale::Russia), QLocale::ShortFormat, "16.12.2026"},
        // The user's own format stays, only its words are Russian.
        {QLocale(QLocale::German, QLocale::Germany), QLocale::ShortFormat, "16.12.26"},
        {QLocale(QLocale::English, QLocale::UnitedStates), QLocale::ShortFormat, "12/16/26"},
        {QLocale(QLocale::English, QLocale::UnitedStates), QLocale::LongFormat, "среда, декабря 16, 2026"},
    };
    // The pattern of each user locale is kept and only the names are Russian, so the US long
    // format keeps its month-day-year order.
    for (const auto& c : cases)
        EXPECT_EQ(dateText(day, c.user, c.format), QString::fromUtf8(c.text)) << c.user.name().toStdString();
}

TEST(RussianFileDialogs, TheColumnsQtFillsFromTheSystemLocaleReadRussian)
{
    const struct {
        long long bytes;
        const char* text;
    } sizes[] = {{0, "0 байт"}, {1, "1 байт"}, {3, "3 байта"}, {11, "11 байт"}, {1023, "1023 байта"}, {2048, "2,0 кБ"},
                 {5000000, "4,8 МБ"}};
    // The counts take the Russian noun forms: 1 takes one form, 3 and 1023 another, while 0 and 11
    // take a third. Larger sizes use 1024 steps and a decimal comma: 5000000 / 1048576 is 4.77,
    // written "4,8 МБ".
    for (const auto& c : sizes)
        EXPECT_EQ(fileSizeText(c.bytes), QString::fromUtf8(c.text)) << c.bytes;

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile report(dir.filePath(QStringLiteral("отчёт.pdf")));
    ASSERT_TRUE(report.open(QIODevice::WriteOnly));
    report.write(QByteArray(100, 'x'));
    report.close();
    // One 100-byte file and one folder make exactly two rows in the dialog's list.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("архив")));

    // As the programs start: the print dialog's choice of a file is such a dialog.
    ASSERT_TRUE(installRussianQtTranslation(*qApp));
    QFileDialog dialog(nullptr, QStringLiteral("Сохранить"), dir.path());
    // The widget dialog is needed: only it has the QTreeView named treeView that the test reads.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.show();
    // What the dialog's list of details shows.
    const auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_TRUE(details);
    const QAbstractItemModel* shown = details->model();
    QElapsedTimer wait;
    wait.start();
    QModelIndex root;
    // The dialog's model fills its rows asynchronously, so events are processed in 20 ms slices
    // until both rows are there, for up to 10 seconds.
    while ((root = details->rootIndex(), shown->rowCount(root) < 2) && wait.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(shown->rowCount(root), 2);
    // For the row whose name matches, the texts of columns 1 to 3 are collected: size, type and
    // date.
    const auto row = [&](const QString& name) {
        QStringList texts;
        for (int r = 0; r < 2; ++r)
            if (shown->index(r, 0, root).data().toString() == name)
                for (int c = 1; c < 4; ++c)
                    texts << shown->index(r, c, root).data().toString();
        return texts;
    };
    // The expected date is fileTimeText's text for the file's modification time, so the check
    // holds whatever day the test runs.
    const QString changed = fileTimeText(QFileInfo(report.fileName()).lastModified());
    EXPECT_EQ(row(QStringLiteral("отчёт.pdf")), (QStringList{QStringLiteral("100 байт"), QStringLiteral("Файл PDF"), changed}));
    const QStringList folder = row(QStringLiteral("архив"));
    ASSERT_EQ(folder.size(), 3);
    EXPECT_EQ(folder[0], QString());
    EXPECT_EQ(folder[1], QStringLiteral("Папка"));
    // Under the C locale Qt writes "17 Dec 2026".
    EXPECT_FALSE(changed.contains(QRegularExpression(QStringLiteral("[A-Za-z]")))) << changed.toStdString();
    EXPECT_EQ(shown->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Дата изменения"));
    // The size, type and date columns hold their texts whole, with the margins the view leaves about them.
    const int margins = 2 * (details->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, details) + 1);
    EXPECT_GE(details->header()->sectionSize(1), details->fontMetrics().horizontalAdvance(QStringLiteral("1023 байта")) + margins);
    EXPECT_GE(details->header()->sectionSize(2), details->fontMetrics().horizontalAdvance(QStringLiteral("Файл JPEG")) + margins);
    EXPECT_GE(details->header()->sectionSize(3), details->fontMetrics().horizontalAdvance(changed) + margins);
    // All of them in sight, the names' too.
    EXPECT_LE(details->header()->length(), details->viewport()->width());
    // The name column gets at least twice the name's width.
    EXPECT_GE(details->header()->sectionSize(0), details->fontMetrics().horizontalAdvance(QStringLiteral("отчёт.pdf")) * 2);
    dialog.reject();
    removeTranslations();
}
