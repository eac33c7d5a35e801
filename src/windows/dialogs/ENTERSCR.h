#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

namespace windows {

// The name-entry dialog. At the program's start it asks for the screen name and runs the
// log-in ("Welcome to Postlyne!"); the address lists use it to name a new list
// ("New Address List"). The caption decides the mode, as it always has.
class EnterScreenName : public QDialog {
    Q_OBJECT
public:
    static inline const QString StartUpCaption = QStringLiteral("Welcome to Postlyne!");
    static inline const QString AddressListCaption = QStringLiteral("New Address List");
    static constexpr int StartUpHelpContext = 140;
    static constexpr int AddressListHelpContext = 110;

    explicit EnterScreenName(QWidget* parent = nullptr);

    bool inStartUpMode() const { return windowTitle() == StartUpCaption; }

    // Address-list mode as the address lists open it: OK "&OK", caption "New Address List",
    // label "Enter Name of New List", at most 8 characters, an empty box, help topic 110,
    // and the once-flag of the character message cleared.
    void setAddressListMode();

    // Address-list mode whole: shows the dialog modally and returns the typed name, or an
    // empty one when the user cancelled.
    static QString askNewAddressListName(QWidget* parent = nullptr);

    // The loading steps at the program's start: placed on the screen, help topic 140, and
    // with a screen name from the command line the OK action at once; otherwise shown.
    void startUp(const QString& commandLineName);

    void cmdBegin_Click();
    void cmdCancel_Click();

signals:
    // Start-up mode: Cancel, the program ends without writing anything.
    void programCancelled();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeOnScreen();

    QLabel* lblScreenName;
    QLineEdit* txtScreenName;
    QPushButton* cmdBegin;
    QPushButton* cmdCancel;
    void openMainWindow();

    QWidget* m_lines[4] {};
    bool m_characterMessageShown = false;
};

// Whether the address-list mode accepts the character typed.
bool isAddressListNameCharacter(QChar c);

// The program's start after the single-instance check: the name-entry dialog in start-up
// mode. `commandLineName` is everything after the program's name.
void startProgram(const QString& commandLineName);

} // namespace windows
