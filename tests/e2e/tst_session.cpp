// An on-line session as a user has it: three letters written, log-on into the
// stand-in client (1.x, 2.x, and already on line), two captures and a cancelled
// one, log-off with Yes, and then the archives, the letter files and the windows.
// The client is the Qt stand-in, or with --client=win64 or --client=win32 the
// Win32 stand-in under Wine, installed in a 64-bit or a 32-bit prefix.
#include "WinePrefix.h"
#include "XServer.h"

#include "client/ClientDriver.h"
#include "client/CopytoAol.h"
#include "client/GetMail.h"
#include "client/Logon.h"
#include "config/Settings.h"
#include "doubles/RecordingNotifications.h"
#include "doubles/RecordingProcess.h"
#include "platform/MessageBoxes.h"
#include "platform/Platform.h"
#include "platform/Process.h"
#include "platform/ProfileStore.h"
#include "platform/WindowSystem.h"
#include "platform/wine/ClientWindowSystem.h"
#include "store/MailState.h"
#include "windows/dialogs/FRMNOTDO.h"
#include "windows/frame/MDIWAOLM.h"
#include "windows/kit/DesignKit.h"
#include "windows/kit/LimitedLineEdit.h"
#include "windows/kit/LimitedTextEdit.h"
#include "windows/online/CopyProgressWindow.h"
#include "windows/online/FRMONLIN.h"
#include "windows/online/SentLettersDialog.h"
#include "windows/read/FRMMAIL.h"
#include "windows/write/REPLY.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

using platform::Answer;

namespace {

// Answers Postlyne's message boxes by their text, as the user of this session
// would, and keeps every box it was shown.
class AnsweringBoxes : public platform::MessageBoxes {
public:
    QHash<QString, Answer> answers;
    QStringList shown;
    // The messages that blamed the window manager, kept whatever a test clears.
    QStringList blamed;
    Answer show(const platform::MessageBox& box) override
    {
        shown << box.text;
        if (box.text.startsWith(QLatin1String("The window manager did not")))
            blamed << box.text;
        if (answers.contains(box.text))
            return answers.value(box.text);
        return platform::defaultAnswerOf(box);
    }
};

QString unescape(const QString& text)
{
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('\\') && i + 1 < text.size()) {
            const QChar c = text[++i];
            out += c == QLatin1Char('r') ? QChar('\r')
                : c == QLatin1Char('n')  ? QChar('\n')
                : c == QLatin1Char('t')  ? QChar('\t')
                                         : c;
        } else {
            out += text[i];
        }
    }
    return out;
}

const QByteArray LetterOne
    = "Subj:\tWelcome aboard\r\nDate:\tMon, Mar 4, 1996 9:12 AM\r\nFrom:\tGuide Ann\r\n"
      "To:\tJo Writer\r\n\r\nHello Jo,\r\nwelcome to the service.\r\n\r\nAnn";
const QByteArray LetterTwo
    = "Subj:\tMinutes\r\nDate:\tTue, Mar 5, 1996 4:40 PM\r\nFrom:\tBob Lee\r\n"
      "To:\tJo Writer\r\nCC:\tCy\r\n\r\nThe minutes of Monday, as promised.\r\n";

} // namespace

// POSTLYNE_E2E_KEYS=1: every key press that reaches Postlyne's own windows is
// printed, to see keys meant for the client that went astray.
class StrayKeys : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
            auto* key = static_cast<QKeyEvent*>(event);
            std::fprintf(stderr, "postlyne got key %s in %s\n",
                qPrintable(QKeySequence(key->keyCombination()).toString()),
                qPrintable(static_cast<QWidget*>(watched)->window()->objectName()));
        }
        return false;
    }
};

// Which client the session runs against.
enum class Client { QtStandIn, Win32In64BitPrefix, Win32In32BitPrefix };

class SessionTest : public QObject {
    Q_OBJECT

public:
    SessionTest(XServer* server, Client client)
        : m_server(server)
        , m_client(client)
    {
    }

private:
    XServer* m_server;
    Client m_client;
    QString m_prefix; // the Wine prefix the client is installed in
    QTemporaryDir m_dir;
    QString m_archive, m_service, m_eventLog, m_attachment;
    AnsweringBoxes m_boxes;
    platform::RecordingProcess m_process;
    platform::RecordingNotifications m_notifications;
    std::unique_ptr<platform::ProfileStore> m_profile;
    QVector<int> m_ticks; // the rows the user ticks in the list of the letters that went

