#pragma once

#include <QAction>
#include <QKeySequence>
#include <QList>
#include <QString>

#include <array>
#include <functional>
#include <initializer_list>

class QMenu;
class QMenuBar;
class QWidget;

// The menus that the frame and every child window share, built in one place for all of them.
namespace windows {

enum class MenuOwner { Frame, ReadWindow, WriteWindow, TextWindow };

// The menus every menu bar shares. A window builds its bar in menu order by calling
// these in turn, adding its own items to the returned menus where its design puts them:
//   File (10), [Edit (20): the window's own], Mail (30), Window (40),
//   Connect (50), Address Books (60), Help.
// The items act as the frame's commands; `window` is the window that owns the bar
// (its help topic and, for the help search, its selected text).
struct FileMenu {
    QMenu* menu;
    QAction* newItem; // mnuFileNew
    QAction* open; // mnuFileOpen
    QAction* exit; // mnuFileExit
};
// Child windows insert their own items before `exit` (after "&Open...").
FileMenu addFileMenu(QMenuBar* bar, QWidget* window, MenuOwner owner);
// The File items that the read and the write window both have, inserted before `exit`;
// each window connects them to its own commands.
struct LetterFileItems {
    QAction* saveArchive; // mnuFileSaveArchive
    QAction* saveAs; // mnuFileSaveAs
    QAction* close; // mnuFileClose
};
LetterFileItems addLetterFileItems(const FileMenu& file, MenuOwner owner);
// The whole File menu of the read or the write window, kept in the window's mnuFile*
// members; the letter items run the window's commands of the same names.
template <typename LetterWindow>
void addLetterFileMenu(QMenuBar* bar, LetterWindow* window, MenuOwner owner)
{
    const FileMenu file = addFileMenu(bar, window, owner);
    window->mnuFileNew = file.newItem;
    window->mnuFileOpen = file.open;
    window->mnuFileExit = file.exit;
    const LetterFileItems items = addLetterFileItems(file, owner);
    window->mnuFileSaveArchive = items.saveArchive;
    window->mnuFileSaveAs = items.saveAs;
    window->mnuFileClose = items.close;
    QObject::connect(
        items.saveArchive, &QAction::triggered, window, &LetterWindow::cmdSaveArchive_Click);
    QObject::connect(items.saveAs, &QAction::triggered, window, &LetterWindow::mnuFileSaveAs_Click);
    QObject::connect(items.close, &QAction::triggered, window, &LetterWindow::mnuFileClose_Click);
}
// The Edit menu's clipboard items, valued by their place in it.
enum class EditItem { Cut = 0, Copy = 1, Paste = 2, SelectAll = 3 };
// A window's Edit-menu items by EditItem; an item the window does without stays null.
class EditMenuItems {
public:
    QAction*& operator[](EditItem item) { return m_items.at(static_cast<size_t>(item)); }
    QAction* operator[](EditItem item) const { return m_items.at(static_cast<size_t>(item)); }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    std::array<QAction*, 4> m_items {};
};
// The Edit menu with the items "Cu&t", "&Copy", "&Paste" and "Select &All" that `wanted`
// names, in that order. Each is named "mnuEditItem" and carries its place as "index";
// `chosen` is called with the item chosen.
QMenu* addEditMenu(QMenuBar* bar, EditMenuItems& items, std::initializer_list<EditItem> wanted,
    const std::function<void(EditItem)>& chosen);
// Mail menu with "&Write A Letter" (Ctrl+W) first and, after a separator named
// "mnuMailHyphen", "&Outbox..." last; children insert their own items before the separator.
QMenu* addMailMenu(QMenuBar* bar, QWidget* window);
// Window menu: for children the four arrangements, then the list of open child
// windows, a separator and "&Memorize Window Position"; for the frame only the latter.
QMenu* addWindowMenu(QMenuBar* bar, QWidget* window, MenuOwner owner);
QMenu* addConnectMenu(QMenuBar* bar, QWidget* window);
// Address Books menu; the write window's "&Create an Address List..." and "&Edit an Address
// List..." carry the dots that the other windows' items do without.
QMenu* addAddressMenu(QMenuBar* bar, QWidget* window, MenuOwner owner = MenuOwner::Frame);
QMenu* addHelpMenu(QMenuBar* bar, QWidget* window, MenuOwner owner);

// A window's own item, named as its design names it, inserted before `before`
// (appended when null).
QAction* insertMenuItem(QMenu* menu, QAction* before, const QString& caption, const char* name,
    const QKeySequence& key = {});
QAction* insertMenuSeparator(QMenu* menu, QAction* before, const char* name);

// Help topic numbers of the menus, for F1 while a menu is open.
inline constexpr int HelpFileMenu = 10, HelpEditMenu = 20, HelpMailMenu = 30, HelpWindowMenu = 40,
                     HelpConnectMenu = 50, HelpAddressMenu = 60;

} // namespace windows
