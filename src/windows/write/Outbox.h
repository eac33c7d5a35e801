#pragma once

#include "windows/frame/MdiChild.h"
#include "windows/write/OutboxModel.h"

class QPushButton;
class QSortFilterProxyModel;
class QTableView;

// The Outbox: a child window of the frame that lists the letters waiting to go out,
// sorted as the user chooses, and opens or discards them.
namespace windows {

class frmReply;

inline const QString OutboxCaption = QStringLiteral("Outbox");
// The Mail menu's help topic serves the Outbox, which its "&Outbox..." opens.
inline constexpr int HelpOutbox = 30;

class frmOutbox : public MdiChild {
    Q_OBJECT
public:
    explicit frmOutbox(QWidget* parent = nullptr);

    int helpContext() const override { return HelpOutbox; }
    bool closingDecision(CloseReason) override { return true; }

    OutboxModel* model() const { return m_model; }
    QTableView* view() const { return m_view; }
    // The letter of a row as the view shows it (sorted), or nullptr.
    frmReply* letterAt(int viewRow) const;

    // Brings the letter's write window back from its icon and activates it.
    void openLetter(int viewRow);
    // Asks "Discard this letter?" as the letter's own window does; Yes discards it.
    void discardLetter(int viewRow);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    int currentRow() const;
    void updateButtons();
    void fitColumns();

    OutboxModel* m_model;
    QSortFilterProxyModel* m_sorted;
    QTableView* m_view;
    QPushButton* cmdOpen;
    QPushButton* cmdDiscard;
};

// "&Outbox..." of the Mail menu: the Outbox, opened or brought forward.
void showOutbox();
// The open Outbox, or nullptr.
frmOutbox* outboxWindow();

} // namespace windows
