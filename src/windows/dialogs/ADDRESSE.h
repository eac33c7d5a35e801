#pragma once

#include "addresses/AddressLists.h"

#include <QDialog>
#include <QPointer>

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace store {
class AddressFields;
}

// The dialog in which an address list is made, edited, or used to address a letter.
namespace windows {

inline constexpr int HelpAddresses = 120;

// The address list editor, in one of three modes: a new list, editing a list, or
// picking addresses of a list for a letter (use). Not modal and always on top; while
// it is loaded (addressEditor()) the Address Books menus offer no other list action,
// so only one exists at a time.
class Addresses : public QDialog {
    Q_OBJECT
public:
    // Loads the editor in `mode` on `list`: a new list of that name (its caption; the
    // file is found when it is saved), or the chosen list to edit or to pick from.
    Addresses(addresses::AddressListMode mode, const addresses::AddressList& list,
        QWidget* parent = nullptr);
    ~Addresses() override;

    // Use mode: the recipient fields the picked addresses go to, and the window that
    // holds them, so that a window closed while the editor is open is not written to.
    void setTarget(store::AddressFields* fields, QObject* window = nullptr);

    // The entries in list order.
    QStringList entries() const;

    addresses::AddressListMode mode() const { return m_mode; }
    // False once the editor is closing: it is on its way out.
    bool isOpen() const { return !m_closing; }

signals:
    // Use mode: OK took these addresses, joined by commas, into the target.
    void addressesPicked(const QString& picked);

protected:
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void Form_Load();
    void Form_Click();
    void txtAddress_Change();
    void cmdAdd_Click();
    void lstAddresses_Click();
    void cmdEditName_Click();
    void cmdDelete_Click();
    void cmdSelectAll_Click();
    void cmdOkay_Click();
    void cmdCancel_Click();

    void loadList();
    void addEntry(const QString& text);
    void setDefaultButton(QPushButton* button);
    void closeEditor();
    QWidget* focusTarget() const;
    // The file a new list is saved to: an existing list of the same name, whatever
    // the case of its letters, or ArchivePath + name + ".adr".
    QString newListFile() const;
    QString editedListFile() const;

    QListWidget* lstAddresses;
    QLabel* lblAddresses;
    QLineEdit* txtAddress;
    QPushButton* cmdOkay;
    QPushButton* cmdSelectAll;
    QPushButton* cmdEditName;
    QPushButton* cmdAdd;
    QPushButton* cmdDelete;
    QPushButton* cmdCancel;

    const addresses::AddressListMode m_mode;
    const addresses::AddressList m_list;
    bool m_closing = false;
    QListWidgetItem* m_editing = nullptr;
    store::AddressFields* m_targetFields = nullptr;
    QPointer<QObject> m_targetWindow;
    bool m_targetGuarded = false;
};

// The open editor, or nullptr.
Addresses* addressEditor();

} // namespace windows
