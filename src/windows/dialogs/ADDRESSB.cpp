#include "windows/dialogs/ADDRESSB.h"

#include "windows/frame/Commands.h"
#include "windows/kit/BorderLines.h"
#include "windows/kit/DesignKit.h"
#include "windows/kit/HelpContext.h"

#include "addresses/AddressLists.h"
#include "config/Settings.h"
#include "platform/ErrorNumbers.h"
#include "platform/Platform.h"

#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>

namespace windows {

namespace {
    // Design of the chooser, in twips (client area 4215 x 2775).
    constexpr int ClientWidth = 4215, ClientHeight = 2775;

    // The listed file behind a list entry, so the right file is opened whatever the
    // case of its ".adr".
    constexpr int FileNameRole = Qt::UserRole + 1;
}

AddressBook::AddressBook(QWidget* parent)
    : QDialog(parent,
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("Postlyne! Address Books"));
    setFixedSize(twipsToPixelsX(ClientWidth), twipsToPixelsY(ClientHeight));

    lstAddressLists = new QListWidget(this);
    lstAddressLists->setObjectName(QStringLiteral("lstAddressLists"));
    lstAddressLists->setGeometry(twipsRect(240, 240, 2535, 2295));
    lstAddressLists->setSelectionMode(QAbstractItemView::SingleSelection);

    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setGeometry(twipsRect(2955, 240, 1095, 375));
    cmdOK->setDefault(true);

    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setGeometry(twipsRect(2955, 720, 1095, 375));
    cmdCancel->setAutoDefault(false);

    setTabOrder(lstAddressLists, cmdOK);
    setTabOrder(cmdOK, cmdCancel);

    connect(cmdOK, &QPushButton::clicked, this, &AddressBook::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &AddressBook::cmdCancel_Click);
    connect(lstAddressLists, &QListWidget::itemDoubleClicked, this, [this] { cmdOK_Click(); });
    // The focus alone marks an entry without selecting it: only a list the user picked
    // (a click, the arrow keys, Space) is opened, and OK without one is Cancel.

    installBorderLines(this);
    setHelpContext(this, HelpAddressBook);
    Form_Load();
}

void AddressBook::Form_Load()
{
    QStringList files;
    // A failure to list leaves the chooser empty; OK then picks nothing.
    if (addresses::listAddressFiles(files) != platform::ErrNone)
        files.clear();
    QStringList shown;
    for (const QString& file : std::as_const(files)) {
        const QString name = addresses::listNameOfFile(file);
        const int row = addresses::sortedInsertPosition(shown, name);
        shown.insert(row, name);
        auto* item = new QListWidgetItem(name);
        item->setData(FileNameRole, file);
        lstAddressLists->insertItem(row, item);
    }
}

void AddressBook::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    lstAddressLists->setFocus();
}

void AddressBook::cmdOK_Click()
{
    QListWidgetItem* selected = lstAddressLists->selectedItems().value(0);
    if (!selected || selected->text().isEmpty())
        m_chosen.reset();
    else
        m_chosen = addresses::AddressList { selected->text(),
            platform::joinPath(config::User.ArchivePath, selected->data(FileNameRole).toString()) };
    accept();
}

void AddressBook::cmdCancel_Click()
{
    m_chosen.reset();
    QDialog::reject();
}

void AddressBook::reject() { cmdCancel_Click(); }

std::optional<addresses::AddressList> showAddressBook(const QString& caption)
{
    QWidget* parent = QApplication::activeWindow();
    if (!parent)
        parent = frameWindow();
    AddressBook chooser(parent);
    chooser.setWindowTitle(caption);
    runModal(chooser);
    return chooser.chosenList();
}

} // namespace windows
