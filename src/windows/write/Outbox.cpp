/*
 * Shows the letters waiting to go out in a table the user can sort, and hands opening and
 * discarding to each letter's own write window. The rows run from OutboxModel through a sorting
 * proxy to the view, so the row numbers passed between the methods are view rows, and letterAt
 * turns them back into model rows. Discarding does not touch the table: the closing write window
 * reports a change, and the model then drops its row. showOutbox finishes the queue's restore
 * before it builds the window or brings the open one forward.
 */
#include "windows/write/Outbox.h"

#include "windows/frame/Commands.h"
#include "windows/frame/CommonMenus.h"
#include "windows/kit/DesignKit.h"
#include "windows/kit/HelpContext.h"
#include "windows/write/OldMail.h"
#include "windows/write/REPLY.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

namespace windows {

frmOutbox::frmOutbox(QWidget* parent)
    : MdiChild(parent)
    , m_model(new OutboxModel(this))
    , m_sorted(new QSortFilterProxyModel(this))
    , m_view(new QTableView(this))
{
    setObjectName(QStringLiteral("frmOutbox"));
    setWindowTitle(OutboxCaption);
    setAttribute(Qt::WA_DeleteOnClose);
    setHelpContext(this, HelpOutbox);

    m_sorted->setSourceModel(m_model);
    m_sorted->setSortRole(OutboxModel::SortRole);
    m_view->setObjectName(QStringLiteral("lstOutbox"));
    m_view->setModel(m_sorted);
    m_view->setSortingEnabled(true);
    // Ascending puts the longest queued letter first among those with a queue file. The proxy
    // sorts by SortRole, so times are compared as times and not as the locale's text.
    m_view->sortByColumn(OutboxModel::QueuedColumn, Qt::AscendingOrder);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setAlternatingRowColors(true);
    m_view->verticalHeader()->hide();
    m_view->horizontalHeader()->setStretchLastSection(true);
    m_view->setWordWrap(false);

    cmdOpen = new QPushButton(QStringLiteral("&Open Letter"), this);
    cmdOpen->setObjectName(QStringLiteral("cmdOpen"));
    cmdDiscard = new QPushButton(QStringLiteral("&Discard Letter..."), this);
    cmdDiscard->setObjectName(QStringLiteral("cmdDiscard"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdOpen);
    buttons->addWidget(cmdDiscard);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_view);
    layout->addLayout(buttons);

    QMenuBar* bar = m_menuBar;
    addFileMenu(bar, this, MenuOwner::TextWindow);
    addMailMenu(bar, this);
    addWindowMenu(bar, this, MenuOwner::TextWindow);
    addConnectMenu(bar, this);
    addAddressMenu(bar, this);
    addHelpMenu(bar, this, MenuOwner::TextWindow);

    // The view hands over an index of the proxy, so its row is already a view row, as openLetter
    // expects.
    connect(m_view, &QTableView::activated, this,
        [this](const QModelIndex& index) { openLetter(index.row()); });
    connect(cmdOpen, &QPushButton::clicked, this, [this] { openLetter(currentRow()); });
    connect(cmdDiscard, &QPushButton::clicked, this, [this] { discardLetter(currentRow()); });
    // This must follow setModel, which gives the view a new selection model; a connection made
    // earlier would listen to the old one.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        &frmOutbox::updateButtons);
    // Row numbers shift when rows come or go, so the buttons are judged again once the proxy has
    // settled. When the last row goes, no current row is left and both are disabled.
    connect(m_sorted, &QAbstractItemModel::rowsRemoved, this, &frmOutbox::updateButtons);
    connect(m_sorted, &QAbstractItemModel::rowsInserted, this, &frmOutbox::updateButtons);
    // The columns fit what they hold; the state column fits every state from the start.
    connect(m_sorted, &QAbstractItemModel::rowsInserted, this, &frmOutbox::fitColumns);
    connect(m_sorted, &QAbstractItemModel::dataChanged, this, &frmOutbox::fitColumns);
    // The model filled itself in its constructor, before any of these connections existed, so the
    // first rows need both calls made by hand.
    updateButtons();
    fitColumns();
}

void frmOutbox::fitColumns()
{
    m_view->resizeColumnsToContents();
    int widest = 0;
    for (OutboxState state :
        { OutboxState::Queued, OutboxState::HeldBack, OutboxState::Kept, OutboxState::Typed })
        widest = qMax(widest, m_view->fontMetrics().horizontalAdvance(outboxStateText(state)));
    // The text width alone leaves no room for the cell's margins. With a focus margin of 3 the
    // padding is 2 * 3 + 12 = 18 pixels, so a widest text of 200 asks for a section of 218.
    const int padding
        = 2 * m_view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_view) + 12;
    // The larger width wins, so a heading or content wider than the state texts is not cut.
    m_view->horizontalHeader()->resizeSection(OutboxModel::StateColumn,
        qMax(m_view->horizontalHeader()->sectionSize(OutboxModel::StateColumn), widest + padding));
}

