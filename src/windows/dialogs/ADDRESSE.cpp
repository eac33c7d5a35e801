#include "windows/dialogs/ADDRESSE.h"

#include "windows/dialogs/ADDRESSB.h"
#include "windows/dialogs/ENTERSCR.h"
#include "windows/frame/Commands.h"
#include "windows/frame/MDIWAOLM.h"
#include "windows/kit/BorderLines.h"
#include "windows/kit/DesignKit.h"
#include "windows/kit/HelpContext.h"
#include "windows/write/REPLY.h"

#include "addresses/AddressLists.h"
#include "config/Ini.h"
#include "config/Settings.h"
#include "platform/ErrorNumbers.h"
#include "platform/Platform.h"
#include "store/MailState.h"
#include "store/Queue.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QWindow>

namespace windows {

namespace {

    // Design of the editor, in twips (client area 5055 x 3255).
    constexpr int ClientWidth = 5055, ClientHeight = 3255;

    const QString CaptionAdd = QStringLiteral("&Add");
    const QString CaptionReplace = QStringLiteral("&Replace");
    const QString CaptionSelectAll = QStringLiteral("&Select All");
    const QString CaptionAddSender = QStringLiteral("Add &Sender");

    QPointer<Addresses> g_editor;

    QPushButton* makeButton(const QString& caption, const char* name, int top, QWidget* parent)
    {
        auto* button = new QPushButton(caption, parent);
        button->setObjectName(QLatin1String(name));
        button->setGeometry(twipsRect(3720, top, 1095, 375));
        return button;
    }

} // namespace

Addresses* addressEditor() { return g_editor.data(); }

Addresses::Addresses(QWidget* parent)
    : QDialog(parent,
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setFixedSize(twipsToPixelsX(ClientWidth), twipsToPixelsY(ClientHeight));

    lstAddresses = new QListWidget(this);
    lstAddresses->setObjectName(QStringLiteral("lstAddresses"));
    lstAddresses->setGeometry(twipsRect(240, 240, 3255, 2055));
    lstAddresses->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstAddresses->setUniformItemSizes(true); // keeps a list of thousands quick

    lblAddresses = new QLabel(QStringLiteral("Address:"), this);
    lblAddresses->setObjectName(QStringLiteral("lblAddresses"));
    lblAddresses->setGeometry(twipsRect(240, 2400, 855, 255));

    txtAddress = new QLineEdit(this);
    txtAddress->setObjectName(QStringLiteral("txtAddress"));
    txtAddress->setGeometry(twipsRect(240, 2655, 3255, 285));

    cmdOkay = makeButton(QStringLiteral("&OK"), "cmdOkay", 240, this);
    cmdSelectAll = makeButton(CaptionSelectAll, "cmdSelectAll", 720, this);
    cmdEditName = makeButton(QStringLiteral("&Edit"), "cmdEditName", 1200, this);
    cmdAdd = makeButton(CaptionAdd, "cmdAdd", 1680, this);
    cmdDelete = makeButton(QStringLiteral("&Delete"), "cmdDelete", 2160, this);
    cmdCancel = makeButton(QStringLiteral("&Cancel"), "cmdCancel", 2640, this);
    cmdEditName->hide();
    cmdEditName->setEnabled(false);
    cmdAdd->hide();
    cmdDelete->hide();
    setDefaultButton(cmdOkay);

    setTabOrder(lstAddresses, txtAddress);
    setTabOrder(txtAddress, cmdOkay);
    setTabOrder(cmdOkay, cmdSelectAll);
    setTabOrder(cmdSelectAll, cmdEditName);
    setTabOrder(cmdEditName, cmdAdd);
    setTabOrder(cmdAdd, cmdDelete);
    setTabOrder(cmdDelete, cmdCancel);

    connect(txtAddress, &QLineEdit::textChanged, this, &Addresses::txtAddress_Change);
    connect(cmdAdd, &QPushButton::clicked, this, &Addresses::cmdAdd_Click);
    // A click or a move with the keys selects an entry; the focus alone does not.
    connect(lstAddresses, &QListWidget::itemSelectionChanged, this, [this] {
        if (!lstAddresses->selectedItems().isEmpty())
            lstAddresses_Click();
    });
    connect(lstAddresses, &QListWidget::itemDoubleClicked, this, &Addresses::cmdOkay_Click);
    connect(cmdEditName, &QPushButton::clicked, this, &Addresses::cmdEditName_Click);
    connect(cmdDelete, &QPushButton::clicked, this, &Addresses::cmdDelete_Click);
    connect(cmdSelectAll, &QPushButton::clicked, this, &Addresses::cmdSelectAll_Click);
    connect(cmdOkay, &QPushButton::clicked, this, &Addresses::cmdOkay_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &Addresses::cmdCancel_Click);

    installBorderLines(this);
    setHelpContext(this, HelpAddresses);
    Form_Load();
}

Addresses::~Addresses()
{
    // Unload.
    addresses::AddressesOpen = false;
}

void Addresses::Form_Load()
{
    g_editor = this;
    addresses::AddressesOpen = true;
    const bool senderOffered = store::IncomingUpper > -1;

    switch (addresses::AddressListMode) {
    case addresses::ModeEdit:
        loadList();
        cmdEditName->show();
        cmdAdd->show();
        cmdDelete->show();
        cmdSelectAll->setText(CaptionAddSender);
        cmdSelectAll->setVisible(senderOffered);
        setWindowTitle(addresses::AddressListName);
        break;
    case addresses::ModeUse:
        loadList();
        lblAddresses->hide();
        txtAddress->hide();
        cmdSelectAll->setText(CaptionSelectAll);
        setWindowTitle(addresses::AddressListName);
        break;
    default:
        cmdAdd->show();
        cmdDelete->show();
        cmdEditName->show();
        cmdSelectAll->setText(CaptionAddSender);
        cmdSelectAll->setVisible(senderOffered);
        break;
    }
}

void Addresses::loadList()
{
    const QStringList loaded
        = addresses::sortedEntries(addresses::loadAddressList(editedListFile()));
    lstAddresses->addItems(loaded);
    lstAddresses->setCurrentItem(nullptr);
}

QString Addresses::editedListFile() const
{
    if (!addresses::AddressListFile.isEmpty())
        return addresses::AddressListFile;
    return addresses::addressListPath(addresses::AddressListName);
}

QString Addresses::newListFile() const
{
    const QString name = windowTitle();
    QStringList files;
    if (addresses::listAddressFiles(files) == platform::ErrNone) {
        for (const QString& file : std::as_const(files)) {
            if (addresses::listNameOfFile(file).compare(name, Qt::CaseInsensitive) == 0)
                return platform::joinPath(config::User.ArchivePath, file);
        }
    }
    return addresses::addressListPath(name);
}

QStringList Addresses::entries() const
{
    QStringList result;
    result.reserve(lstAddresses->count());
    for (int row = 0; row < lstAddresses->count(); ++row)
        result.append(lstAddresses->item(row)->text());
    return result;
}

QWidget* Addresses::focusTarget() const
{
    if (addresses::AddressListMode == addresses::ModeUse)
        return lstAddresses;
    return txtAddress;
}

void Addresses::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Always on top once the native window exists, as the old editor made itself topmost.
    if (QWindow* window = windowHandle())
        window->setFlags(window->flags() | Qt::WindowStaysOnTopHint);
    focusTarget()->setFocus();
}

