/*
 * Builds the settings dialog with an updates tab and a connection tab, and moves TUpdaterOptions
 * into its controls and back. Fill loads the controls and then works out which ones are enabled,
 * and Apply writes them back into the options. The check box and radio button toggles keep the
 * install choice and the proxy fields enabled only when they apply. The constructor ends by
 * filling in the defaults of TUpdaterOptions.
 */
#include "updater/ui/SettingsDialog.h"

#include "platform/Dialogs.h"
#include "platform/TextUtil.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

TfSettins::TfSettins(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fSettins"));
    setWindowTitle(QStringLiteral("Настройки"));

    Pages = new QTabWidget(this);
    auto* updates = new QWidget;
    auto* updatesLayout = new QVBoxLayout(updates);
    // Checked means AutoCheckUpdate is false, so Fill and Apply both invert it.
    scbUpdateCheck = new QCheckBox(QStringLiteral("Не проверять автоматически наличие обновлений"));
    srgUpdateCheckAct = new QGroupBox(QStringLiteral("При обнаружении обновлений: "));
    auto* actLayout = new QVBoxLayout(srgUpdateCheckAct);
    FUpdateCheckAct = new QButtonGroup(this);
    const QString choices[] = {QStringLiteral("Автоматически загружать и устанавливать обновления"),
                               QStringLiteral("Предоставлять выбор действия пользователю")};
    // The button ids 0 and 1 are the UpdateMode values that Fill and Apply exchange.
    for (int i = 0; i < 2; ++i) {
        auto* choice = new QRadioButton(choices[i]);
        FUpdateCheckAct->addButton(choice, i);
        actLayout->addWidget(choice);
    }
    updatesLayout->addWidget(scbUpdateCheck);
    updatesLayout->addWidget(srgUpdateCheckAct);
    updatesLayout->addStretch();
    Pages->addTab(updates, QStringLiteral("Обновления"));

    auto* connection = new QWidget;
    auto* connectionLayout = new QVBoxLayout(connection);
    auto* proxy = new QGroupBox(QStringLiteral("Настройка прокси для доступа в Интернет"));
    auto* proxyLayout = new QVBoxLayout(proxy);
    srbProxyNo = new QRadioButton(QStringLiteral("Не использовать прокси"));
    srbProxyAuto = new QRadioButton(QStringLiteral("Использовать системные настроки прокси"));
    srbProxyManual = new QRadioButton(QStringLiteral("Указать настроки прокси вручную:"));
    // The three radio buttons share one parent box, so Qt keeps at most one of them checked.
    srbProxyNo->setChecked(true);
    for (QRadioButton* b : {srbProxyNo, srbProxyAuto, srbProxyManual})
        proxyLayout->addWidget(b);
    auto* form = new QFormLayout;
    form->setContentsMargins(20, 0, 0, 0);
    // Creates a field, stores it through the reference into the named member, and collects its
    // label so that SetProxyControlsEnabled can enable the label together with its field.
    const auto edit = [&](const char* caption, QLineEdit*& to) {
        to = new QLineEdit;
        auto* label = new QLabel(QString::fromUtf8(caption));
        label->setBuddy(to);
        FProxyLabels << label;
        form->addRow(label, to);
    };
    edit("Сервер:", seProxyServer);
    edit("Порт:", seProxyPort);
    edit("Логин:", seProxyLogin);
    edit("Пароль:", seProxyPass);
    seProxyPass->setEchoMode(QLineEdit::Password);
    // Only Fill shows this label. It is not in FProxyLabels, so it never goes disabled with the
    // proxy fields.
    slPasswordKept = new QLabel(QStringLiteral("Сохранённый пароль прочитать не удалось. Он хранится без изменений, "
                                               "пока не введён новый."));
    slPasswordKept->setObjectName(QStringLiteral("slPasswordKept"));
    slPasswordKept->setWordWrap(true);
    slPasswordKept->hide();
    form->addRow(QString(), slPasswordKept);
    scbProxyAuth = new QCheckBox(QStringLiteral("Аутентификация"));
    form->addRow(QString(), scbProxyAuth);
    proxyLayout->addLayout(form);
    connectionLayout->addWidget(proxy);
    connectionLayout->addStretch();
    Pages->addTab(connection, QStringLiteral("Параметры подключения"));

    Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    platform::nameButtonsInRussian(*Buttons);
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Pages);
    layout->addWidget(Buttons);

    // A radio button's toggled signal fires for the button turned off as well as for the one
    // turned on.
    connect(scbUpdateCheck, &QCheckBox::toggled, this, &TfSettins::scbUpdateCheckClick);
    connect(srbProxyNo, &QRadioButton::toggled, this, &TfSettins::srbProxyNoClick);
    connect(srbProxyAuto, &QRadioButton::toggled, this, &TfSettins::srbProxyAutoClick);
    connect(srbProxyManual, &QRadioButton::toggled, this, &TfSettins::srbProxyManualClick);
    // With the defaults the box starts unchecked, the first choice is selected, the system proxy
    // is chosen, the port is 8080 and the proxy fields are disabled.
    Fill(TUpdaterOptions());
}

