#pragma once
// Records what the program hands to the desktop (web pages, mail addresses,
// files) while it lives, in place of opening them: a desktop that takes
// everything, or, made with `accepted` false, one without a viewer for anything.
#include "platform/Shell.h"

#include <QList>
#include <QUrl>

class OpenUrlRecorder {
public:
    explicit OpenUrlRecorder(bool accepted = true)
        : FPrevious(platform::setOpenUrlHandler([this, accepted](const QUrl& url) {
              Opened << url;
              return accepted;
          }))
    {
    }
    ~OpenUrlRecorder() { platform::setOpenUrlHandler(FPrevious); }
    OpenUrlRecorder(const OpenUrlRecorder&) = delete;
    OpenUrlRecorder& operator=(const OpenUrlRecorder&) = delete;

    QList<QUrl> Opened;

private:
    platform::OpenUrlHandler FPrevious;
};