void Addresses::setDefaultButton(QPushButton* button)
{
    for (QPushButton* other : { cmdOkay, cmdAdd })
        other->setDefault(other == button);
}

void Addresses::addEntry(const QString& text)
{
    const int row = addresses::sortedInsertPosition(entries(), text);
    lstAddresses->insertItem(row, text);
}

void Addresses::txtAddress_Change()
{
    if (addresses::AddressListMode == addresses::ModeUse)
        return;
    setDefaultButton(txtAddress->text().isEmpty() ? cmdOkay : cmdAdd);
}

void Addresses::cmdAdd_Click()
{
    const QString text = txtAddress->text();
    if (cmdAdd->text() == CaptionReplace) {
        // The entry that "&Edit" took into the box is replaced; if it has been
        // deleted meanwhile, or the box was emptied, nothing is lost: the text
        // becomes a new entry, and an empty box leaves the list as it is.
        const int row = m_editing ? lstAddresses->row(m_editing) : -1;
        if (!text.isEmpty()) {
            if (row >= 0)
                delete lstAddresses->takeItem(row);
            addEntry(text);
        }
        m_editing = nullptr;
        txtAddress->clear();
        cmdAdd->setText(CaptionAdd);
    } else {
        if (!text.isEmpty())
            addEntry(text);
        txtAddress->clear();
    }
    txtAddress->setFocus();
}

void Addresses::lstAddresses_Click() { cmdEditName->setEnabled(true); }

void Addresses::cmdEditName_Click()
{
    QListWidgetItem* current = lstAddresses->currentItem();
    if (!current)
        return;
    m_editing = current;
    txtAddress->setText(current->text());
    cmdAdd->setText(CaptionReplace);
    txtAddress->setFocus();
}

void Addresses::cmdDelete_Click()
{
    for (int row = lstAddresses->count() - 1; row >= 0; --row) {
        QListWidgetItem* item = lstAddresses->item(row);
        if (!item->isSelected())
            continue;
        if (item == m_editing)
            m_editing = nullptr;
        delete lstAddresses->takeItem(row);
    }
    // Nothing is current after a deletion, so "&Edit" has nothing to take.
    lstAddresses->setCurrentItem(nullptr);
    lstAddresses->clearSelection();
    cmdEditName->setEnabled(false);
}

