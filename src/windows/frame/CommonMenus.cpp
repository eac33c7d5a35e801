#include "windows/frame/CommonMenus.h"

#include "windows/frame/Commands.h"
#include "windows/frame/MDIWAOLM.h"
#include "windows/frame/MdiChild.h"
#include "windows/frame/SingleInstance.h"
#include "windows/kit/HelpContext.h"
#include "windows/online/FRMONLIN.h"
#include "windows/write/OldMail.h"

#include "platform/Platform.h"
#include "platform/WindowSystem.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QTimer>

namespace windows {

namespace {

    // The read window's topic, which also tells the read window apart.
    constexpr int HelpReadWindow = 80;

    // Help search keys are cut to this length, as the help engine's keyword box holds no more.
    constexpr int HelpSearchKeyLength = 48;

    QMenu* addMenu(QMenuBar* bar, const QString& title, const char* name, int helpTopic)
    {
        QMenu* menu = bar->addMenu(title);
        menu->setObjectName(QLatin1String(name));
        if (helpTopic > 0)
            setHelpContext(menu, helpTopic);
        return menu;
    }

    QAction* addItem(
        QMenu* menu, const QString& caption, const char* name, QKeySequence shortcut = {})
    {
        QAction* action = menu->addAction(caption);
        action->setObjectName(QLatin1String(name));
        if (!shortcut.isEmpty())
            action->setShortcut(shortcut);
        return action;
    }

    void addSeparator(QMenu* menu, const char* name)
    {
        menu->addSeparator()->setObjectName(QLatin1String(name));
    }

    // Commands that close or replace windows run once the menu has gone away, so that the
    // menu whose item was chosen is not deleted under its own signal.
    template <typename F> void later(F command)
    {
        QTimer::singleShot(0, QCoreApplication::instance(), command);
    }

    // The selected text of the window's active text field, for the help search.
    QString selectedText(QWidget* window)
    {
        QWidget* field = window ? window->focusWidget() : nullptr;
        QString text;
        if (auto* edit = qobject_cast<QLineEdit*>(field))
            text = edit->selectedText();
        else if (auto* edit = qobject_cast<QTextEdit*>(field))
            text = edit->textCursor().selectedText();
        else if (auto* edit = qobject_cast<QPlainTextEdit*>(field))
            text = edit->textCursor().selectedText();
        text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
        return text.left(HelpSearchKeyLength);
    }

    // The client's main window, looked for afresh each time the Connect menu opens;
    // the lookup also leaves its handle in ClientHwnd.
    bool lookForClientWindow() { return connectMenuLookUp(); }

    // "Switch to WAOL (&Already Online)": the log-on with AlreadyOnline set around it.
    void switchToClient() { aolLogonAlreadyOnline(); }

