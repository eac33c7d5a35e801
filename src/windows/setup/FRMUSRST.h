#pragma once

#include "windows/setup/SetupSignatures.h"

#include "platform/ProgramFiles.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace windows {

class DirectoryBox;
class DriveBox;

// The preferences confirmed in the preferences dialog, in the form they are written.
struct PendingUserSettingsRecord {
    QString ProgramPath; // directory as chosen, without a trailing '/' (except the root)
    QString AutoLogon; // "true" or "false"
    QString ArchiveIncoming;
    QString ArchiveOutgoing;
    QString ArchivePath;
    QString IncomingArchive;
    QString OutgoingArchive;
    QString MaxArchiveSize; // the digits as typed
    qint16 OnlineButtons = 0; // 0 to 7
    bool Waol20 = false;
    SignatureValues Signatures;
};

// The preferences dialog of one screen name: loaded from the settings file, confirmed
// into a PendingUserSettingsRecord, which the setup dialog writes.
class frmUserSetup : public QDialog {
    Q_OBJECT
public:
    // `namesInSetupList`: how many names the setup dialog's list holds (the auto-logon
    // warning is for setups shared by several names). `program`: where the program is, which
    // decides the folders offered to a name that has none stored. `lastProgramPath`: the client's
    // directory confirmed last in this setup, offered to a name that has none stored.
    frmUserSetup(const QString& screenName, int namesInSetupList,
        const platform::ProgramPlace& program, const QString& lastProgramPath = QString(),
        QWidget* parent = nullptr);
    ~frmUserSetup() override;

    // Shows the dialog modal; the preferences when the user confirmed them with OK.
    std::optional<PendingUserSettingsRecord> showModal();
    // What OK confirmed last.
    const PendingUserSettingsRecord& confirmed() const { return m_confirmed; }

    void cmdOK_Click();
    void cmdCancel_Click();
    void chkAutoLogon_Click();
    void drvArchive_Change(const QString& root);
    void drvWAOLPath_Change(const QString& root);

    static constexpr int HelpContext = 170;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QGroupBox* fraArchive;
    QLabel* lblSaveAll;
    QCheckBox* chkIncoming;
    QLabel* lblInTo;
    QLineEdit* txtInMailFileName;
    QCheckBox* chkOutgoing;
    QLabel* lblOutTo;
    QLineEdit* txtOutMailFileName;
    QLabel* lblArchiveIn;
    QLabel* lblArchivePath;
    DirectoryBox* dirArchive;
    DriveBox* drvArchive;

    QGroupBox* fraOther;
    QCheckBox* chkAutoLogon;
    QLabel* lblMaxFileSize;
    QLineEdit* txtMaxFileSize;
    QGroupBox* fraOnLine;
    QRadioButton* optOnLine[8];

    QGroupBox* fraWaol;
    QLabel* lblVersion;
    QRadioButton* optVersion[2];
    QLabel* lblLocation;
    QLabel* lblProgPath;
    DirectoryBox* dirWAOLPath;
    DriveBox* drvWAOLPath;

    SignaturesBox* fraSignatures;

    QPushButton* cmdOK;
    QPushButton* cmdCancel;
    QLabel* lblUserSetupHelp;
    QLabel* lblGenericHelp;

    void buildControls();
    void Form_Load();
    void driveChanged(DriveBox* drive, DirectoryBox* directory, const QString& root);
    bool confirmArchiveName(QLineEdit* box, QString& pending);
    bool confirmArchiveFolder(const QString& folder);

    QString m_screenName;
    int m_namesInSetupList;
    platform::DefaultFolders m_defaults;
    QString m_lastProgramPath;
    PendingUserSettingsRecord m_confirmed;
    QButtonGroup* m_locations;
    QButtonGroup* m_versions;
};

// The typing rules of the preferences dialog's boxes, by character code.
bool isArchiveNameCharacter(QChar c);

} // namespace windows
