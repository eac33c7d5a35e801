#pragma once

#include "windows/kit/WindowsState.h"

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

class frmSetup : public QDialog {
    Q_OBJECT
public:
    explicit frmSetup(QWidget* parent = nullptr);
    ~frmSetup() override;

    // Shows the dialog modal; the preferences dialog it opens for Add and Edit is
    // shown in its place, and the dialog comes back after it. Returns when it closes.
    void showModal();
    // RunUserSetup's entry: CurrentScreenName in the box, the Edit action performed.
    void prepareEditOfCurrentName();

    // The screen-name box, as a caller puts a name into it before showing the dialog.
    void setScreenName(const QString& name);
    // Names in the drop-down list, in list order.
    QStringList listedNames() const;
    bool setupDirty() const { return m_setupDirty; }

    // Writes EditScreenName's section from PendingUserSettings, adding the name to
    // "Users" and to the list when it is new. False when the name cannot be stored or a
    // write failed; the user has been told.
    bool SaveUserSettings();

    // The handlers, named as the design names them.
    void cboUsers_Change();
    void cboUsers_Click(int index);
    void cmdAddUser_Click();
    void cmdEditUser_Click();
    void cmdDeleteUser_Click();
    void cmdOK_Click();
    void cmdCancel_Click();
    // Applies a confirmed preferences dialog: Edit and Add disabled, OK enabled.
    void preferencesConfirmed();

    QLabel* lblUser;
    QComboBox* cboUsers;
    QPushButton* cmdAddUser;
    QPushButton* cmdEditUser;
    QPushButton* cmdDeleteUser;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;
    QLabel* lblSetupHelp;

    static constexpr int HelpContext = 160;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Next { Stay, Preferences };

    void Form_Load();
    void showPreferences();
    void showAddCaption(const QString& name);
    // The name the closing check and the reload are for (see the definition).
    QString nameToCheck() const;
    // The closing check: true when the settings of `name` as stored pass.
    bool closingCheck(const QString& name);
    void reloadSettings();
    void closeChecked();

    bool m_setupDirty = false;
    // The name SaveUserSettings stored last in this run of the dialog.
    QString m_savedName;
    Next m_next = Next::Stay;
    bool m_helpAfterPreferences = false;
};

// Copies the first-run letter "readme.txt" from the program's directory into the
// archive directory as a letter kept for the next session, unless letters are there already.
// The letter appears whole or not at all.
void CopyFirstRunLetter();

// The directory of the program's own files ("readme.txt"): beside the executable, else
// the installation's data folder.
QString programDirectory();
// The folders the preferences dialog opens on for a screen name whose settings name none:
// the program's directory for a copy run from its own folder, else the user's own.
platform::DefaultFolders setupDefaultFolders();
// Tests: a program run from its own folder `directory`; empty goes back to the executable's.
void setProgramDirectory(const QString& directory);
// Tests: the program in `place`; nullopt goes back to this process's own.
void setProgramPlace(std::optional<platform::ProgramPlace> place);

// Installs the setup dialogs as config::RunUserSetup and config::runSetupDialog.
// main() calls this before the start-up runs.
void registerSetupDialogs();

} // namespace windows