    void fillWindowList(QMenu* menu, QAction* before)
    {
        for (QAction* action : menu->actions()) {
            if (action->property("windowListEntry").toBool()) {
                menu->removeAction(action);
                action->deleteLater();
            }
        }
        MDIWaolMail* frame = existingMainFrame();
        if (!frame)
            return;
        finishQueueRestore();
        const QList<QMdiSubWindow*> subs = frame->mdiArea()->subWindowList(QMdiArea::CreationOrder);
        QMdiSubWindow* current = frame->mdiArea()->currentSubWindow();
        int number = 0;
        for (QMdiSubWindow* sub : subs) {
            ++number;
            if (number == 1) {
                QAction* separator = new QAction(menu);
                separator->setSeparator(true);
                separator->setProperty("windowListEntry", true);
                menu->insertAction(before, separator);
            }
            QString title = sub->windowTitle();
            title.replace(QLatin1Char('&'), QStringLiteral("&&"));
            const QString caption = number < 10 ? QStringLiteral("&%1 %2").arg(number).arg(title)
                                                : QStringLiteral("%1 %2").arg(number).arg(title);
            auto* entry = new QAction(caption, menu);
            entry->setProperty("windowListEntry", true);
            entry->setCheckable(true);
            entry->setChecked(sub == current);
            QPointer<QMdiSubWindow> target(sub);
            QObject::connect(entry, &QAction::triggered, frame, [frame, target] {
                if (!target)
                    return;
                // A window chosen from the list comes back from its icon, as on the old desktop.
                if (target->isMinimized())
                    target->showNormal();
                frame->mdiArea()->setActiveSubWindow(target);
            });
            menu->insertAction(before, entry);
        }
    }

} // namespace

QAction* insertMenuItem(
    QMenu* menu, QAction* before, const QString& caption, const char* name, const QKeySequence& key)
{
    auto* action = new QAction(caption, menu);
    action->setObjectName(QLatin1String(name));
    if (!key.isEmpty())
        action->setShortcut(key);
    menu->insertAction(before, action);
    return action;
}

QAction* insertMenuSeparator(QMenu* menu, QAction* before, const char* name)
{
    QAction* hyphen = menu->insertSeparator(before);
    hyphen->setObjectName(QLatin1String(name));
    return hyphen;
}

FileMenu addFileMenu(QMenuBar* bar, QWidget* window, MenuOwner owner)
{
    Q_UNUSED(window);
    FileMenu file {};
    file.menu = addMenu(bar, QStringLiteral("&File"), "mnuFile", HelpFileMenu);
    file.newItem = addItem(file.menu, QStringLiteral("&New"), "mnuFileNew");
    file.open = addItem(file.menu, QStringLiteral("&Open..."), "mnuFileOpen");
    if (owner == MenuOwner::Frame)
        addSeparator(file.menu, "mnuFileHyphen");
    file.exit = addItem(file.menu, QStringLiteral("E&xit"), "mnuFileExit");
    QObject::connect(file.newItem, &QAction::triggered, [] { NewUntitledTextWindow(); });
    QObject::connect(file.open, &QAction::triggered, [] { OpenTextFile(); });
    QObject::connect(file.exit, &QAction::triggered, [] { later([] { mainFrame()->close(); }); });
    if (owner == MenuOwner::Frame) {
        addSeparator(file.menu, "mnuFileHyphen2");
        QAction* setup = addItem(file.menu, QStringLiteral("Setup &Postlyne!"), "mnuFileSetup");
        QObject::connect(setup, &QAction::triggered, [] {
            showSetupDialog();
            claimChangedArchive();
        });
    }
    return file;
}

LetterFileItems addLetterFileItems(const FileMenu& file, MenuOwner owner)
{
    // The read window's Save to Archive asks where; the separators keep their design names.
    const bool read = owner == MenuOwner::ReadWindow;
    LetterFileItems items {};
    items.saveArchive = insertMenuItem(file.menu, file.exit,
        read ? QStringLiteral("&Save to Archive...") : QStringLiteral("&Save to Archive"),
        "mnuFileSaveArchive", QKeySequence(Qt::CTRL | Qt::Key_S));
    items.saveAs = insertMenuItem(file.menu, file.exit, QStringLiteral("Save &As..."),
        "mnuFileSaveAs", QKeySequence(Qt::CTRL | Qt::Key_A));
    insertMenuSeparator(file.menu, file.exit, read ? "mnuHyphen" : "mnuFileHyphen");
    items.close = insertMenuItem(file.menu, file.exit,
        read ? QStringLiteral("&Close Read Window") : QStringLiteral("&Close Write Window"),
        "mnuFileClose");
    insertMenuSeparator(file.menu, file.exit, read ? "mnuHyphen2" : "mnuFileHyphen2");
    return items;
}

QMenu* addEditMenu(QMenuBar* bar, EditMenuItems& items, std::initializer_list<EditItem> wanted,
    const std::function<void(EditItem)>& chosen)
{
    static const char* const captions[4] = { "Cu&t", "&Copy", "&Paste", "Select &All" };
    static const QKeySequence keys[4] = { QKeySequence(Qt::CTRL | Qt::Key_X),
        QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::Key_V), QKeySequence() };
    QMenu* menu = addMenu(bar, QStringLiteral("&Edit"), "mnuEdit", HelpEditMenu);
    items = {};
    for (const EditItem item : wanted) {
        const auto i = static_cast<int>(item);
        QAction* action
            = insertMenuItem(menu, nullptr, QString::fromUtf8(captions[i]), "mnuEditItem", keys[i]);
        action->setProperty("index", i);
        QObject::connect(action, &QAction::triggered, [chosen, item] { chosen(item); });
        items[item] = action;
    }
    return menu;
}

QMenu* addMailMenu(QMenuBar* bar, QWidget* window)
{
    Q_UNUSED(window);
    QMenu* menu = addMenu(bar, QStringLiteral("&Mail"), "mnuMail", HelpMailMenu);
    QAction* write = addItem(menu, QStringLiteral("&Write A Letter"), "mnuMailWrite",
        QKeySequence(Qt::CTRL | Qt::Key_W));
    QObject::connect(write, &QAction::triggered, [] { NewWriteWindow(); });
    // Postlyne's own addition after the design's items: the list of the waiting letters.
    addSeparator(menu, "mnuMailHyphen");
    QAction* outbox = addItem(menu, QStringLiteral("&Outbox..."), "mnuMailOutbox");
    QObject::connect(outbox, &QAction::triggered, [] { later([] { showOutbox(); }); });
    return menu;
}

