#include "windows/dialogs/ADDRESSE.h"

#include "windows/dialogs/ADDRESSB.h"
#include "windows/dialogs/ENTERSCR.h"
#include "windows/frame/Commands.h"
#include "windows/kit/BorderLines.h"
#include "windows/kit/DesignKit.h"
#include "windows/kit/HelpContext.h"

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

    QPushButton* makeButton(const QString& caption, const char* name, int top, QWidget* parent)
    {
        auto* button = new QPushButton(caption, parent);
        button->setObjectName(QLatin1String(name));
        button->setGeometry(twipsRect(3720, top, 1095, 375));
        return button;
    }

} // namespace

Addresses* addressEditor()
{
    // The editor is a window of its own: the application's windows hold it.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* editor = qobject_cast<Addresses*>(window);
        if (editor && editor->isOpen())
            return editor;
    }
    return nullptr;
}

Addresses::Addresses(
    addresses::AddressListMode mode, const addresses::AddressList& list, QWidget* parent)
    : QDialog(parent,
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
    , m_mode(mode)
    , m_list(list)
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

Addresses::~Addresses() = default;

void Addresses::Form_Load()
{
    const bool senderOffered = store::Batch.IncomingUpper > -1;
    setWindowTitle(m_list.name);

    switch (m_mode) {
    case addresses::AddressListMode::Edit:
        loadList();
        cmdEditName->show();
        cmdAdd->show();
        cmdDelete->show();
        cmdSelectAll->setText(CaptionAddSender);
        cmdSelectAll->setVisible(senderOffered);
        break;
    case addresses::AddressListMode::Use:
        loadList();
        lblAddresses->hide();
        txtAddress->hide();
        cmdSelectAll->setText(CaptionSelectAll);
        break;
    case addresses::AddressListMode::New:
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
    if (!m_list.file.isEmpty())
        return m_list.file;
    return addresses::addressListPath(m_list.name);
}

QString Addresses::newListFile() const
{
    const QString& name = m_list.name;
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
    if (m_mode == addresses::AddressListMode::Use)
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
    if (m_mode == addresses::AddressListMode::Use)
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
    switch (m_mode) {
    case addresses::AddressListMode::Use: {
        QStringList picked;
        for (int row = 0; row < lstAddresses->count(); ++row) {
            if (lstAddresses->item(row)->isSelected())
                picked.append(lstAddresses->item(row)->text());
        }
        if (picked.isEmpty())
            return;
        const QString joined = addresses::joinPicked(picked);
        // The write window may have been closed while the editor was open.
        store::AddressFields* target
            = m_targetGuarded && !m_targetWindow ? nullptr : m_targetFields;
        if (target) {
            target->setTo(addresses::appendToField(target->to(), joined));
            // The splitter runs only for a long pick; a long To that a few short
            // addresses were added to keeps them, and the queue's own check splits
            // it when the letter is handed over.
            if (joined.size() > addresses::MaxToLength)
                store::SplitAddresses(*target);
        }
        emit addressesPicked(joined);
        closeEditor();
        return;
    }
    case addresses::AddressListMode::Edit:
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
    case addresses::AddressListMode::New:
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
    m_closing = true;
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
    const bool editorOpen = addressEditor() != nullptr;
    const bool listsExist = !editorOpen && addresses::addressListsExist();
    if (items.create)
        items.create->setEnabled(!editorOpen);
    if (items.edit)
        items.edit->setEnabled(listsExist);
    if (items.use)
        items.use->setEnabled(listsExist);
}

namespace {
    QWidget* editorParent()
    {
        if (QWidget* frame = frameWindow())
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
    auto* editor
        = new Addresses(addresses::AddressListMode::New, { name, QString() }, editorParent());
    editor->show();
}

void UseAddressList(store::AddressFields* fields, QObject* window)
{
    const std::optional<addresses::AddressList> list
        = showAddressBook(QStringLiteral("Postlyne! Address Books"));
    if (!list)
        return;
    auto* editor = new Addresses(addresses::AddressListMode::Use, *list, editorParent());
    editor->setTarget(fields, window);
    editor->show();
}

void EditAddressList()
{
    const std::optional<addresses::AddressList> list
        = showAddressBook(QStringLiteral("Edit Address Lists"));
    if (!list)
        return;
    auto* editor = new Addresses(addresses::AddressListMode::Edit, *list, editorParent());
    editor->show();
}

} // namespace windows
