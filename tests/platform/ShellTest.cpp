/*
 * Tests the opening of addresses and files through a handler that setOpenUrlHandler replaces; it
 * returns the handler it replaced, which each test puts back at the end so later tests see the
 * usual one. openUrl and openFile return the handler's result, and openLink, when the handler
 * fails, adds a warning naming the address, with a button that copies it.
 */
#include "platform/Shell.h"
#include "tests/support/MessageRecorder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

using namespace platform;

TEST(Shell, OpenUrlGoesToTheReplaceableHandler)
{
    QList<QUrl> calls;
    // The handler records each URL it is given, so the test can see which calls reached it.
    const OpenUrlHandler previous = setOpenUrlHandler([&](const QUrl& u) {
        calls << u;
        return true;
    });
    EXPECT_TRUE(openUrl(QUrl("https://example.org/show/?town=a%20b&id=5")));
    EXPECT_TRUE(openUrl(QUrl("mailto:info@example.org")));
    EXPECT_TRUE(openFile("relative/help.chm"));
    // A URL without a scheme and an empty one are refused before the handler, which therefore sees
    // only three calls.
    EXPECT_FALSE(openUrl(QUrl("example.org/page")));
    EXPECT_FALSE(openUrl(QUrl()));
    EXPECT_FALSE(openFile(QString()));
    ASSERT_EQ(calls.size(), 3);
    EXPECT_EQ(calls[0].toString(QUrl::FullyEncoded), "https://example.org/show/?town=a%20b&id=5");
    EXPECT_EQ(calls[1].scheme(), "mailto");
    EXPECT_TRUE(calls[2].isLocalFile());
    // openFile turns a relative path into a file URL against the current directory.
    EXPECT_EQ(calls[2].toLocalFile(), QDir::current().absoluteFilePath("relative/help.chm"));

    setOpenUrlHandler([](const QUrl&) { return false; });
    EXPECT_FALSE(openUrl(QUrl("https://example.org")));
    setOpenUrlHandler(previous);
}

TEST(Shell, ALinkTheDesktopDoesNotOpenIsNamedAndCanBeCopied)
{
    const OpenUrlHandler previous = setOpenUrlHandler([](const QUrl&) { return false; });
    {
        // Within the recorder's scope the messages are recorded, which lets the test read their
        // text and icon.
        MessageRecorder messages;
        EXPECT_FALSE(openLink(QUrl("http://server.example/click/?www=http://lotos.example&town=kamensk")));
        EXPECT_FALSE(openLink(QUrl("mailto:info@lotos.example")));
        ASSERT_EQ(messages.messages.size(), 2u);
        EXPECT_EQ(messages.messages[0].text,
                  QStringLiteral("Не удалось открыть адрес\nhttp://server.example/click/?www=http://lotos.example&town=kamensk"
                                 "\n\nНа компьютере не найден браузер, или он не запустился."));
        EXPECT_EQ(messages.messages[0].icon, MessageIcon::Warning);
        // A mailto address is named without its scheme, between line breaks.
        EXPECT_TRUE(messages.messages[1].text.contains(QStringLiteral("\ninfo@lotos.example\n")));
        EXPECT_TRUE(messages.messages[1].text.contains(QStringLiteral("электронной почты")));
    }
    // The box offers the address to copy, in Russian.
    QApplication::clipboard()->clear();
    QStringList buttons;
    // Outside the recorder the box is really shown, so a zero timer answers it from inside its
    // loop by clicking the copy button.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_TRUE(box);
        for (QAbstractButton* b : box->buttons())
            buttons << b->text();
        for (QAbstractButton* b : box->buttons())
            if (b->text() == QStringLiteral("Копировать адрес"))
                b->click();
    });
    EXPECT_FALSE(openLink(QUrl("mailto:info@lotos.example")));
    buttons.sort();
    EXPECT_EQ(buttons, (QStringList{QStringLiteral("Закрыть"), QStringLiteral("Копировать адрес")}));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("info@lotos.example"));

    setOpenUrlHandler([](const QUrl&) { return true; });
    // A handler that succeeds leaves nothing to report.
    MessageRecorder none;
    EXPECT_TRUE(openLink(QUrl("https://lotos.example")));
    EXPECT_TRUE(none.messages.empty());
    setOpenUrlHandler(previous);
}
