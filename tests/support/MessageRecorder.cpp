/*
 * Swaps the platform message and question sinks for ones that store each message and reply with
 * answer, putting the earlier sinks back on destruction.
 */
#include "tests/support/MessageRecorder.h"

MessageRecorder::MessageRecorder()
{
    previous = platform::setMessageSink([this](const QString& text, platform::MessageIcon icon) {
        messages.push_back({text, icon});
    });
    previousQuestions = platform::setQuestionSink([this](const QString&) { return answer; });
}

MessageRecorder::~MessageRecorder()
{
    // Each recorder restores only what it replaced, so nested recorders must end in reverse order.
    platform::setMessageSink(std::move(previous));
    platform::setQuestionSink(std::move(previousQuestions));
}

std::vector<QString> MessageRecorder::texts() const
{
    std::vector<QString> t;
    for (const auto& m : messages)
        t.push_back(m.text);
    return t;
}
