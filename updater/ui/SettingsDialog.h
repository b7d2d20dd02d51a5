#pragma once
// The updater's settings dialog ("Настройки"): whether to check at start, what
// to do with the updates found, and how to reach the internet.
#include "updater/core/UpdaterOptions.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QDialogButtonBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTabWidget;

class TfSettins : public QDialog {
    Q_OBJECT
public:
    explicit TfSettins(QWidget* parent = nullptr);

    // The controls from the options; the enabled states follow.
    void Fill(const TUpdaterOptions& Options);
    // The controls back into the options (what OK keeps).
    void Apply(TUpdaterOptions& Options) const;

    QTabWidget* Pages = nullptr;
    QCheckBox* scbUpdateCheck = nullptr;
    QGroupBox* srgUpdateCheckAct = nullptr;
    QButtonGroup* FUpdateCheckAct = nullptr; // ids 0 and 1, the choices of UpdateMode
    QRadioButton* srbProxyNo = nullptr;
    QRadioButton* srbProxyAuto = nullptr;
    QRadioButton* srbProxyManual = nullptr;
    QLineEdit* seProxyServer = nullptr;
    QLineEdit* seProxyPort = nullptr;
    QLineEdit* seProxyLogin = nullptr;
    QLineEdit* seProxyPass = nullptr;
    QCheckBox* scbProxyAuth = nullptr;
    // Says that the stored password could not be read and is kept as it was.
    QLabel* slPasswordKept = nullptr;
    QDialogButtonBox* Buttons = nullptr;

public slots:
    void scbUpdateCheckClick();
    void srbProxyNoClick();
    void srbProxyAutoClick();
    void srbProxyManualClick();

private:
    void SetProxyControlsEnabled(bool Enabled);

    QList<QLabel*> FProxyLabels;
};
