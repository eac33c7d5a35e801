#pragma once

#include "addresses/AddressLists.h"

#include <QDialog>
#include <QStringList>

#include <optional>

class QListWidget;
class QListWidgetItem;
class QPushButton;

// The dialog in which the user picks the address list to edit or to use in a letter.
namespace windows {

inline constexpr int HelpAddressBook = 110;

// The address list chooser: the lists of the archive directory, sorted; OK takes
// the selected list, Cancel or OK without a selection takes none. Shown modal by the
// caller, with the caption of the caller's purpose.
class AddressBook : public QDialog {
    Q_OBJECT
public:
    explicit AddressBook(QWidget* parent = nullptr);

    // The list OK took; none after Cancel, or OK without a selection.
    std::optional<addresses::AddressList> chosenList() const { return m_chosen; }

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    void Form_Load();
    void cmdOK_Click();
    void cmdCancel_Click();

    QListWidget* lstAddressLists;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;
    std::optional<addresses::AddressList> m_chosen;
};

// Runs the chooser modal with `caption`; the list the user chose, or none.
std::optional<addresses::AddressList> showAddressBook(const QString& caption);

} // namespace windows
