#pragma once

#include <QDialog>
#include <QStringList>

class QListWidget;
class QListWidgetItem;
class QPushButton;

// The dialog in which the user picks the address list to edit or to use in a letter.
namespace windows {

inline constexpr int HelpAddressBook = 110;

// The address list chooser: the lists of the archive directory, sorted; OK takes
// the selected list into AddressListName (and its file into AddressListFile),
// Cancel or OK without a selection sets DialogCancelled. Shown modal by the
// caller, with the caption of the caller's purpose.
class AddressBook : public QDialog {
    Q_OBJECT
public:
    explicit AddressBook(QWidget* parent = nullptr);

    QListWidget* lstAddressLists;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

    void cmdOK_Click();
    void cmdCancel_Click();

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    void Form_Load();
};

// Runs the chooser modal with `caption`; the result is in the shared values.
void showAddressBook(const QString& caption);

} // namespace windows
