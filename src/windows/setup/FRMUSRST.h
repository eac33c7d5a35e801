#pragma once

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
class SignaturesBox;

// The preferences dialog of one screen name (EditScreenName): loaded from the
// settings file, confirmed into PendingUserSettings, which the setup dialog writes.
class frmUserSetup : public QDialog {
    Q_OBJECT
public:
    // `namesInSetupList`: how many names the setup dialog's list holds (the
    // auto-logon warning is for setups shared by several names).
    explicit frmUserSetup(int namesInSetupList, QWidget* parent = nullptr);
    ~frmUserSetup() override;

    // Shows the dialog modal; true when the user confirmed it with OK.
    bool showModal();

    void cmdOK_Click();
    void cmdCancel_Click();
    void chkAutoLogon_Click();
    void drvArchive_Change(const QString& root);
    void drvWAOLPath_Change(const QString& root);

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

    static constexpr int HelpContext = 170;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void Form_Load();
    void driveChanged(DriveBox* drive, DirectoryBox* directory, const QString& root);
    bool confirmArchiveName(QLineEdit* box, QString& pending);
    bool confirmArchiveFolder(const QString& folder);

    int m_namesInSetupList;
    QButtonGroup* m_locations;
    QButtonGroup* m_versions;
};

// The typing rules of the preferences dialog's boxes, by character code.
bool isArchiveNameCharacter(QChar c);

} // namespace windows