void TfSettins::Fill(const TUpdaterOptions& Options)
{
    scbUpdateCheck->setChecked(!Options.AutoCheckUpdate);
    // An UpdateMode above 1 shows as the first choice, and Apply then saves it as 0.
    const int mode = Options.UpdateMode <= 1 ? Options.UpdateMode : 0;
    FUpdateCheckAct->button(mode)->setChecked(true);
    // ProxyMode 1, 2 and any other unknown value show as the system setting. Apply writes that
    // back as 1, so a stored 2 becomes 1 once the dialog is applied.
    switch (Options.ProxyMode) {
    case 0: srbProxyNo->setChecked(true); break;
    case 3: srbProxyManual->setChecked(true); break;
    default: srbProxyAuto->setChecked(true); break;
    }
    seProxyServer->setText(Options.ProxyServer);
    seProxyPort->setText(QString::number(Options.ProxyPort));
    seProxyPass->setText(Options.ProxyPassword);
    // Saving writes a new password in its place, else the stored one as it was.
    slPasswordKept->setVisible(Options.ProxyPassword.isEmpty() && !Options.UnreadPassword.isEmpty());
    seProxyLogin->setText(Options.ProxyLogin);
    scbProxyAuth->setChecked(Options.ProxyAuth);
    // A control that already stood as set sent no signal: the states follow here.
    scbUpdateCheckClick();
    srbProxyManualClick();
}

void TfSettins::Apply(TUpdaterOptions& Options) const
{
    Options.AutoCheckUpdate = !scbUpdateCheck->isChecked();
    // checkedId() is -1 when no button is checked, and that is clamped to 0.
    Options.UpdateMode = quint8(std::max(0, FUpdateCheckAct->checkedId()));
    // If no radio button is checked, ProxyMode keeps its old value.
    if (srbProxyNo->isChecked())
        Options.ProxyMode = 0;
    else if (srbProxyAuto->isChecked())
        Options.ProxyMode = 1;
    else if (srbProxyManual->isChecked())
        Options.ProxyMode = 3;
    Options.ProxyServer = seProxyServer->text();
    // The port text is trimmed before parsing. Text that parseInt32 gives no value for, such as an
    // empty field or "abc", stores 8080, while " 3128 " stores 3128.
    Options.ProxyPort = platform::parseInt32(platform::trimText(seProxyPort->text())).value_or(8080);
    // The password is stored as typed and UnreadPassword is left alone, so an empty field lets
    // Save keep the protected password it could not read.
    Options.ProxyPassword = seProxyPass->text();
    Options.ProxyLogin = seProxyLogin->text();
    Options.ProxyAuth = scbProxyAuth->isChecked();
}

void TfSettins::scbUpdateCheckClick() { srgUpdateCheckAct->setEnabled(!scbUpdateCheck->isChecked()); }

// The fields are disabled only while manual is not checked. Whatever order the toggled signals of
// a switch arrive in, the fields end up enabled exactly when manual is chosen.
void TfSettins::srbProxyNoClick()
{
    if (!srbProxyManual->isChecked())
        SetProxyControlsEnabled(false);
}

// The system-proxy choice disables the fields just as "no proxy" does.
void TfSettins::srbProxyAutoClick() { srbProxyNoClick(); }

void TfSettins::srbProxyManualClick() { SetProxyControlsEnabled(srbProxyManual->isChecked()); }

// The radio buttons stay enabled, and only the four fields, their labels and the authentication
// box follow Enabled.
void TfSettins::SetProxyControlsEnabled(bool Enabled)
{
    for (QLabel* l : FProxyLabels)
        l->setEnabled(Enabled);
    for (QWidget* w : {static_cast<QWidget*>(seProxyServer), static_cast<QWidget*>(seProxyPort),
                       static_cast<QWidget*>(seProxyLogin), static_cast<QWidget*>(seProxyPass),
                       static_cast<QWidget*>(scbProxyAuth)})
        w->setEnabled(Enabled);
}
