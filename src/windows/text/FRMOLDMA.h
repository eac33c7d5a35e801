#pragma once

#include "windows/frame/CommonMenus.h"
#include "windows/frame/MdiChild.h"
#include "windows/kit/WindowsState.h"
#include "windows/text/TextFileContent.h"

#include <QString>
#include <QVector>

class QAction;
class QMenu;

// The plain-text windows, in which any text file (a saved letter, an archive) is read and
// edited, and the list of those that are open.
namespace windows {

class LimitedTextEdit;
class frmOldMail;

// A new plain-text window in a new last slot, added to the frame; returns its index.
int NewTextWindow();
// Removes slot `index` after its window has closed: later windows move down one
// slot and get their new index as tag.
void removeTextWindow(int index);

// The help topic of the plain-text window.
inline constexpr int HelpTextWindow = 100;

// The plain-text window: shows a text file, typically a saved letter or an
// archive, lets the user edit it and saves it back or under another name.
class frmOldMail : public MdiChild {
    Q_OBJECT
public:
    explicit frmOldMail(QWidget* parent = nullptr);
    ~frmOldMail() override;

    int helpContext() const override { return HelpTextWindow; }
    // Asks about a changed text; false cancels the close (and a quit with it).
    bool closingDecision(CloseReason reason) override;

    // The slot index this window holds (its Tag as a number).
    int index() const { return Tag.toInt(); }
    QString Tag;

    // Puts a file's text in without marking the window changed. A large text shows
    // its beginning at once and the rest follows in pieces between events, so the
    // window never freezes; until then fileContent() still gives the whole text.
    void setContent(const TextFileContent& content);
    bool isLoading() const { return m_pendingAt < m_pending.size(); }
    // The bytes "&Save" writes, and that the file dialog writes for "Save &As...":
    // the text with one line end at its end (added only when it has none).
    QByteArray fileContent() const;

    // "&Save": true when the text is on the disk afterwards.
    bool save();
    // "Save &As...": true when the file dialog saved the text.
    bool saveAs();

    LimitedTextEdit* txtOldMail;

    // The window's own menu items, for tests and the frame's menu bar.
    QAction* mnuFileClose;
    QAction* mnuFileSave;
    QAction* mnuFileSaveAs;
    QMenu* mnuEdit;
    EditMenuItems mnuEditItem;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildMenus();
    void mnuEdit_Show();
    void mnuEditItem_Click(EditItem index);
    void txtOldMail_Change();
    TextInfoRecord& info();
    const TextInfoRecord& info() const;

    void loadMore();

    bool m_loading = false;
    QString m_pending; // the part of a large file not yet in the field
    qsizetype m_pendingAt = 0;
};

} // namespace windows