QMenu* addWindowMenu(QMenuBar* bar, QWidget* window, MenuOwner owner)
{
    Q_UNUSED(window);
    QMenu* menu = addMenu(bar, QStringLiteral("&Window"), "mnuWindow", HelpWindowMenu);
    QAction* memorize = nullptr;
    if (owner != MenuOwner::Frame) {
        const QString vertical = owner == MenuOwner::ReadWindow ? QStringLiteral("TileV&ertical")
                                                                : QStringLiteral("Tile V&ertical");
        const QString captions[4] = { QStringLiteral("&Cascade"),
            QStringLiteral("Tile &Horizontal"), vertical, QStringLiteral("Arrange &Icons") };
        for (int i = 0; i < 4; ++i) {
            QAction* item = addItem(menu, captions[i], "mnuWindowItem",
                i == 1 ? QKeySequence(Qt::CTRL | Qt::Key_H) : QKeySequence());
            item->setProperty("index", i);
            const auto arrangement = MDIWaolMail::Arrangement(i);
            QObject::connect(
                item, &QAction::triggered, [arrangement] { mainFrame()->arrange(arrangement); });
        }
        addSeparator(menu, "mnuWindowHyphen");
    }
    memorize = addItem(menu, QStringLiteral("&Memorize Window Position"), "mnuWindowMemorize");
    QObject::connect(memorize, &QAction::triggered, [] { mainFrame()->SaveWindowPosition(); });
    if (owner != MenuOwner::Frame) {
        QAction* hyphen = menu->actions().at(menu->actions().size() - 2);
        QObject::connect(
            menu, &QMenu::aboutToShow, menu, [menu, hyphen] { fillWindowList(menu, hyphen); });
    }
    return menu;
}

QMenu* addConnectMenu(QMenuBar* bar, QWidget* window)
{
    QMenu* menu = addMenu(bar, QStringLiteral("C&onnect to AOL"), "mnuConnect", HelpConnectMenu);
    QAction* logon = addItem(
        menu, QStringLiteral("L&ogon"), "mnuConnectLogon", QKeySequence(Qt::CTRL | Qt::Key_O));
    QAction* online = addItem(
        menu, QStringLiteral("Switch to WAOL (&Already Online)"), "mnuConnectAlreadyOnline");
    online->setEnabled(false);
    QPointer<QWidget> owner(window);
    QObject::connect(logon, &QAction::triggered, [owner] {
        // The read window steps aside first, as it does for every log-on.
        auto* child = qobject_cast<MdiChild*>(owner.data());
        if (child && child->helpContext() == HelpReadWindow && child->subWindow())
            child->subWindow()->showMinimized();
        AolLogon();
    });
    QObject::connect(online, &QAction::triggered, [] { switchToClient(); });
    QObject::connect(
        menu, &QMenu::aboutToShow, menu, [online] { online->setEnabled(lookForClientWindow()); });
    return menu;
}

QMenu* addAddressMenu(QMenuBar* bar, QWidget* window, MenuOwner owner)
{
    Q_UNUSED(window);
    QMenu* menu = addMenu(bar, QStringLiteral("Address &Books"), "mnuAddress", HelpAddressMenu);
    // The write window's items open a dialog, and say so as "&Use an Address List..." does.
    const QString dialogMark = owner == MenuOwner::WriteWindow ? QStringLiteral("...") : QString();
    QAction* create
        = addItem(menu, QStringLiteral("&Create an Address List") + dialogMark, "mnuAddressCreate");
    QAction* edit
        = addItem(menu, QStringLiteral("&Edit an Address List") + dialogMark, "mnuAddressEdit");
    edit->setEnabled(false);
    QObject::connect(create, &QAction::triggered, [] { NewAddressList(); });
    QObject::connect(edit, &QAction::triggered, [] { EditAddressList(); });
    // A write window adds "&Use an Address List..." (mnuAddressUse) to this menu itself.
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, create, edit] {
        AddressMenuItems items;
        items.create = create;
        items.edit = edit;
        items.use = menu->findChild<QAction*>(QStringLiteral("mnuAddressUse"));
        SetMenu(items);
    });
    return menu;
}

QMenu* addHelpMenu(QMenuBar* bar, QWidget* window, MenuOwner owner)
{
    // The Help menu takes the topic of the window whose bar holds it (80 in the read window).
    QMenu* menu = addMenu(bar, QStringLiteral("&Help"), "mnuHelp", 0);
    QAction* contents = addItem(menu, QStringLiteral("&Contents"), "mnuHelpContents");
    QAction* search = addItem(menu, QStringLiteral("&Search for Help On..."), "mnuHelpSearch");
    addSeparator(menu, "mnuHelpHyphen");
    QAction* about = addItem(menu, QStringLiteral("&About Postlyne!"), "mnuHelpAbout");
    QObject::connect(contents, &QAction::triggered, [] { platform::help().showContents(); });
    const bool searchesSelection
        = owner == MenuOwner::ReadWindow || owner == MenuOwner::WriteWindow;
    QPointer<QWidget> source(window);
    QObject::connect(search, &QAction::triggered, [source, searchesSelection] {
        platform::help().searchKeyword(searchesSelection ? selectedText(source) : QString());
    });
    QObject::connect(about, &QAction::triggered, [] { later([] { showAboutBox(); }); });
    return menu;
}

} // namespace windows