void Addresses::cmdSelectAll_Click()
{
    if (cmdSelectAll->text() == CaptionAddSender) {
        txtAddress->setText(readWindowSender());
        if (!txtAddress->text().isEmpty())
            cmdAdd->setFocus();
        else
            txtAddress->setFocus();
        return;
    }
    lstAddresses->selectAll();
    cmdOkay->setFocus();
}

void Addresses::Form_Click() { focusTarget()->setFocus(); }

void Addresses::cmdOkay_Click()
{
    switch (addresses::AddressListMode) {
    case addresses::ModeUse: {
        QStringList picked;
        for (int row = 0; row < lstAddresses->count(); ++row) {
            if (lstAddresses->item(row)->isSelected())
                picked.append(lstAddresses->item(row)->text());
        }
        if (picked.isEmpty())
            return;
        addresses::PickedAddresses = addresses::joinPicked(picked);
        // The write window may have been closed while the editor was open.
        store::AddressFields* target
            = m_targetGuarded && !m_targetWindow ? nullptr : m_targetFields;
        if (target) {
            target->setTo(addresses::appendToField(target->to(), addresses::PickedAddresses));
            // The splitter runs only for a long pick; a long To that a few short
            // addresses were added to keeps them, and the queue's own check splits
            // it when the letter is handed over.
            if (addresses::PickedAddresses.size() > addresses::MaxToLength)
                store::SplitAddresses(*target);
        }
        closeEditor();
        return;
    }
    case addresses::ModeEdit:
        if (lstAddresses->count() == 0) {
            const platform::Answer answer
                = platform::message(QStringLiteral("Do you want to delete this address list?"),
                    config::MsgTitle, platform::Icon::Question, platform::Buttons::YesNoCancel);
            if (answer == platform::Answer::Yes)
                addresses::deleteAddressList(editedListFile());
            closeEditor();
            return;
        }
        if (addresses::saveAddressList(editedListFile(), entries()))
            closeEditor();
        return;
    default:
        if (lstAddresses->count() == 0)
            return;
        if (addresses::saveAddressList(newListFile(), entries()))
            closeEditor();
        return;
    }
}

void Addresses::cmdCancel_Click() { closeEditor(); }

void Addresses::closeEditor()
{
    addresses::AddressesOpen = false;
    g_editor = nullptr;
    hide();
    deleteLater();
}

void Addresses::mousePressEvent(QMouseEvent* event)
{
    QDialog::mousePressEvent(event);
    Form_Click();
}

void Addresses::closeEvent(QCloseEvent* event)
{
    // The editor has no control box; a close from outside (the window manager)
    // is a Cancel: nothing is saved.
    event->ignore();
    cmdCancel_Click();
}

void Addresses::reject()
{
    // Escape is not a Cancel button here: typing in the box must not be lost to it.
}

// ---- The Address Books menu's commands ----

void SetMenu(const AddressMenuItems& items)
{
    const bool listsExist = !addresses::AddressesOpen && addresses::addressListsExist();
    if (items.create)
        items.create->setEnabled(!addresses::AddressesOpen);
    if (items.edit)
        items.edit->setEnabled(listsExist);
    if (items.use)
        items.use->setEnabled(listsExist);
}

namespace {
    QWidget* editorParent()
    {
        if (MDIWaolMail* frame = existingMainFrame())
            return frame;
        return QApplication::activeWindow();
    }
}

void Addresses::setTarget(store::AddressFields* fields, QObject* window)
{
    m_targetFields = fields;
    m_targetWindow = window;
    m_targetGuarded = window != nullptr;
}

void NewAddressList()
{
    const QString name = EnterScreenName::askNewAddressListName(editorParent());
    // The dialog refuses device names already; a list must never be named after one.
    if (name.isEmpty() || config::isReservedDeviceName(name))
        return;
    addresses::AddressListMode = addresses::ModeNew;
    addresses::AddressListName.clear();
    addresses::AddressListFile.clear();
    auto* editor = new Addresses(editorParent());
    editor->setWindowTitle(name);
    editor->show();
}

void UseAddressList(frmReply* writeWindow)
{
    addresses::AddressListName.clear();
    addresses::AddressListFile.clear();
    addresses::AddressListMode = addresses::ModeUse;
    addresses::PickedAddresses.clear();
    config::DialogCancelled = false;
    showAddressBook(QStringLiteral("Postlyne! Address Books"));
    if (config::DialogCancelled)
        return;
    auto* editor = new Addresses(editorParent());
    editor->setTarget(writeWindow, writeWindow);
    editor->show();
}

void EditAddressList()
{
    addresses::AddressListMode = addresses::ModeEdit;
    addresses::AddressListName.clear();
    addresses::AddressListFile.clear();
    config::DialogCancelled = false;
    showAddressBook(QStringLiteral("Edit Address Lists"));
    if (config::DialogCancelled)
        return;
    auto* editor = new Addresses(editorParent());
    editor->show();
}

} // namespace windows
