#pragma once
// What is opened in a folder, and the folder itself, through the kernel's file
// events, while it lives.
#include <QFile>
#include <QStringList>

#include <sys/inotify.h>
#include <unistd.h>

struct Opens {
    int folder = 0;    // openings of the folder itself (each listing opens it)
    QStringList files; // names of the files in it opened, once each opening
};

class FolderOpens {
public:
    explicit FolderOpens(const QString& folder)
        : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)),
          // Closes too: the kernel folds events equal to the one before into one.
          watch_(fd_ >= 0 ? inotify_add_watch(fd_, QFile::encodeName(folder).constData(), IN_OPEN | IN_CLOSE_NOWRITE)
                          : -1)
    {
    }
    ~FolderOpens()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    FolderOpens(const FolderOpens&) = delete;
    FolderOpens& operator=(const FolderOpens&) = delete;

    bool ok() const { return watch_ >= 0; }
    // What was opened since the last call.
    Opens take()
    {
        Opens opens;
        alignas(inotify_event) char buffer[64 * 1024];
        for (;;) {
            const ssize_t n = read(fd_, buffer, sizeof buffer);
            if (n <= 0)
                return opens;
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                if ((e->mask & IN_OPEN) && (e->mask & IN_ISDIR) && e->len == 0)
                    ++opens.folder;
                else if ((e->mask & IN_OPEN) && e->len > 0)
                    opens.files << QFile::decodeName(e->name);
                at += ssize_t(sizeof(inotify_event) + e->len);
            }
        }
    }

private:
    int fd_;
    int watch_;
};
