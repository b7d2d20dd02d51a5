#pragma once
// Plain message boxes. Every message of the programs goes through showMessage, so
// tests can install a sink that records the messages instead of showing them.
#include <QString>
#include <functional>
#include <optional>

class QDialogButtonBox;
class QMessageBox;
class QWidget;

namespace platform {

enum class MessageIcon { Information, Warning, Error, Question };

// One OK button; the title is the application's display name.
void showMessage(const QString& text, MessageIcon icon = MessageIcon::Information);

// The program's title, which its message boxes carry. Kept here rather than as
// Qt's display name, which X11 would append to every window caption.
void setProgramTitle(const QString& title);
QString programTitle();

using MessageSink = std::function<void(const QString& text, MessageIcon icon)>;
// Replaces the message box; an empty sink restores it. Returns the previous sink.
MessageSink setMessageSink(MessageSink sink);

// The width a window needs for its title bar to show `title` whole: the
// title in a bold font of the program's size, which is no smaller than the
// title fonts window managers use, beside the window's icon and its three
// buttons.
int captionWidth(const QString& title);

// Puts a shown window into the layer above ordinary windows, or takes it out,
// telling the window system directly: a shown widget whose flags change is
// otherwise hidden and made anew.
void setStaysOnTop(QWidget& window, bool on);

// An input box with `title`, `prompt` and the line edit starting at `text`:
// the text entered on OK, nullopt on Cancel.
std::optional<QString> inputText(const QString& title, const QString& prompt, const QString& text);
// A Yes/No question with the question icon, owned by `owner` (none: the
// application's active window): true for Yes.
bool askQuestion(const QString& title, const QString& text, QWidget* owner = nullptr);
// The same with OK and "Отмена": true for OK.
bool askOkCancel(const QString& title, const QString& text, QWidget* owner = nullptr);

// A message with a button for `action` beside "Закрыть": true when the user
// pressed it. Goes to the message sink, as a plain message, when one is set.
bool showMessageWithAction(const QString& text, const QString& action, MessageIcon icon = MessageIcon::Warning);

// The standard buttons of a box the program builds get their Russian
// captions, so that they read right without Qt's translation too.
void nameButtonsInRussian(QMessageBox& box);
void nameButtonsInRussian(QDialogButtonBox& box);

// How long a message shown in front takes no input after it appeared.
inline constexpr int FrontInputDelayMs = 1000;

// A message whose answer acts at once (it may end another program the user is
// working in): it stands above every window, also those another program keeps on
// top, takes the keyboard, and takes no key or click until `inputDelayMs` after it
// was drawn, nor what InputGuard holds back when it comes under the pointer. One OK button; the sink of showMessage receives it too.
void showMessageInFront(const QString& text, MessageIcon icon = MessageIcon::Information,
                        int inputDelayMs = FrontInputDelayMs);
// The same as an OK/Cancel question under `title`: true for OK.
bool confirmInFront(const QString& title, const QString& text, int inputDelayMs = FrontInputDelayMs);
// The same as a question with the buttons `yes` (the default) and `no`: true
// for `yes`. With a message sink set, the sink hears the text and the
// question sink answers (no answer without one).
bool askInFront(const QString& text, const QString& yes, const QString& no, int inputDelayMs = FrontInputDelayMs);
using QuestionSink = std::function<bool(const QString& text)>;
// Answers askInFront in place of the user; an empty sink lets the user answer
// again. Returns the previous sink.
QuestionSink setQuestionSink(QuestionSink sink);

} // namespace platform
