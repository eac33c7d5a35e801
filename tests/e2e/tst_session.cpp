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
#include "config/Settings.h"
#include "platform/MessageBoxes.h"
#include "platform/Platform.h"
#include "platform/Process.h"
#include "platform/ProfileStore.h"
#include "platform/WindowSystem.h"
#include "store/MailState.h"
#include "windows/CopyProgressWindow.h"
#include "windows/DesignKit.h"
#include "windows/FRMMAIL.h"
#include "windows/FRMNOTDO.h"
#include "windows/FRMONLIN.h"
#include "windows/LimitedLineEdit.h"
#include "windows/LimitedTextEdit.h"
#include "windows/MDIWAOLM.h"
#include "windows/REPLY.h"
#include "windows/SentLettersDialog.h"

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
    Answer show(const platform::MessageBox& box) override
    {
        shown << box.text;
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
        config::Waol20 = version.startsWith(QLatin1Char('2'));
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
        QVERIFY(client::ActivateAol() == 0);
        QCOMPARE(client::activateClientByTitle(), platform::Activation::Done);
        QCOMPARE(platform::windowSystem().sendKeys(keys), platform::KeysResult::Delivered);
    }

    void logOffWithYes()
    {
        windows::frmOnLine* panel = windows::onlinePanel();
        QVERIFY(panel);
        m_boxes.answers.insert(client::SentAllQuestion, Answer::Yes);
        press(panel->cmdLogOff);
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
        qputenv("WAOL_EVENT_LOG", m_eventLog.toUtf8());

        store::resetMailState();
        config::resetSettingsState();
        windows::resetWindowsState();
        client::resetClientState();
        config::CurrentScreenName = QStringLiteral("Jo Writer");
        config::ArchivePath = m_archive + QLatin1Char('/');
        QString why;
        config::ProgramPath = installClient(&why);
        QVERIFY2(!config::ProgramPath.isEmpty(), qPrintable(why));
        platform::setClientProgramLocator(
            [] { return config::ProgramPath + client::ClientProgramName; });
        config::InArchiveName = QStringLiteral("in.arc");
        config::OutArchiveName = QStringLiteral("out.arc");
        config::MaxArchiveSize = 10000000;
        config::ArchiveIncoming = true;
        config::ArchiveOutgoing = true;
        config::AutoLogon = true;
        config::OnlineButtons = 0;
        const QSize screen = QGuiApplication::primaryScreen()->size();
        config::ScreenPixelsX = screen.width();
        config::ScreenPixelsY = screen.height();
        m_profile = platform::createProfileFile(m_dir.filePath(QStringLiteral("postlyne.ini")));
        platform::setProfile(m_profile.get());
        platform::setMessageBoxes(&m_boxes);
        platform::setProcess(&m_process);
        windows::setModalDriver([this](QDialog& dialog) {
            if (auto* notDone = qobject_cast<windows::frmNotDone*>(&dialog))
                notDone->cmdNoSave->click();
            if (auto* sent = qobject_cast<windows::SentLettersDialog*>(&dialog)) {
                for (int row : std::as_const(m_ticks))
                    sent->lstLetters->topLevelItem(row)->setCheckState(0, Qt::Checked);
                sent->cmdOK->click();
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
        QCOMPARE(panel->lblStatus->text(), QStringLiteral("Postlyne! - Jo Writer"));
        QVERIFY(panel->cmdGetMail->isVisible());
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
        press(panel->cmdGetMail);
        QCOMPARE(panel->lblStatus->text(), client::SavedText);
        QCOMPARE(store::IncomingUpper, 0);

        sendToClient(QStringLiteral("(^R)"));
        sendToClient(QStringLiteral("{DOWN}{ENTER}"));
        press(panel->cmdGetMail);
        QCOMPARE(store::IncomingUpper, 1);

        // A new composition window: Ctrl+A and Ctrl+C there copy nothing, so the
        // capture goes on until Cancel.
        sendToClient(QStringLiteral("(^M)"));
        QTimer::singleShot(1500, panel, [this, panel] { press(panel->cmdUnstick); });
        press(panel->cmdGetMail);
        QCOMPARE(store::IncomingUpper, 1);
        QCOMPARE(panel->lblStatus->text(), client::idleStatusText());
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
        QCOMPARE(store::IncomingProcessed, 1);

        windows::frmMail* read = windows::readWindow();
        QVERIFY(read);
        QVERIFY(read->isVisible());
        QVERIFY(read->txtMail->toPlainText().contains(QLatin1String("welcome to the service.")));
        QVERIFY(read->cmdNext->isEnabled());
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
        QCOMPARE(store::IncomingUpper, -1);
        logOffWithYes();
        checkQueueEmptied();
    }

    // A client that is signed on already (started and signed on by the user):
    // no sign-on keys, and three Tabs before the attach button of a 2.x client.
    void alreadyOnline()
    {
        startService(QStringLiteral("2.x"));
        QVERIFY(
            platform::windowSystem().startProgram(config::ProgramPath + client::ClientProgramName)
            == 0);
        QVERIFY(platform::windowSystem().waitForWindow(client::ClientWindowClass, 10000) != 0);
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
        QVERIFY(!client::AlreadyOnline);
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
                    && progress->lblCopying->text() == windows::copyingLetterText(3, 12)) {
                    pressed = true;
                    QTest::mouseClick(progress->cmdStop, Qt::LeftButton);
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
        press(panel->cmdLogOff);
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
    // the session on the bare server.
    const XServer::WindowManager wm = XServer::available(XServer::WindowManager::Openbox)
            && qEnvironmentVariable("POSTLYNE_E2E_WM") != QLatin1String("none")
        ? XServer::WindowManager::Openbox
        : XServer::WindowManager::None;
    const bool haveServer
        = XServer::available(XServer::WindowManager::None) && server.start(wm, &why);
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
