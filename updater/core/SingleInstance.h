#pragma once
// One updater per user. The first copy holds a lock file and listens on a local
// socket, both in a private folder of the user's runtime folder; a copy started
// while it runs asks it to show itself, saying whether the user asked for it,
// and ends. Taking the lock is one atomic
// step, so copies started at the same moment still leave one, and the lock of a
// copy that crashed is taken over.
#include <QObject>
#include <QString>

#include <memory>

// The updater's guard name for an edition, for example "mirv-tl-updater".
QString UpdaterInstanceName(const QString& ProgramName);

class QLocalServer;
class QLockFile;

class TSingleInstance : public QObject {
    Q_OBJECT
public:
    // `Name`: plain ASCII, the name of the private folder.
    explicit TSingleInstance(const QString& Name, QObject* parent = nullptr);
    ~TSingleInstance() override;

    // True for the first copy, which holds the guard from now on; also true (with a
    // warning) when no guard can be set up at all, so the program still runs.
    bool Acquire();
    // For a later copy: asks the first to show itself (`Asked`: the user asked
    // for it, not the main program by itself); false when none answered within
    // `TimeoutMs`.
    bool ActivateFirst(bool Asked = true, int TimeoutMs = 3000);

    // The private folder; empty when it cannot be made safe.
    QString Folder() const;

signals:
    // Another copy asked this one to show itself; `Asked` as it was given.
    void Activated(bool Asked);

private:
    QString FName;
    std::unique_ptr<QLockFile> FLock;
    QLocalServer* FServer = nullptr;
};
