#pragma once

// The controls of a write window as a test reaches them: by the design's names, through
// Qt's own lookup, as a user finds them on the screen.
#include "Controls.h"

#include "windows/frame/CommonMenus.h"
#include "windows/kit/LimitedLineEdit.h"
#include "windows/kit/LimitedTextEdit.h"
#include "windows/write/REPLY.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVector>

#include <algorithm>

namespace writeControls {

// The items that share one design name, by their "index" property.
inline QVector<QAction*> items(const QObject* window, const char* name)
{
    QVector<QAction*> found;
    if (window)
        found = window->findChildren<QAction*>(QLatin1String(name));
    std::sort(found.begin(), found.end(), [](const QAction* a, const QAction* b) {
        return a->property("index").toInt() < b->property("index").toInt();
    });
    return found;
}

using windows::frmReply;
using windows::LimitedLineEdit;
using windows::LimitedTextEdit;

inline LimitedLineEdit* txtSubject(const frmReply* w)
{
    return control<LimitedLineEdit>(w, "txtSubject");
}
inline LimitedLineEdit* txtFrom(const frmReply* w)
{
    return control<LimitedLineEdit>(w, "txtFrom");
}
inline LimitedLineEdit* txtDate(const frmReply* w)
{
    return control<LimitedLineEdit>(w, "txtDate");
}
inline LimitedLineEdit* txtTo(const frmReply* w) { return control<LimitedLineEdit>(w, "txtTo"); }
inline LimitedLineEdit* txtCC(const frmReply* w) { return control<LimitedLineEdit>(w, "txtCC"); }
inline LimitedTextEdit* txtMail(const frmReply* w)
{
    return control<LimitedTextEdit>(w, "txtMail");
}
inline QLabel* lblCC(const frmReply* w) { return control<QLabel>(w, "lblCC"); }
inline QLabel* lblAttachFile(const frmReply* w) { return control<QLabel>(w, "lblAttachFile"); }
inline QPushButton* cmdAddtoQueue(const frmReply* w)
{
    return control<QPushButton>(w, "cmdAddtoQueue");
}
inline QPushButton* cmdSaveArchive(const frmReply* w)
{
    return control<QPushButton>(w, "cmdSaveArchive");
}
inline QPushButton* cmdAttachFile(const frmReply* w)
{
    return control<QPushButton>(w, "cmdAttachFile");
}
// One of the four lines that frame the header field with the focus.
inline QWidget* focusLine(const frmReply* w, const char* name) { return control<QWidget>(w, name); }

inline QAction* mnuFileSaveArchive(const frmReply* w)
{
    return control<QAction>(w, "mnuFileSaveArchive");
}
inline QAction* mnuFileSaveAs(const frmReply* w) { return control<QAction>(w, "mnuFileSaveAs"); }
inline QAction* mnuFileClose(const frmReply* w) { return control<QAction>(w, "mnuFileClose"); }
inline QMenu* mnuEdit(const frmReply* w) { return control<QMenu>(w, "mnuEdit"); }
inline QAction* mnuEditPQ(const frmReply* w) { return control<QAction>(w, "mnuEditPQ"); }
inline QAction* mnuEditAddTime(const frmReply* w) { return control<QAction>(w, "mnuEditAddTime"); }
inline QAction* mnuEditTab(const frmReply* w) { return control<QAction>(w, "mnuEditTab"); }
inline QAction* mnuEditHyphen2(const frmReply* w) { return control<QAction>(w, "mnuEditHyphen2"); }
inline QAction* mnuAddressUse(const frmReply* w) { return control<QAction>(w, "mnuAddressUse"); }
inline QAction* mnuMailWrite(const frmReply* w) { return control<QAction>(w, "mnuMailWrite"); }
inline QVector<QAction*> mnuEditPQItem(const frmReply* w) { return items(w, "mnuEditPQItem"); }
inline QVector<QAction*> mnuEditAddSigItem(const frmReply* w)
{
    return items(w, "mnuEditAddSigItem");
}
// The Edit menu's clipboard items by EditItem.
inline windows::EditMenuItems mnuEditItem(const frmReply* w)
{
    windows::EditMenuItems found;
    for (QAction* item : items(w, "mnuEditItem"))
        found[windows::EditItem(item->property("index").toInt())] = item;
    return found;
}

// The open write window at `position` in the frame's order, or nullptr.
inline frmReply* writeWindowAt(int position) { return windows::writeWindows().value(position); }
// Its queue state.
inline store::WriteInfoRecord& writeInfoAt(int position)
{
    return windows::writeWindows().at(position)->writeInfo();
}
// The number of open write windows.
inline int writeWindowCount() { return int(windows::writeWindows().size()); }

} // namespace writeControls
