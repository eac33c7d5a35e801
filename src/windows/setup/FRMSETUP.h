#pragma once

#include "windows/setup/FRMUSRST.h"

#include "config/Ini.h"
#include "platform/ProgramFiles.h"

#include <QDialog>
#include <QString>

#include <optional>

class QComboBox;
class QLabel;
class QPushButton;

// The setup dialog: the list of screen names, with the writing of the settings
// file's "Users" section and of the preferences confirmed in frmUserSetup.
namespace windows {

// Where this program is: its own files beside the executable, else in the installation's data
// folder.
platform::ProgramPlace thisProgram();

class frmSetup : public QDialog {
    Q_OBJECT
public:
    // `program`: where the program's own files are (the first-run letter), and so which
    // folders the preferences offer.
    explicit frmSetup(platform::ProgramPlace program = thisProgram(), QWidget* parent = nullptr);
    ~frmSetup() override;

    // Shows the dialog modal; the preferences dialog it opens for Add and Edit is
    // shown in its place, and the dialog comes back after it. Returns when it closes, with
    // Cancelled when the user cancelled it.
    config::SetupAnswer showModal();
    // The repairs' entry: CurrentScreenName in the box, the Edit action performed.
    void prepareEditOfCurrentName();

    // The screen-name box, as a caller puts a name into it before showing the dialog.
    void setScreenName(const QString& name);
    // Names in the drop-down list, in list order.
    QStringList listedNames() const;
    bool setupDirty() const { return m_setupDirty; }
    // The screen name the preferences were last opened for, or that Delete was pressed for.
    QString editScreenName() const { return m_editScreenName; }

    // Writes the section of `name` from `settings`, adding the name to "Users" and to the
    // list when it is new. False when the name cannot be stored or a write failed; the user
    // has been told.
    bool SaveUserSettings(const QString& name, const PendingUserSettingsRecord& settings);

    // The handlers, named as the design names them.
    void cboUsers_Change();
    void cboUsers_Click(int index);
    void cmdAddUser_Click();
    void cmdEditUser_Click();
    void cmdDeleteUser_Click();
    void cmdOK_Click();
    void cmdCancel_Click();
    // Applies the preferences confirmed for `name`: Edit and Add disabled, OK enabled, and
    // the settings kept for OK to write.
    void preferencesConfirmed(const QString& name, const PendingUserSettingsRecord& settings);

    static constexpr int HelpContext = 160;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Next { Stay, Preferences };

    QLabel* lblUser;
    QComboBox* cboUsers;
    QPushButton* cmdAddUser;
    QPushButton* cmdEditUser;
    QPushButton* cmdDeleteUser;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;
    QLabel* lblSetupHelp;

    void Form_Load();
    void showPreferences();
    void showAddCaption(const QString& name);
    // The name the closing check and the reload are for (see the definition).
    QString nameToCheck() const;
    // The closing check: the settings of `name` as stored, when they pass.
    std::optional<config::UserSettings> closingCheck(const QString& name);
    void closeChecked();

    platform::ProgramPlace m_place;
    bool m_setupDirty = false;
    QString m_editScreenName;
    // The preferences confirmed last in this run of the dialog, in the form they are written.
    PendingUserSettingsRecord m_pending;
    // The name SaveUserSettings stored last in this run of the dialog.
    QString m_savedName;
    Next m_next = Next::Stay;
    bool m_helpAfterPreferences = false;
};

// Copies the first-run letter "readme.txt" from the program's directory into the
// archive directory as a letter kept for the next session, unless letters are there already.
// The letter appears whole or not at all. The first run is over when there is no letter to
// show (letters were there, or the copy failed).
void CopyFirstRunLetter(const QString& programDirectory);

// The setup dialogs as the log-in and VerifyIniInfo open them, for a program in `place`.
config::SetupDialogs setupDialogs(const platform::ProgramPlace& place);

} // namespace windows
