#pragma once
// Records what the program hands to the desktop (web pages, mail addresses,
// files) while it lives, in place of opening them.
#include "platform/Shell.h"

#include <QList>
#include <QUrl>

class OpenUrlRecorder {
public:
    OpenUrlRecorder()
        : FPrevious(platform::setOpenUrlHandler([this](const QUrl& url) {
              Opened << url;
              return true;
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