    QStringList events() const
    {
        QFile log(m_eventLog);
        if (!log.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // The details of the log lines that start with `prefix` + " ".
    QStringList eventDetails(const QString& prefix) const
    {
        QStringList out;
        for (const QString& line : events()) {
            if (line == prefix)
                out << QString();
            else if (line.startsWith(prefix + QLatin1Char(' ')))
                out << unescape(line.mid(prefix.size() + 1));
        }
        return out;
    }

    // The Tab keys the client saw between the paste of the last letter text and
    // the opening of its file dialog.
    int tabsBeforeAttach() const
    {
        const QStringList lines = events();
        int open = -1;
        for (int i = 0; i < lines.size(); ++i) {
            if (lines[i] == QLatin1String("open Attach File")) {
                open = i;
                break;
            }
        }
        if (open < 0)
            return -1;
        int tabs = 0;
        for (int i = open - 1; i >= 0 && !lines[i].startsWith(QLatin1String("paste Text")); --i) {
            if (lines[i] == QLatin1String("key Tab"))
                ++tabs;
        }
        return tabs;
    }

    windows::frmReply* writeLetter(
        const QString& to, const QString& cc, const QString& subject, const QString& text)
    {
        windows::frmReply* w = windows::NewWriteWindow();
        w->txtTo->setText(to);
        w->txtCC->setText(cc);
        w->txtSubject->setText(subject);
        w->txtMail->setPlainText(text);
        return w;
    }

    // The three windows of a session: one never queued, one queued, one queued with
    // an attachment. The never-queued one is already there after the first session.
    void writeTheLetters()
    {
        if (store::WriteWindowUpper < 0)
            writeLetter(QStringLiteral("dee@example.com"), QString(), QStringLiteral("Not yet"),
                QStringLiteral("A draft"));
        // The letter with the attachment goes first, so that the next letter has to
        // reach a client that has just closed its file dialog.
        windows::frmReply* attached
            = writeLetter(QStringLiteral("bob@example.com"), QStringLiteral("cy@example.com"),
                QString::fromUtf8("Pläne für 1996 ✓"), QString::fromUtf8("See the plan — Grüße."));
        attached->showAttachment(m_attachment);
        store::WriteInfo[attached->index()].AttachedFile = m_attachment;
        attached->cmdAddtoQueue_Click();
        windows::frmReply* queued = writeLetter(QStringLiteral("ann@example.com"), QString(),
            QStringLiteral("Lunch on Friday"), QStringLiteral("Hi Ann,\nlunch at noon?\nJo"));
        queued->cmdAddtoQueue_Click();
        windows::frmReply* third = writeLetter(QStringLiteral("cy@example.com"),
            QStringLiteral("dee@example.com; ann@example.com"),
            QString::fromUtf8("Ölpreis & Co. (1/2)"),
            QString::fromUtf8("Zeile eins\n\n  eingerückt {+^%~()}\nletzte Zeile ✓"));
        third->cmdAddtoQueue_Click();
        QCOMPARE(store::WriteWindowUpper, 3);
    }

    // POSTLYNE_E2E_EVENTS names a file that collects the client's event logs of
    // all the sessions, for a look at what the client saw.
    void keepEvents()
    {
        const QString keep = qEnvironmentVariable("POSTLYNE_E2E_EVENTS");
        QFile log(m_eventLog);
        if (keep.isEmpty() || !log.open(QIODevice::ReadOnly))
            return;
        QFile out(keep);
        if (out.open(QIODevice::Append))
            out.write("---- session\n" + log.readAll());
    }

    void startService(const QString& version)
    {
        keepEvents();
        QFile::remove(m_eventLog);
        qputenv("WAOL_VERSION", version.toUtf8());
        config::User.Waol20 = version.startsWith(QLatin1Char('2'));
        // Every log-on from a cold Wine server, as the first after the computer
        // starts: Postlyne's helper goes with it and must come back by itself.
        if (!m_prefix.isEmpty())
            winetest::endPrefix(m_prefix);
    }

    // Starts the client as the user does, outside Postlyne: Postlyne has not
    // started it and does not know its caption yet.
    bool startClientAsTheUser()
    {
        const QString program = config::User.ProgramPath + client::ClientProgramName;
        QProcess start;
        start.setWorkingDirectory(config::User.ProgramPath);
        if (m_client == Client::QtStandIn) {
            start.setProgram(program);
        } else {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("WINEPREFIX"), m_prefix);
            start.setProcessEnvironment(env);
            start.setProgram(winetest::wineProgram());
            start.setArguments({ program });
        }
        start.setStandardInputFile(QProcess::nullDevice());
        return start.startDetached()
            && platform::windowSystem().waitForWindow(client::ClientWindowClass, 60000) != 0;
    }

    // The client's X11 window: ClientHwnd itself, or under Wine the X11 window
    // that Wine shows the Win32 window in.
    platform::WindowHandle clientX11Window()
    {
        if (m_client == Client::QtStandIn)
            return client::Session.ClientHwnd;
        auto* desktop
            = dynamic_cast<platform::wine::ClientWindowSystem*>(&platform::windowSystem());
        if (!desktop || !desktop->wine())
            return 0;
        return desktop->wine()
            ->ask(platform::wine::protocol::Command::X11,
                { QString::number(client::Session.ClientHwnd) })
            .value()
            .toULongLong();
    }

    // The client's process, as its window names it (_NET_WM_PID).
    qint64 clientPid()
    {
        QProcess xprop;
        xprop.start(QStringLiteral("xprop"),
            { QStringLiteral("-id"), QString::number(clientX11Window()),
                QStringLiteral("_NET_WM_PID") });
        xprop.waitForFinished(5000);
        return QString::fromLatin1(xprop.readAllStandardOutput())
            .section(QLatin1Char('='), 1)
            .trimmed()
            .toLongLong();
    }

    // The panel lies where the placement puts it on the client's window, as the X
    // server has both windows: inside the client's rectangle, and exactly at the
    // computed place for the panel's location.
    void checkPanelOnClient()
    {
        windows::frmOnLine* panel = windows::onlinePanel();
        QVERIFY(panel);
        platform::WindowRect clientRect, panelRect;
        QVERIFY(platform::windowSystem().windowRect(client::Session.ClientHwnd, clientRect));
        // Where the X server has the panel.
        QProcess info;
        info.start(QStringLiteral("xwininfo"),
            { QStringLiteral("-id"), QString::number(panel->windowHandle()->winId()) });
        QVERIFY(info.waitForFinished(5000));
        const QString out = QString::fromLatin1(info.readAllStandardOutput());
        auto field = [&out](const char* name) {
            const QRegularExpression re(QLatin1String(name) + QStringLiteral(":\\s*(-?\\d+)"));
            return re.match(out).captured(1).toInt();
        };
        panelRect.left = field("Absolute upper-left X");
        panelRect.top = field("Absolute upper-left Y");
        panelRect.right = panelRect.left + field("Width");
        panelRect.bottom = panelRect.top + field("Height");
        const QPoint twips = client::panelPosition(clientRect, config::User.OnlineButtons,
            QSize(
                windows::pixelsToTwipsX(panel->width()), windows::pixelsToTwipsY(panel->height())));
        QVERIFY2(QPoint(panelRect.left, panelRect.top)
                == QPoint(windows::twipsToPixelsX(twips.x()), windows::twipsToPixelsY(twips.y())),
            qPrintable(out));
        QCOMPARE(QSize(panelRect.right - panelRect.left, panelRect.bottom - panelRect.top),
            panel->size());
        QVERIFY2(panelRect.left >= clientRect.left && panelRect.right <= clientRect.right
                && panelRect.top >= clientRect.top && panelRect.bottom <= clientRect.bottom,
            qPrintable(QStringLiteral("panel %1,%2,%3,%4 on client %5,%6,%7,%8")
                           .arg(panelRect.left)
                           .arg(panelRect.top)
                           .arg(panelRect.right)
                           .arg(panelRect.bottom)
                           .arg(clientRect.left)
                           .arg(clientRect.top)
                           .arg(clientRect.right)
                           .arg(clientRect.bottom)));
    }

    // The client's log from the line `from` on: what reached it after a kill.
    QStringList keysSince(int from) const
    {
        return events().mid(from).filter(QRegularExpression(QStringLiteral("^(key|paste|start) ")));
    }

    // The client's letters as they went in, in order: To, CC, Subject, Text.
    QStringList pastedFields() const
    {
        QStringList out;
        for (const QString& line : events()) {
            for (const char* field : { "To", "CC", "Subject", "Text" }) {
                const QString prefix = QStringLiteral("paste ") + QLatin1String(field);
                if (line == prefix || line.startsWith(prefix + QLatin1Char(' ')))
                    out << QLatin1String(field) + QLatin1Char('=')
                            + unescape(line.mid(prefix.size() + 1));
            }
        }
        return out;
    }

    void checkCopiedLetters(int tabs)
    {
        QCOMPARE(pastedFields(),
            (QStringList { "To=bob@example.com", "CC=cy@example.com",
                QString::fromUtf8("Subject=Pläne für 1996 ✓"),
                QString::fromUtf8("Text=See the plan — Grüße.\r\n"), "To=ann@example.com",
                "CC=", "Subject=Lunch on Friday", "Text=Hi Ann,\r\nlunch at noon?\r\nJo\r\n",
                "To=cy@example.com", "CC=dee@example.com; ann@example.com",
                QString::fromUtf8("Subject=Ölpreis & Co. (1/2)"),
                QString::fromUtf8(
                    "Text=Zeile eins\r\n\r\n  eingerückt {+^%~()}\r\nletzte Zeile ✓\r\n") }));
        // Each letter in a composition window of its own.
        QCOMPARE(eventDetails(QStringLiteral("open")).count(QStringLiteral("Compose Mail")), 3);
        QCOMPARE(eventDetails(QStringLiteral("attach")), QStringList { m_attachment });
        QCOMPARE(tabsBeforeAttach(), tabs);
        QVERIFY(!pastedFields().join(' ').contains(QLatin1String("Not yet")));
    }

    // Presses a button of the panel as the user would: the mouse on it.
    void press(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

    bool waitFor(const std::function<bool()>& condition, int ms = 10000)
    {
        QElapsedTimer clock;
        clock.start();
        while (!condition() && clock.elapsed() < ms)
            QTest::qWait(20);
        return condition();
    }

    void sendToClient(const QString& keys)
    {
        QVERIFY(client::ActivateAol(client::StartClient::Never).active());
        QCOMPARE(client::activateClientByTitle(), platform::Activation::Done);
        QCOMPARE(platform::windowSystem().sendKeys(keys), platform::KeysResult::Delivered);
    }

    void logOffWithYes()
    {
        windows::frmOnLine* panel = windows::onlinePanel();
        QVERIFY(panel);
        m_boxes.answers.insert(client::SentAllQuestion, Answer::Yes);
        press(panel->findChild<QPushButton*>(QStringLiteral("cmdLogOff")));
        QVERIFY(windows::mainFrame()->isVisible());
        // The client closes after "(%{F4})y".
        QVERIFY(waitFor(
            [] { return platform::windowSystem().findWindow(client::ClientWindowClass) == 0; }));
        QVERIFY(eventDetails(QStringLiteral("exit")).size() == 1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void checkQueueEmptied()
    {
        QVERIFY(QDir(m_archive).entryList({ QStringLiteral("~o$t*.bby") }, QDir::Files).isEmpty());
        QCOMPARE(store::WriteWindowUpper, 0);
        windows::frmReply* back = windows::writeWindowAt(0);
        QVERIFY(back);
        QCOMPARE(back->txtSubject->text(), QStringLiteral("Not yet"));
        QVERIFY(back->isMinimisedWindow());
    }

    // The build's Win32 stand-in for the prefix's architecture.
    QString win32Build() const
    {
        return QStringLiteral(WAOL_WIN32_DIR "/")
            + (m_client == Client::Win32In32BitPrefix ? QStringLiteral("i686")
                                                      : QStringLiteral("x86_64"));
    }

    // The client's program directory, ending in "/": the build's Qt stand-in, or
    // the Win32 stand-in copied into drive C of a Wine prefix, as a user installs
    // it; empty when the prefix cannot be made.
    QString installClient(QString* why)
    {
        if (m_client == Client::QtStandIn)
            return QStringLiteral(WAOL_DIR) + QLatin1Char('/');
        m_prefix = winetest::preparedPrefix(m_client == Client::Win32In32BitPrefix
                ? QStringLiteral("win32")
                : QStringLiteral("win64"),
            why);
        return m_prefix.isEmpty() ? QString()
                                  : winetest::installedStandIn(m_prefix, win32Build(), why);
    }

private slots:
    void initTestCase()
    {
        if (m_client != Client::QtStandIn
            && !QFileInfo::exists(win32Build() + QStringLiteral("/waol.exe")))
            QSKIP("the Win32 stand-in is not built (no MinGW-w64)");
        if (m_client != Client::QtStandIn && winetest::wineProgram().isEmpty())
            QSKIP("Wine is not installed");
        QVERIFY(m_dir.isValid());
        m_archive = m_dir.filePath(QStringLiteral("archive"));
        m_service = m_dir.filePath(QStringLiteral("service"));
        m_eventLog = m_dir.filePath(QStringLiteral("events.log"));
        // In a folder of its own, with spaces and letters beyond ASCII: the file
        // dialog of the client has to take such a path as typed.
        m_attachment
            = m_dir.filePath(QStringLiteral("Pl\u00e4ne 2026/\u00dcbersicht \u00e9t\u00e9.txt"));
        QVERIFY(QDir().mkpath(QFileInfo(m_attachment).absolutePath()));
        QVERIFY(QDir().mkpath(m_archive));
        QVERIFY(QDir().mkpath(m_service + QStringLiteral("/mailbox")));
        QVERIFY(QDir().mkpath(m_service + QStringLiteral("/outbox")));
        for (auto [name, bytes] :
            { std::pair { "001.txt", LetterOne }, std::pair { "002.txt", LetterTwo } }) {
            QFile f(m_service + QStringLiteral("/mailbox/") + QLatin1String(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        QFile plan(m_attachment);
        QVERIFY(plan.open(QIODevice::WriteOnly));
        plan.write("the plan\n");
        plan.close();
        qputenv("WAOL_SERVICE_DIR", m_service.toUtf8());
        // The Win32 stand-in initialises COM before its first window, as many
        // Windows programs do: under a cold Wine server that makes it wait.
        qputenv("WAOL_COM_FIRST", "1");
        qputenv("WAOL_EVENT_LOG", m_eventLog.toUtf8());

        store::resetMailState();
        config::resetSettingsState();
        windows::resetWindowsState();
        client::resetClientState();
        config::CurrentScreenName = QStringLiteral("Jo Writer");
        config::User.ArchivePath = m_archive + QLatin1Char('/');
        QString why;
        config::User.ProgramPath = installClient(&why);
        QVERIFY2(!config::User.ProgramPath.isEmpty(), qPrintable(why));
        platform::setClientProgramLocator(
            [] { return config::User.ProgramPath + client::ClientProgramName; });
        config::User.InArchiveName = QStringLiteral("in.arc");
        config::User.OutArchiveName = QStringLiteral("out.arc");
        config::User.MaxArchiveSize = 10000000;
        config::User.ArchiveIncoming = true;
        config::User.ArchiveOutgoing = true;
        config::User.AutoLogon = true;
        config::User.OnlineButtons = 0;
        const QSize screen = QGuiApplication::primaryScreen()->size();
        config::Screen.ScreenPixelsX = screen.width();
        config::Screen.ScreenPixelsY = screen.height();
        m_profile = platform::createProfileFile(m_dir.filePath(QStringLiteral("postlyne.ini")));
        platform::setProfile(m_profile.get());
        platform::setMessageBoxes(&m_boxes);
        platform::setProcess(&m_process);
        // The note after each log-off goes to a recorder, not to the desktop running the tests.
        platform::setNotifications(&m_notifications);
        windows::setModalDriver([this](QDialog& dialog) {
            if (auto* notDone = qobject_cast<windows::frmNotDone*>(&dialog))
                notDone->findChild<QPushButton*>(QStringLiteral("cmdNoSave"))->click();
            if (auto* sent = qobject_cast<windows::SentLettersDialog*>(&dialog)) {
                auto* letters = sent->findChild<QTreeWidget*>(QStringLiteral("lstLetters"));
                for (int row : std::as_const(m_ticks))
                    letters->topLevelItem(row)->setCheckState(0, Qt::Checked);
                sent->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
            }
        });
        windows::mainFrame()->resize(700, 500);
        windows::mainFrame()->show();
        QVERIFY(QTest::qWaitForWindowExposed(windows::mainFrame()));
    }

    void cleanupTestCase()
    {
        keepEvents();
        if (!m_prefix.isEmpty())
            winetest::endPrefix(m_prefix);
        platform::setClientProgramLocator(nullptr);
        windows::setModalDriver(nullptr);
        platform::setMessageBoxes(nullptr);
        platform::setProcess(nullptr);
        platform::setProfile(nullptr);
        platform::setNotifications(nullptr);
    }

    // Log-on with a 1.x client that is not running yet: the queued letters are
    // typed in, the attachment after one Tab, the client signs on, the panel shows.
    void logonWith1x()
    {
        startService(QStringLiteral("1.x"));
        writeTheLetters();
        windows::AolLogon();

        QVERIFY2(
            !m_boxes.shown.contains(client::UnableToCopyText), qPrintable(m_boxes.shown.join('|')));
        QVERIFY(!m_boxes.shown.contains(QStringLiteral("Problem with WAOL -- Aborting Logon")));
        checkCopiedLetters(1);
        // "(%WC)": the client's windows closed but for the letters, then the sign-on.
        QCOMPARE(eventDetails(QStringLiteral("close-all")),
            QStringList { "kept 3 composition windows" });
        QCOMPARE(eventDetails(QStringLiteral("signed-on")).size(), 1);
        windows::frmOnLine* panel = windows::onlinePanel();
        QVERIFY(panel && panel->isVisible());
        QVERIFY(!windows::mainFrame()->isVisible());
        QCOMPARE(panel->status(), QStringLiteral("Postlyne! - Jo Writer"));
        QVERIFY(panel->findChild<QPushButton*>(QStringLiteral("cmdGetMail"))->isVisible());
        checkPanelOnClient();
    }

    // Two letters of the client's mailbox captured, and a capture cancelled in a
    // composition window that has nothing to copy.
    void captures()
    {
        windows::frmOnLine* panel = windows::onlinePanel();
        QVERIFY(panel);
        // The client opened its mailbox at the sign-on; Enter opens the first letter.
        QVERIFY(waitFor([this] { return events().contains(QStringLiteral("open New Mail")); }));
        sendToClient(QStringLiteral("{ENTER}"));
        press(panel->findChild<QPushButton*>(QStringLiteral("cmdGetMail")));
        QTRY_COMPARE_WITH_TIMEOUT(panel->status(), client::SavedText, 10000);
        QCOMPARE(store::Batch.IncomingUpper, 0);

        sendToClient(QStringLiteral("(^R)"));
        sendToClient(QStringLiteral("{DOWN}{ENTER}"));
        press(panel->findChild<QPushButton*>(QStringLiteral("cmdGetMail")));
        QTRY_COMPARE_WITH_TIMEOUT(store::Batch.IncomingUpper, 1, 10000);
        QTRY_VERIFY(!client::runningCapture());

        // A new composition window: Ctrl+A and Ctrl+C there copy nothing, so the
        // capture goes on until Cancel.
        sendToClient(QStringLiteral("(^M)"));
        press(panel->findChild<QPushButton*>(QStringLiteral("cmdGetMail")));
        QVERIFY(client::runningCapture());
        QTest::qWait(1500);
        QVERIFY(panel->findChild<QPushButton*>(QStringLiteral("cmdUnstick"))->isVisible());
        press(panel->findChild<QPushButton*>(QStringLiteral("cmdUnstick")));
        QTRY_VERIFY(!client::runningCapture());
        QCOMPARE(store::Batch.IncomingUpper, 1);
        QCOMPARE(panel->status(), client::idleStatusText());
        QVERIFY(!QFile::exists(m_archive + QStringLiteral("/~in002.bby")));

        const QStringList copied = eventDetails(QStringLiteral("copy"));
        QCOMPARE(copied.size(), 2);
        QCOMPARE(copied[0].toUtf8(), LetterOne);
        QCOMPARE(copied[1].toUtf8(), LetterTwo);
    }

    void logOffAfterCaptures()
    {
        logOffWithYes();
        checkQueueEmptied();

        // The incoming files: the client's texts and one CR LF each.
        auto contents = [this](const QString& name) {
            QFile f(m_archive + QLatin1Char('/') + name);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
        };
        QCOMPARE(contents(QStringLiteral("~in000.bby")), LetterOne + "\r\n");
        QCOMPARE(contents(QStringLiteral("~in001.bby")), LetterTwo + "\r\n");
        const QByteArray outgoing = contents(QStringLiteral("out.arc"));
        QVERIFY(outgoing.contains("Subj:  Lunch on Friday"));
        QVERIFY(outgoing.contains("Subj:  Pl\xc3\xa4ne f\xc3\xbcr 1996 \xe2\x9c\x93"));
        QVERIFY(!outgoing.contains("Not yet"));
        const QByteArray incoming = contents(QStringLiteral("in.arc"));
        QVERIFY(incoming.contains("welcome to the service."));
        QVERIFY(incoming.contains("The minutes of Monday"));
        QVERIFY(incoming.indexOf("welcome to the service.")
            < incoming.indexOf("The minutes of Monday"));
        QCOMPARE(store::Batch.IncomingProcessed, 1);

        windows::frmMail* read = windows::readWindow();
        QVERIFY(read);
        QVERIFY(read->isVisible());
        QVERIFY(read->findChild<QPlainTextEdit*>(QStringLiteral("txtMail"))
                    ->toPlainText()
                    .contains(QLatin1String("welcome to the service.")));
        QVERIFY(read->findChild<QPushButton*>(QStringLiteral("cmdNext"))->isEnabled());
    }

    // The same letters into a 2.x client: two Tabs before the attach button.
    void logonWith2x()
    {
        startService(QStringLiteral("2.x"));
        m_boxes.answers.insert(
            QStringLiteral("Are you through with this batch of mail?"), Answer::Yes);
        writeTheLetters();
        windows::AolLogon();
        QVERIFY(!m_boxes.shown.contains(client::UnableToCopyText));
        checkCopiedLetters(2);
        QCOMPARE(eventDetails(QStringLiteral("close-all")),
            QStringList { "kept 3 composition windows" });
        QCOMPARE(store::Batch.IncomingUpper, -1);
        logOffWithYes();
        checkQueueEmptied();
    }

    // A client that is signed on already (started and signed on by the user):
    // no sign-on keys, and three Tabs before the attach button of a 2.x client.
    void alreadyOnline()
    {
        startService(QStringLiteral("2.x"));
        QVERIFY(startClientAsTheUser());
        client::lookUpClient();
        client::readClientTitle();
        sendToClient(QStringLiteral("(%G{ENTER})"));
        sendToClient(QStringLiteral("{ENTER}"));
        QVERIFY(waitFor([this] { return eventDetails(QStringLiteral("signed-on")).size() == 1; }));
        const int keysBefore = events().size();

        writeTheLetters();
        // Postlyne has not read the caption of a client the user started: the first
        // activation starts the program once more, which hands over to the running one.
        client::resetClientState();
        QVERIFY(windows::connectMenuLookUp());
        windows::aolLogonAlreadyOnline();
        QVERIFY(!client::Session.AlreadyOnline);
        QVERIFY(!m_boxes.shown.contains(client::UnableToCopyText));
        checkCopiedLetters(3);
        QCOMPARE(eventDetails(QStringLiteral("second-start")).size(), 1);
        QCOMPARE(eventDetails(QStringLiteral("signed-on")).size(), 1);
        // Neither "(%WC)" nor "(%G{ENTER})" after the copying.
        const QStringList after = events().mid(keysBefore);
        QVERIFY(!after.contains(QStringLiteral("key Alt+W")));
        QVERIFY(!after.contains(QStringLiteral("key Alt+G")));
        QVERIFY(windows::onlinePanel() && windows::onlinePanel()->isVisible());
        logOffWithYes();
        checkQueueEmptied();
    }

    // Twelve letters, "Stop after this letter" pressed while the third is typed: the
    // client gets three and nothing of the others, which stay queued. Log-off with No,
    // the first and the third ticked as sent: those are archived once, the rest stay.
    void stopAfterTheThirdOfTwelve()
    {
        startService(QStringLiteral("1.x"));
        for (int n = 1; n <= 12; ++n)
            writeLetter(QStringLiteral("to%1@example.com").arg(n), QString(),
                QStringLiteral("Stop %1").arg(n), QStringLiteral("Letter %1").arg(n))
                ->cmdAddtoQueue_Click();
        QCOMPARE(store::WriteWindowUpper, 12);
        bool pressed = false;
        QTimer presser;
        connect(&presser, &QTimer::timeout, this, [&pressed] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* progress = qobject_cast<windows::CopyProgressWindow*>(w);
                if (progress && !pressed
                    && progress->findChild<QLabel*>(QStringLiteral("lblCopying"))->text()
                        == windows::copyingLetterText(3, 12)) {
                    pressed = true;
                    QTest::mouseClick(progress->findChild<QPushButton*>(QStringLiteral("cmdStop")),
                        Qt::LeftButton);
                }
            }
        });
        presser.start(5);
        windows::AolLogon();
        presser.stop();
        QVERIFY(pressed);
        QVERIFY(!m_boxes.shown.contains(client::UnableToCopyText));

        QCOMPARE(eventDetails(QStringLiteral("open")).count(QStringLiteral("Compose Mail")), 3);
        const QStringList lines = events();
        const qsizetype third = lines.indexOf(QStringLiteral("paste Text Letter 3\\r\\n"));
        QVERIFY2(third > 0, qPrintable(lines.join('|')));
        for (const QString& line : lines.mid(third + 1))
            QVERIFY2(!line.startsWith(QLatin1String("paste "))
                    && line != QLatin1String("open Compose Mail"),
                qPrintable(line));
        QCOMPARE(eventDetails(QStringLiteral("signed-on")).size(), 1);
        QCOMPARE(
            QDir(m_archive).entryList({ QStringLiteral("~o$t*.bby") }, QDir::Files).size(), 12);

        windows::frmOnLine* panel = windows::onlinePanel();
        QVERIFY(panel);
        m_ticks = { 0, 2 };
        m_boxes.answers.insert(client::SentAllQuestion, Answer::No);
        press(panel->findChild<QPushButton*>(QStringLiteral("cmdLogOff")));
        QVERIFY(waitFor(
            [] { return platform::windowSystem().findWindow(client::ClientWindowClass) == 0; }));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QFile out(m_archive + QStringLiteral("/out.arc"));
        QVERIFY(out.open(QIODevice::ReadOnly));
        const QByteArray outgoing = out.readAll();
        QCOMPARE(outgoing.count("Subj:  Stop 1\r\n"), 1);
        QCOMPARE(outgoing.count("Subj:  Stop 3\r\n"), 1);
        QCOMPARE(outgoing.count("Subj:  Stop 2\r\n"), 0);
        QCOMPARE(
            QDir(m_archive).entryList({ QStringLiteral("~o$t*.bby") }, QDir::Files).size(), 10);
        QCOMPARE(store::WriteWindowUpper, 10);

        // The next log-on copies the ten letters still queued; a Yes empties the queue.
        m_ticks.clear();
        startService(QStringLiteral("1.x"));
        windows::AolLogon();
        QCOMPARE(eventDetails(QStringLiteral("open")).count(QStringLiteral("Compose Mail")), 10);
        logOffWithYes();
        checkQueueEmptied();
    }

    // The client killed during a capture (kill -9, with nothing open to copy): the
    // capture ends within a second, the user is told, the panel closes and the
    // session ends; the client is not started again and gets no key; the letters
    // of the batch and the queue are all kept.
    void clientKilledDuringCapture()
    {
        startService(QStringLiteral("1.x"));
        m_boxes.shown.clear();
        m_boxes.answers.remove(client::SentAllQuestion);
        writeTheLetters();
        windows::AolLogon();
        windows::frmOnLine* panel = windows::onlinePanel();
        QVERIFY(panel && panel->isVisible());
        checkPanelOnClient();
        sendToClient(QStringLiteral("(^M)"));
        press(panel->findChild<QPushButton*>(QStringLiteral("cmdGetMail")));
        QVERIFY(client::runningCapture());
        QTest::qWait(600);
        const qint64 pid = clientPid();
        QVERIFY(pid > 0);
        const int killedAt = events().size();
        QVERIFY(QProcess::execute(
                    QStringLiteral("kill"), { QStringLiteral("-9"), QString::number(pid) })
            == 0);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(waitFor([] { return !client::runningCapture(); }, 5000));
        QVERIFY2(clock.elapsed() < 1500, qPrintable(QString::number(clock.elapsed())));
        QTRY_VERIFY(m_boxes.shown.contains(client::ClientClosedText));
        QVERIFY(!windows::onlinePanel());
        QVERIFY(windows::mainFrame()->isVisible());
        QTest::qWait(2000);
        QCOMPARE(keysSince(killedAt), QStringList());
        QCOMPARE(platform::windowSystem().findWindow(client::ClientWindowClass),
            platform::WindowHandle(0));
        // The letters were typed: the question came, and its default No kept them.
        QVERIFY(m_boxes.shown.contains(client::SentAllQuestion));
        QCOMPARE(store::WriteWindowUpper, 3);
        QCOMPARE(QDir(m_archive).entryList({ QStringLiteral("~o$t*.bby") }, QDir::Files).size(), 3);
    }

    // Wine's server ended while the user is on line (under Wine only): the client
    // and Postlyne's helper go with it; the panel's watch sees the client gone, the
    // session ends with the message, and the letters stay queued.
    void wineServerEndedOnLine()
    {
        if (m_prefix.isEmpty())
            QSKIP("the client does not run under Wine");
        startService(QStringLiteral("1.x"));
        m_boxes.shown.clear();
        windows::AolLogon();
        QVERIFY(windows::onlinePanel());
        const int before = events().size();
        winetest::endPrefix(m_prefix);
        QVERIFY(waitFor([] { return !windows::onlinePanel(); }, 10000));
        QVERIFY2(
            m_boxes.shown.contains(client::ClientClosedText), qPrintable(m_boxes.shown.join('|')));
        QVERIFY(windows::mainFrame()->isVisible());
        QCOMPARE(keysSince(before), QStringList());
        QCOMPARE(QDir(m_archive).entryList({ QStringLiteral("~o$t*.bby") }, QDir::Files).size(), 3);
    }

    // The client killed while the letters are typed into it (the letters the last
    // session kept): the copying stops at once, nothing more is typed and no client
    // is started again, the session ends through the log-off path, and every letter
    // stays queued for the next log-on.
    void clientKilledDuringCopying()
    {
        startService(QStringLiteral("1.x"));
        m_boxes.shown.clear();
        m_boxes.answers.remove(client::SentAllQuestion);
        // The client started first, so that its process is known to the watcher
        // that kills it at the first paste of the second letter.
        QVERIFY(startClientAsTheUser());
        client::lookUpClient();
        client::readClientTitle();
        const qint64 pid = clientPid();
        QVERIFY(pid > 0);
        QProcess watcher;
        watcher.start(QStringLiteral("sh"),
            { QStringLiteral("-c"),
                QStringLiteral("while [ \"$(grep -c '^paste To' \"$1\" 2>/dev/null)\" != 2 ]; do "
                               "sleep 0.005; done; kill -9 $2; wc -l < \"$1\""),
                QStringLiteral("sh"), m_eventLog, QString::number(pid) });
        QVERIFY(watcher.waitForStarted());

        windows::AolLogon();
        // The copying lets events run for its progress window: the watcher's end may
        // have been seen already.
        QVERIFY(watcher.state() == QProcess::NotRunning || watcher.waitForFinished(10000));
        const int killedAt = QString::fromLatin1(watcher.readAllStandardOutput()).trimmed().toInt();
        QVERIFY(killedAt > 0);

        QVERIFY2(
            m_boxes.shown.contains(client::ClientClosedText), qPrintable(m_boxes.shown.join('|')));
        QVERIFY(!m_boxes.shown.contains(client::ProblemWithClientText));
        QVERIFY(!windows::onlinePanel());
        QVERIFY(windows::mainFrame()->isVisible());
        QTest::qWait(2000);
        // At most the key that was on its way when the client died.
        QVERIFY2(keysSince(killedAt).size() <= 1, qPrintable(keysSince(killedAt).join('|')));
        QCOMPARE(eventDetails(QStringLiteral("start")).size(), 1);
        QVERIFY(eventDetails(QStringLiteral("second-start")).size() <= 1);
        QCOMPARE(platform::windowSystem().findWindow(client::ClientWindowClass),
            platform::WindowHandle(0));
        QCOMPARE(store::WriteWindowUpper, 3);
        QCOMPARE(QDir(m_archive).entryList({ QStringLiteral("~o$t*.bby") }, QDir::Files).size(), 3);
    }

    // A client program that exits with an error at once: the log-on says so at
    // once, naming the program and how it ended, sends no key, and keeps the letters.
    void clientEndsAtOnce()
    {
        const QString dir = m_dir.filePath(QStringLiteral("broken")) + QLatin1Char('/');
        QVERIFY(QDir().mkpath(dir));
        QFile program(dir + client::ClientProgramName);
        QVERIFY(program.open(QIODevice::WriteOnly));
        program.write("#!/bin/sh\necho 'waol: no service' >&2\nexit 3\n");
        program.close();
        program.setPermissions(program.permissions() | QFileDevice::ExeOwner);
        const QString installed = config::User.ProgramPath;
        config::User.ProgramPath = dir;
        client::resetClientState();
        m_boxes.shown.clear();
        QElapsedTimer clock;
        clock.start();
        windows::AolLogon();
        config::User.ProgramPath = installed;
        QVERIFY(clock.elapsed() < 3000);
        const QString why = QStringLiteral("The client program \"") + dir
            + QStringLiteral("waol.exe\" ended with exit code 3 before its window appeared.");
        QCOMPARE(m_boxes.shown,
            (QStringList {
                client::UnableToCopyText, client::ProblemWithClientText + "\n\n" + why }));
        QVERIFY(!windows::onlinePanel());
        QCOMPARE(QDir(m_archive).entryList({ QStringLiteral("~o$t*.bby") }, QDir::Files).size(), 3);
    }

    // openbox and mutter do what Postlyne asks of them: no activation or placement
    // of the whole run was taken for refused.
    void windowManagerNeverBlamed()
    {
        QVERIFY2(m_boxes.blamed.isEmpty(), qPrintable(m_boxes.blamed.join('\n')));
    }
};

// Stands in for the session when no X server can be started.
class NoXServer : public QObject {
    Q_OBJECT
public:
    explicit NoXServer(const QString& why)
        : m_why(why)
    {
    }

private slots:
    void session() { QSKIP(qPrintable(QStringLiteral("no X server for the session: ") + m_why)); }

private:
    QString m_why;
};

int main(int argc, char** argv)
{
    // --client=win64 or --client=win32: the Win32 stand-in under Wine.
    Client client = Client::QtStandIn;
    std::vector<char*> args(argv, argv + argc);
    for (auto it = args.begin(); it != args.end(); ++it) {
        const QByteArray arg(*it);
        if (!arg.startsWith("--client="))
            continue;
        client = arg == "--client=win64" ? Client::Win32In64BitPrefix
            : arg == "--client=win32"    ? Client::Win32In32BitPrefix
                                         : Client::QtStandIn;
        args.erase(it);
        break;
    }
    argc = int(args.size());
    argv = args.data();

    XServer server;
    QString why;
    // openbox when it is there, as on a user's desktop; POSTLYNE_E2E_WM=none runs
    // the session on the bare server, POSTLYNE_TEST_DISPLAY on a desktop's display.
    const XServer::WindowManager wm = XServer::available(XServer::WindowManager::Openbox)
            && qEnvironmentVariable("POSTLYNE_E2E_WM") != QLatin1String("none")
        ? XServer::WindowManager::Openbox
        : XServer::WindowManager::None;
    const bool haveServer = XServer::available(wm) && server.start(wm, &why);
    if (!haveServer) {
        // Without an X server of its own the session cannot run: skip, do not fail.
        QCoreApplication app(argc, argv);
        NoXServer skip(why);
        return QTest::qExec(&skip, argc, argv);
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    int result = 0;
    {
        QApplication app(argc, argv);
        StrayKeys strays;
        if (qEnvironmentVariableIsSet("POSTLYNE_E2E_KEYS"))
            app.installEventFilter(&strays);
        SessionTest test(&server, client);
        result = QTest::qExec(&test, argc, argv);
        // The client of a failed step may still run; it belongs to this server.
        delete windows::existingMainFrame();
    }
    server.stop();
    // The window system's connection to the server that has just gone must not
    // be closed again by the exit handlers.
    std::fflush(stdout);
    std::_Exit(result);
}

#include "tst_session.moc"
