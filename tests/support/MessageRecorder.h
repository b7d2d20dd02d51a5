#pragma once
// Records the messages the programs show instead of showing them, for as long as
// it lives; a question is recorded too and answered with `answer`.
#include "platform/Dialogs.h"

#include <QString>
#include <vector>

struct RecordedMessage {
    QString text;
    platform::MessageIcon icon;
};

class MessageRecorder {
public:
    MessageRecorder();
    ~MessageRecorder();
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    std::vector<RecordedMessage> messages;
    std::vector<QString> texts() const;
    bool answer = false;

private:
    platform::MessageSink previous;
    platform::QuestionSink previousQuestions;
};