// A row of -1, which currentRow gives when nothing is chosen, makes an invalid index and so
// nullptr. The result is also nullptr when the write window has been destroyed but the model has
// not refreshed yet, so callers must test it.
frmReply* frmOutbox::letterAt(int viewRow) const
{
    const QModelIndex index = m_sorted->mapToSource(m_sorted->index(viewRow, 0));
    return index.isValid() ? m_model->rowAt(index.row()).window.data() : nullptr;
}

int frmOutbox::currentRow() const
{
    const QModelIndex current = m_view->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void frmOutbox::updateButtons()
{
    const bool chosen = letterAt(currentRow()) != nullptr;
    cmdOpen->setEnabled(chosen);
    cmdDiscard->setEnabled(chosen);
}

void frmOutbox::openLetter(int viewRow)
{
    frmReply* window = letterAt(viewRow);
    if (!window)
        return;
    // First out of its icon and to the front, then made the active child of the frame;
    // activateWindow last brings the top-level window that holds it to the user.
    window->restoreNormal();
    activateChildWindow(window);
    window->activateWindow();
}

void frmOutbox::discardLetter(int viewRow)
{
    // Held as a QPointer because the call below can close the window, which deletes itself on
    // closing. A "No" to the question leaves the queue file, the window and the row as they were.
    QPointer<frmReply> window = letterAt(viewRow);
    if (!window)
        return;
    // The letter's own "&Close Write Window": the question, its queue file, its window.
    window->mnuFileClose_Click();
}

void frmOutbox::keyPressEvent(QKeyEvent* event)
{
    // Delete discards only while the table has the focus; from a button, the key takes the usual
    // way through MdiChild.
    if (event->key() == Qt::Key_Delete && m_view->hasFocus()) {
        discardLetter(currentRow());
        return;
    }
    MdiChild::keyPressEvent(event);
}

frmOutbox* outboxWindow()
{
    // The frame's area holds the one Outbox among its children; one that has closed is
    // gone from it once deleted, and is not counted meanwhile.
    for (MdiChild* child : childWindows()) {
        auto* outbox = qobject_cast<frmOutbox*>(child);
        if (outbox && outbox->subWindow() && !outbox->subWindow()->isHidden())
            return outbox;
    }
    return nullptr;
}

void showOutbox()
{
    // Every letter of the queue is listed, also those whose windows the start-up has not
    // built yet.
    finishQueueRestore();
    // Looked up after the restore, because a new frmOutbox reads the write windows in its
    // constructor and so lists the restored letters at once.
    frmOutbox* outbox = outboxWindow();
    if (!outbox) {
        outbox = new frmOutbox;
        QMdiSubWindow* sub = addChildWindow(outbox);
        // Wide enough for every column, inside the frame's area, at its top left.
        const QSize room = childWindowRoom().size();
        // At 96 dots per inch, 13500 by 4200 twips come to 900 by 280 pixels; in an area 800
        // pixels wide the window gets 800.
        sub->setGeometry(0, 0, qMin(room.width(), twipsToPixelsX(13500)),
            qMin(room.height(), twipsToPixelsY(4200)));
        sub->show();
    }
    if (QMdiSubWindow* sub = outbox->subWindow()) {
        // Activating alone would leave a minimised Outbox as an icon.
        if (sub->isMinimized())
            sub->showNormal();
        activateChildWindow(outbox);
    }
    // The arrow keys and Delete then work on the list without a click first.
    outbox->view()->setFocus();
}

} // namespace windows
