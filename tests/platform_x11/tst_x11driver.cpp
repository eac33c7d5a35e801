#include "tst_x11driver.h"

#include "UserInput.h"

#include "client/ClientDriver.h"
#include "config/Settings.h"
#include "platform/ErrorNumbers.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QThread>

#include <csignal>
#include <thread>

using platform::Activation;
using platform::KeysResult;
using platform::WindowRect;

namespace {

const QString Caption = QStringLiteral("America Online");
const QString Letter = QStringLiteral(
    "Subj:\tLunch on Friday?\r\nDate:\tTue, Mar 5, 1996 12:40 PM\r\nFrom:\tBobW\r\n"
    "To:\tGuest\r\nCC:\t\r\n\r\nAre we still on for Friday?\r\n\r\n-- Bob\r\n");

// Larger than the client hands over in one piece, so that it comes in pieces.
QString longLetterText()
{
    QString text = QStringLiteral("Subj:\tThe long minutes\r\nDate:\tWed, Mar 6, 1996 7:05 PM\r\n"
                                  "From:\tCarolT\r\nTo:\tGuest\r\nCC:\t\r\n\r\n");
    for (int i = 0; text.size() < 400000; ++i)
        text += QStringLiteral("%1. Nothing new under this point, but the club meets again.\r\n")
                    .arg(i);
    return text;
}

QString escaped(const QString& text)
{
    QString out = text;
    out.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    out.replace(QLatin1String("\r"), QLatin1String("\\r"));
    out.replace(QLatin1String("\n"), QLatin1String("\\n"));
    out.replace(QLatin1String("\t"), QLatin1String("\\t"));
    return out;
}

} // namespace

X11DriverTests::X11DriverTests(XServer::WindowManager wm)
    : m_wm(wm)
{
}

QStringList X11DriverTests::logLines() const
{
    QFile f(m_log);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QStringList X11DriverTests::logSince(int mark) const { return logLines().mid(mark); }

int X11DriverTests::logMark() const { return int(logLines().size()); }

void X11DriverTests::initTestCase()
{
    if (!XServer::available(m_wm))
        QSKIP("Xvfb (or openbox) is not installed");
#ifndef WAOL_EXE
    QSKIP("the stand-in client is not part of this build");
#else
    m_program = QStringLiteral(WAOL_EXE);
#endif
    QString why;
    QVERIFY2(m_server.start(m_wm, &why), qPrintable(why));
    QVERIFY(m_dir.isValid());
    QDir(m_dir.path()).mkpath(QStringLiteral("service/mailbox"));
    QFile letter(m_dir.filePath(QStringLiteral("service/mailbox/001.txt")));
    QVERIFY(letter.open(QIODevice::WriteOnly));
    letter.write(Letter.toUtf8());
    letter.close();
    QFile longLetter(m_dir.filePath(QStringLiteral("service/mailbox/002.txt")));
    QVERIFY(longLetter.open(QIODevice::WriteOnly));
    longLetter.write(longLetterText().toUtf8());
    longLetter.close();
    m_log = m_dir.filePath(QStringLiteral("events.log"));
    // The stand-in takes these from the environment, also when the driver starts it.
    qputenv("WAOL_EVENT_LOG", m_log.toLocal8Bit());
    qputenv("WAOL_SERVICE_DIR", m_dir.filePath(QStringLiteral("service")).toLocal8Bit());
    qputenv("WAOL_VERSION", "2.x");
    m_ws = std::make_unique<platform::X11WindowSystem>();
    // The display answers: the pointer goes where it is put.
    m_ws->setCursorPos(3, 4);
    QCOMPARE(m_ws->cursorPos(), QPoint(3, 4));
    QCOMPARE(m_ws->windowManagerRunning(), m_wm == XServer::WindowManager::Openbox);
}

void X11DriverTests::cleanupTestCase()
{
    m_ws.reset();
    if (m_client && m_client->state() == QProcess::Running) {
        m_client->kill();
        m_client->waitForFinished(3000);
    }
    m_client.reset();
    m_server.stop();
    qunsetenv("WAOL_EVENT_LOG");
    qunsetenv("WAOL_SERVICE_DIR");
    qunsetenv("WAOL_VERSION");
}

void X11DriverTests::init()
{
    if (!m_ws)
        return;
    m_window = m_ws->findWindow(client::ClientWindowClass);
    if (!m_window) {
        // Started by hand, as a user would: FindWindow must find it as well.
        if (m_client)
            m_client->waitForFinished(3000);
        m_client = std::make_unique<QProcess>();
        m_client->setProcessChannelMode(QProcess::ForwardedChannels);
        m_client->start(m_program, {});
        QVERIFY(m_client->waitForStarted(5000));
        m_window = m_ws->waitForWindow(client::ClientWindowClass, 10000);
        QVERIFY(m_window);
    }
    QCOMPARE(m_ws->activate(Caption), Activation::Done);
}

void X11DriverTests::cleanup()
{
    if (m_ws)
        m_ws->releaseCursorClip();
    if (QTest::currentTestFailed()) {
        QStringList last = logLines().mid(logMark() - 25);
        for (QString& line : last)
            line.truncate(160);
        qInfo().noquote() << "The client's last events:\n" << last.join(QLatin1Char('\n'));
    }
}

void X11DriverTests::findByClassAndReadCaption()
{
    QCOMPARE(m_ws->findWindow(QStringLiteral("AOL Frame")), m_window);
    // The class is compared exactly: not a part of it, not the instance name.
    QCOMPARE(m_ws->findWindow(QStringLiteral("AOL")), platform::WindowHandle(0));
    QCOMPARE(m_ws->findWindow(QStringLiteral("waol.exe")), platform::WindowHandle(0));
    QCOMPARE(m_ws->windowText(m_window, 256), Caption);
    QCOMPARE(m_ws->windowText(m_window, 5), QStringLiteral("Amer"));
    QCOMPARE(m_ws->windowText(0, 256), QString());
}

void X11DriverTests::activationOutcomes()
{
    QCOMPARE(m_ws->activate(Caption), Activation::Done);
    QCOMPARE(m_ws->activate(QStringLiteral("America Onlin")), Activation::NoSuchCaption);
    QCOMPARE(m_ws->activate(QString()), Activation::NoSuchCaption);
}

void X11DriverTests::windowRectIncludesFrame()
{
    WindowRect r;
    QVERIFY(m_ws->windowRect(m_window, r));
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    if (m_wm == XServer::WindowManager::Openbox) {
        // openbox adds a title bar and borders around the client's 800 x 600.
        QVERIFY2(height > 600 && width >= 800,
            qPrintable(QStringLiteral("%1 x %2").arg(width).arg(height)));
    } else {
        QCOMPARE(width, 800);
        QCOMPARE(height, 600);
    }
    QVERIFY(!m_ws->windowRect(0x7fffffe, r));
}

void X11DriverTests::keysArriveWholeAndInOrder()
{
    QCOMPARE(m_ws->sendKeys(QStringLiteral("(^M)")), KeysResult::Delivered);
    const int mark = logMark();
    QCOMPARE(m_ws->sendKeys(QStringLiteral("Hello{TAB}w0rld")), KeysResult::Delivered);
    // Read at once: the call returns only after the client has handled each key.
    QStringList keys;
    for (const QString& line : logSince(mark)) {
        if (line.startsWith(QLatin1String("key ")))
            keys << line.mid(4);
    }
    QCOMPARE(keys, (QStringList { "Shift+H", "E", "L", "L", "O", "Tab", "W", "0", "R", "L", "D" }));
}

void X11DriverTests::brokenStringSendsNothing()
{
    const int mark = logMark();
    QCOMPARE(m_ws->sendKeys(QStringLiteral("abc{NOSUCHKEY}")), KeysResult::InvalidNotation);
    QCOMPARE(m_ws->sendKeys(QStringLiteral("abc(")), KeysResult::InvalidNotation);
    QCOMPARE(m_ws->sendKeys(QStringLiteral("abc^")), KeysResult::InvalidNotation);
    // A key sent after them arrives alone: the broken strings sent nothing before it.
    QCOMPARE(m_ws->sendKeys(QStringLiteral("z")), KeysResult::Delivered);
    QTRY_VERIFY(logSince(mark).contains(QStringLiteral("key Z")));
    QCOMPARE(logSince(mark), QStringList { QStringLiteral("key Z") });
}

void X11DriverTests::pasteExactly_data()
{
    QTest::addColumn<QString>("tabs");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::newRow("crlf-into-text") << "{TAB}{TAB}{TAB}"
                                    << "Text"
                                    << "hello\r\nworld";
    QTest::newRow("non-ascii-into-text") << "{TAB 3}"
                                         << "Text" << QString::fromUtf8("Grüße, Zoë ☺\r\n");
    QTest::newRow("address-into-to") << ""
                                     << "To"
                                     << "BobW, CarolT";
    QTest::newRow("empty-cc") << "{TAB}"
                              << "CC"
                              << "";
}

void X11DriverTests::pasteExactly()
{
    QFETCH(QString, tabs);
    QFETCH(QString, field);
    QFETCH(QString, text);
    QCOMPARE(m_ws->sendKeys(QStringLiteral("(^M)")), KeysResult::Delivered);
    if (!tabs.isEmpty())
        QCOMPARE(m_ws->sendKeys(tabs), KeysResult::Delivered);
    m_ws->clearClipboard();
    QVERIFY(m_ws->setClipboardText(text));
    const int mark = logMark();
    QCOMPARE(m_ws->sendKeys(QStringLiteral("(^V)")), KeysResult::Delivered);
    QStringList pastes = logSince(mark).filter(QRegularExpression(QStringLiteral("^paste ")));
    QCOMPARE(pastes,
        QStringList { QStringLiteral("paste ") + field + QStringLiteral(" ") + escaped(text) });
}

void X11DriverTests::letterCopiedOutExactly_data()
{
    QTest::addColumn<QString>("choose");
    QTest::addColumn<QString>("expected");
    QTest::newRow("short-letter") << QString() << Letter;
    QTest::newRow("long-letter-in-pieces") << QStringLiteral("{DOWN}") << longLetterText();
}

void X11DriverTests::letterCopiedOutExactly()
{
    QFETCH(QString, choose);
    QFETCH(QString, expected);
    m_ws->clearClipboard();
    QVERIFY(!m_ws->clipboardHasText());
    QCOMPARE(m_ws->sendKeys(QStringLiteral("(^R)")), KeysResult::Delivered);
    if (!choose.isEmpty())
        QCOMPARE(m_ws->sendKeys(choose), KeysResult::Delivered);
    QCOMPARE(m_ws->sendKeys(QStringLiteral("{ENTER}")), KeysResult::Delivered);
    QCOMPARE(m_ws->sendKeys(QStringLiteral("(^A)(^C)")), KeysResult::Delivered);
    const QString copied = m_ws->clipboardText();
    QCOMPARE(copied.size(), expected.size());
    QVERIFY(copied == expected);
    QVERIFY(m_ws->clipboardHasText());
    // The letter's window goes, so that it does not slow the cases after it.
    QCOMPARE(m_ws->sendKeys(QStringLiteral("(^{F4})")), KeysResult::Delivered);
}

void X11DriverTests::largeTextBothWays()
{
    // Well above one request, so the clipboard hands it over in pieces.
    QString text;
    for (int i = 0; text.size() < 600000; ++i)
        text += QStringLiteral("Line %1 of a long letter, with umlauts äöü.\r\n").arg(i);
    QVERIFY(m_ws->setClipboardText(text));
    // A second connection reads it through the X server like any other program.
    platform::X11WindowSystem reader;
    QCOMPARE(reader.clipboardText(), text);
    QCOMPARE(m_ws->sendKeys(QStringLiteral("(^M){TAB 3}")), KeysResult::Delivered);
    const int mark = logMark();
    QCOMPARE(m_ws->sendKeys(QStringLiteral("(^V)")), KeysResult::Delivered);
    QStringList pastes = logSince(mark).filter(QRegularExpression(QStringLiteral("^paste ")));
    QCOMPARE(pastes.size(), 1);
    QCOMPARE(pastes.first().size(), QStringLiteral("paste Text ").size() + escaped(text).size());
    // The long letter goes, so that it does not slow the cases after it.
    QCOMPARE(m_ws->sendKeys(QStringLiteral("(^{F4})")), KeysResult::Delivered);
}

void X11DriverTests::composeWithAttachmentAndSend()
{
    QFile attachment(m_dir.filePath(QStringLiteral("minutes.txt")));
    QVERIFY(attachment.open(QIODevice::WriteOnly));
    attachment.write("minutes\r\n");
    attachment.close();
    const QString outbox = m_dir.filePath(QStringLiteral("service/outbox"));
    const int before = int(QDir(outbox).entryList(QDir::Files).size());

    // The copying sequence for one letter, version 2.x, not signed on: two Tabs
    // from the letter text to the attach button.
    auto put = [this](const QString& text) {
        m_ws->clearClipboard();
        QVERIFY(m_ws->setClipboardText(text));
    };
    QCOMPARE(m_ws->sendKeys(QStringLiteral("(^M)")), KeysResult::Delivered);
    put(QStringLiteral("BobW"));
    QCOMPARE(m_ws->sendKeys(QStringLiteral("(^V)")), KeysResult::Delivered);
    QCOMPARE(m_ws->sendKeys(QStringLiteral("{TAB}")), KeysResult::Delivered);
    put(QString());
    QCOMPARE(m_ws->sendKeys(QStringLiteral("(^V)")), KeysResult::Delivered);
    QCOMPARE(m_ws->sendKeys(QStringLiteral("{TAB}")), KeysResult::Delivered);
    put(QStringLiteral("Minutes"));
    QCOMPARE(m_ws->sendKeys(QStringLiteral("(^V)")), KeysResult::Delivered);
    QCOMPARE(m_ws->sendKeys(QStringLiteral("{TAB}")), KeysResult::Delivered);
    put(QStringLiteral("Here they are.\r\nCarol"));
    QCOMPARE(m_ws->sendKeys(QStringLiteral("(^V)")), KeysResult::Delivered);
    QCOMPARE(m_ws->sendKeys(QStringLiteral("{TAB}")), KeysResult::Delivered);
    QCOMPARE(m_ws->sendKeys(QStringLiteral("{TAB}")), KeysResult::Delivered);
    const int mark = logMark();
    QCOMPARE(m_ws->sendKeys(QStringLiteral("( )")), KeysResult::Delivered);
    QVERIFY(logSince(mark).contains(QStringLiteral("open Attach File")));
    put(attachment.fileName());
    QCOMPARE(m_ws->sendKeys(QStringLiteral("(^V)")), KeysResult::Delivered);
    QCOMPARE(m_ws->sendKeys(QStringLiteral("{Enter}")), KeysResult::Delivered);
    // The dialog's nested event loop can answer the pings before the button's
    // handler, which ran it, has finished.
    QTRY_VERIFY(logSince(mark).contains(QStringLiteral("attach ") + attachment.fileName()));
    // The attach button keeps the focus; the send button follows it. The
    // client gives its window the focus back on its own after the dialog.
    QTest::qWait(300);
    QCOMPARE(m_ws->activate(Caption), Activation::Done);
    QCOMPARE(m_ws->sendKeys(QStringLiteral("{TAB}( )")), KeysResult::Delivered);

    QStringList sent = QDir(outbox).entryList(QDir::Files, QDir::Name);
    QCOMPARE(sent.size(), before + 1);
    QFile f(QDir(outbox).filePath(sent.last()));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString written = QString::fromUtf8(f.readAll());
    QVERIFY2(written.startsWith(QStringLiteral("Subj:\tMinutes\r\n")), qPrintable(written));
    QVERIFY(written.contains(QStringLiteral("\r\nTo:\tBobW\r\nCC:\t\r\nFile:\t")
        + attachment.fileName() + QStringLiteral("\r\n\r\n")));
    QVERIFY(written.endsWith(QStringLiteral("\r\n\r\nHere they are.\r\nCarol")));
}

void X11DriverTests::activateAfterDialog_data()
{
    QTest::addColumn<QString>("closingKeys");
    QTest::addColumn<Activation>("expected");
    QTest::newRow("enter-closes-the-dialog") << QStringLiteral("{Enter}") << Activation::Done;
    QTest::newRow("dialog-stays-open") << QString() << Activation::Failed;
}

// Right after the Enter that closes the client's file dialog, the next keys go
// to the client's window, not to the closing dialog; a dialog that does not
// close is a failure after the time given.
void X11DriverTests::activateAfterDialog()
{
    QFETCH(QString, closingKeys);
    QFETCH(Activation, expected);
    const QString attachment = m_dir.filePath(QStringLiteral("agenda.txt"));
    QFile file(attachment);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // A 2.x client not signed on: five Tabs from To to the attach button.
    int mark = logMark();
    QCOMPARE(m_ws->sendKeys(QStringLiteral("(^M){TAB 5}( )")), KeysResult::Delivered);
    QVERIFY(logSince(mark).contains(QStringLiteral("open Attach File")));
    m_ws->clearClipboard();
    QVERIFY(m_ws->setClipboardText(attachment));
    QCOMPARE(m_ws->sendKeys(QStringLiteral("(^V)")), KeysResult::Delivered);
    if (!closingKeys.isEmpty())
        QCOMPARE(m_ws->sendKeys(closingKeys), KeysResult::Delivered);

    QElapsedTimer clock;
    clock.start();
    QCOMPARE(m_ws->activateAfterDialog(Caption, 500), expected);
    if (expected == Activation::Done) {
        QVERIFY(logSince(mark).contains(QStringLiteral("attach ") + attachment));
        mark = logMark();
        QCOMPARE(m_ws->sendKeys(QStringLiteral("(^M)")), KeysResult::Delivered);
        QCOMPARE(logSince(mark), (QStringList { "key Ctrl+M", "open Compose Mail" }));
        return;
    }
    QVERIFY2(clock.elapsed() >= 500 && clock.elapsed() < 3000,
        qPrintable(QString::number(clock.elapsed())));
    // The dialog is still there to take the keys.
    QCOMPARE(m_ws->sendKeys(QStringLiteral("{Enter}")), KeysResult::Delivered);
    QCOMPARE(m_ws->activateAfterDialog(Caption, 2000), Activation::Done);
    QVERIFY(logSince(mark).contains(QStringLiteral("attach ") + attachment));
}

void X11DriverTests::activationNoticesChanges_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("another-window-took-the-focus") << QStringLiteral("focus");
    QTest::newRow("caption-changed") << QStringLiteral("caption");
}

// Activating the window that has the focus already costs next to nothing, but
// it must still notice what happened since: another program took the focus, or
// the client's caption changed.
void X11DriverTests::activationNoticesChanges()
{
    QFETCH(QString, change);
    QCOMPARE(m_ws->activate(Caption), Activation::Done);
    QCOMPARE(m_ws->activate(Caption), Activation::Done);
    if (change == QLatin1String("focus")) {
        userinput::PlainWindow other("Another Program");
        QVERIFY(other.ok());
        other.takeFocus();
        QCOMPARE(m_ws->activate(Caption), Activation::Done);
        const int mark = logMark();
        QCOMPARE(m_ws->sendKeys(QStringLiteral("(^M)")), KeysResult::Delivered);
        QVERIFY(logSince(mark).contains(QStringLiteral("open Compose Mail")));
        QCOMPARE(other.typed(), QString());
        return;
    }
    const QString renamed = QStringLiteral("America Online - Welcome");
    QVERIFY(userinput::setCaption(m_window, renamed));
    QCOMPARE(m_ws->activate(Caption), Activation::NoSuchCaption);
    QCOMPARE(m_ws->activate(renamed), Activation::Done);
    QVERIFY(userinput::setCaption(m_window, Caption));
    QCOMPARE(m_ws->activate(renamed), Activation::NoSuchCaption);
    QCOMPARE(m_ws->activate(Caption), Activation::Done);
}

// Windows that are created and destroyed without ever being shown (Wine makes
// one with every change of its clipboard) do not make the driver read the
// window tree again; but a created window that is shown later counts from then
// on, and so does its going.
void X11DriverTests::windowsComingOffScreen()
{
    QCOMPARE(m_ws->activate(Caption), Activation::Done);
    {
        userinput::PlainWindow helper("Never Shown", userinput::PlainWindow::Shown::No);
        QVERIFY(helper.ok());
    }
    QCOMPARE(m_ws->activate(Caption), Activation::Done);
    {
        userinput::PlainWindow later("Shown Later", userinput::PlainWindow::Shown::No);
        QVERIFY(later.ok());
        QCOMPARE(m_ws->activate(QStringLiteral("Shown Later")), Activation::NoSuchCaption);
        later.show();
        QTRY_COMPARE_WITH_TIMEOUT(
            m_ws->activate(QStringLiteral("Shown Later")), Activation::Done, 5000);
    }
    QTRY_COMPARE_WITH_TIMEOUT(
        m_ws->activate(QStringLiteral("Shown Later")), Activation::NoSuchCaption, 5000);
    QCOMPARE(m_ws->activate(Caption), Activation::Done);
}

// A text placed on the clipboard for a paste is not replaced before the target
// has taken it, even when the paste comes a moment after the keys were handled
// and a clipboard manager (or the compositor's bridge to Wayland) took it first;
// a text that nobody takes holds the next one up only briefly.
void X11DriverTests::clipboardKeptForItsPaste()
{
    userinput::PlainWindow plain("Paste Target");
    QVERIFY(plain.ok());
    QTRY_COMPARE_WITH_TIMEOUT(
        m_ws->activate(QStringLiteral("Paste Target")), Activation::Done, 5000);
    m_ws->clearClipboard();
    QVERIFY(m_ws->setClipboardText(QStringLiteral("first")));
    QCOMPARE(m_ws->sendKeys(QStringLiteral("v")), KeysResult::Delivered);
    {
        platform::X11WindowSystem clipboardManager;
        QCOMPARE(clipboardManager.clipboardText(), QStringLiteral("first"));
    }
    QString taken;
    std::thread latePaste([&taken] {
        QThread::msleep(150);
        platform::X11WindowSystem reader;
        taken = reader.clipboardText();
    });
    m_ws->clearClipboard();
    QVERIFY(m_ws->setClipboardText(QStringLiteral("second")));
    latePaste.join();
    QCOMPARE(taken, QStringLiteral("first"));

    QCOMPARE(m_ws->sendKeys(QStringLiteral("v")), KeysResult::Delivered);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(m_ws->setClipboardText(QStringLiteral("third")));
    QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(m_ws->clipboardText(), QStringLiteral("third"));
}

void X11DriverTests::systemMenuRestores()
{
    const int mark = logMark();
    QCOMPARE(m_ws->sendKeys(QStringLiteral("(% )(R)")), KeysResult::Delivered);
    QVERIFY(logSince(mark).contains(QStringLiteral("restore")));
}

void X11DriverTests::charactersBeyondTheKeyboard()
{
    // A signature may hold letters that the keyboard has no key for; they are
    // typed all the same.
    const QString text = QString::fromUtf8("Grüße, Zoë — 5 € ☺");
    QCOMPARE(m_ws->sendKeys(QStringLiteral("(^M){TAB 3}")), KeysResult::Delivered);
    QCOMPARE(m_ws->sendKeys(text), KeysResult::Delivered);
    m_ws->clearClipboard();
    QCOMPARE(m_ws->sendKeys(QStringLiteral("(^A)(^C)")), KeysResult::Delivered);
    QCOMPARE(m_ws->clipboardText(), text);
}

void X11DriverTests::capsLockDoesNotChangeLetters()
{
    QCOMPARE(m_ws->sendKeys(QStringLiteral("(^M){TAB 3}")), KeysResult::Delivered);
    QCOMPARE(m_ws->sendKeys(QStringLiteral("{CAPSLOCK}")), KeysResult::Delivered);
    const KeysResult typed = m_ws->sendKeys(QStringLiteral("Best, Ann"));
    QCOMPARE(m_ws->sendKeys(QStringLiteral("{CAPSLOCK}")), KeysResult::Delivered);
    QCOMPARE(typed, KeysResult::Delivered);
    m_ws->clearClipboard();
    QCOMPARE(m_ws->sendKeys(QStringLiteral("(^A)(^C)")), KeysResult::Delivered);
    QCOMPARE(m_ws->clipboardText(), QStringLiteral("Best, Ann"));
}

void X11DriverTests::signOnThenComposeWhileOnline()
{
    int mark = logMark();
    QCOMPARE(m_ws->sendKeys(QStringLiteral("(%G{ENTER})")), KeysResult::Delivered);
    QVERIFY(logSince(mark).contains(QStringLiteral("open Sign On")));
    QCOMPARE(m_ws->sendKeys(QStringLiteral("{ENTER}")), KeysResult::Delivered);
    QVERIFY(logSince(mark).contains(QStringLiteral("signed-on Guest")));
    // While signed on, a 2.x composition window has two controls between the
    // letter text and the attach button.
    mark = logMark();
    QCOMPARE(m_ws->sendKeys(QStringLiteral("(^M){TAB 3}")), KeysResult::Delivered);
    QCOMPARE(m_ws->sendKeys(QStringLiteral("{TAB}{TAB}{TAB}( )")), KeysResult::Delivered);
    QVERIFY(logSince(mark).contains(QStringLiteral("open Attach File")));
    QCOMPARE(m_ws->sendKeys(QStringLiteral("{ESC}")), KeysResult::Delivered);
    QTRY_VERIFY(logSince(mark).contains(QStringLiteral("attach-cancelled")));
    mark = logMark();
    QCOMPARE(m_ws->activate(Caption), Activation::Done);
    QCOMPARE(m_ws->sendKeys(QStringLiteral("(%WC)")), KeysResult::Delivered);
    QVERIFY(!logSince(mark).filter(QRegularExpression(QStringLiteral("^close-all"))).isEmpty());
    QCOMPARE(m_ws->sendKeys(QStringLiteral("(%GF)")), KeysResult::Delivered);
    QVERIFY(logSince(mark).contains(QStringLiteral("signed-off")));
}

void X11DriverTests::restoredFromMinimised()
{
    QVERIFY(userinput::iconify(m_window));
    if (m_wm == XServer::WindowManager::None) {
        // Nothing minimises a window without a window manager: once the server has taken
        // the request (iconify waits for that), nothing else will come of it.
        QVERIFY(!m_ws->isIconic(m_window));
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(m_ws->isIconic(m_window), 3000);
    // Minimised windows still count: found by class, activated by caption.
    QCOMPARE(m_ws->findWindow(client::ClientWindowClass), m_window);
    QCOMPARE(m_ws->activate(Caption), Activation::Done);
    QTRY_VERIFY_WITH_TIMEOUT(!m_ws->isIconic(m_window), 3000);
    QCOMPARE(m_ws->sendKeys(QStringLiteral("(^M)")), KeysResult::Delivered);
}

void X11DriverTests::pointerConfinedAndReleased()
{
    m_ws->setCursorPos(500, 500);
    QCOMPARE(m_ws->cursorPos(), QPoint(500, 500));
    QVERIFY(m_ws->clipCursor(WindowRect { 100, 100, 300, 200 }));
    // Confining moves the pointer into the rectangle.
    QCOMPARE(m_ws->cursorPos(), QPoint(299, 199));
    QVERIFY(userinput::moveMouseBy(-400, -300));
    QCOMPARE(m_ws->cursorPos(), QPoint(100, 100));
    QVERIFY(userinput::moveMouseBy(500, 500));
    QCOMPARE(m_ws->cursorPos(), QPoint(299, 199));
    // Our own moves keep to the rectangle as well.
    m_ws->setCursorPos(10, 700);
    QCOMPARE(m_ws->cursorPos(), QPoint(100, 199));
    m_ws->releaseCursorClip();
    QVERIFY(userinput::moveMouseBy(-60, 300));
    QCOMPARE(m_ws->cursorPos(), QPoint(40, 499));
}

void X11DriverTests::unusualCaptions_data()
{
    QTest::addColumn<QString>("caption");
    QTest::newRow("300-characters")
        << QStringLiteral("America Online - ") + QString(283, QChar(u'x'));
    QTest::newRow("non-ascii") << QString::fromUtf8("América Online – Jürgen ☺");
}

void X11DriverTests::unusualCaptions()
{
    QFETCH(QString, caption);
    QTemporaryDir service;
    QProcess other;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("WAOL_CAPTION"), caption);
    env.insert(QStringLiteral("WAOL_SERVICE_DIR"), service.path());
    env.insert(QStringLiteral("WAOL_EVENT_LOG"), service.filePath(QStringLiteral("events.log")));
    other.setProcessEnvironment(env);
    other.start(m_program, {});
    QVERIFY(other.waitForStarted(5000));
    QTRY_VERIFY_WITH_TIMEOUT(m_ws->activate(caption.left(255)) == Activation::Done, 10000);

    platform::WindowHandle w = m_ws->findWindow(client::ClientWindowClass);
    QVERIFY(w && w != m_window);
    QCOMPARE(m_ws->caption(w), caption);
    QCOMPARE(m_ws->windowText(w, 256), caption.left(255));
    QCOMPARE(m_ws->sendKeys(QStringLiteral("(^M)")), KeysResult::Delivered);
    QFile log(service.filePath(QStringLiteral("events.log")));
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(log.readAll()).contains(QStringLiteral("open Compose Mail")));
    other.kill();
    other.waitForFinished(3000);
    QCOMPARE(m_ws->activate(Caption), Activation::Done);
}

void X11DriverTests::secondStartBringsFirstForward()
{
    const int mark = logMark();
    QProcess second;
    second.start(m_program, {});
    QVERIFY(second.waitForFinished(10000));
    QCOMPARE(second.exitCode(), 0);
    QTRY_VERIFY(logSince(mark).contains(QStringLiteral("brought-forward")));
    QVERIFY(logSince(mark).contains(QStringLiteral("second-start")));
    QCOMPARE(m_ws->findWindow(client::ClientWindowClass), m_window);
}

void X11DriverTests::targetWithoutPing()
{
    userinput::PlainWindow plain("Plain Target");
    QVERIFY(plain.ok());
    QTRY_COMPARE_WITH_TIMEOUT(
        m_ws->activate(QStringLiteral("Plain Target")), Activation::Done, 5000);
    QElapsedTimer clock;
    clock.start();
    // It never answers a ping: each key gets a short bounded wait instead.
    QCOMPARE(m_ws->sendKeys(QStringLiteral("ab+c")), KeysResult::Delivered);
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    QTRY_COMPARE(plain.typed(), QStringLiteral("abC"));
}

void X11DriverTests::hungClientIsAFailure()
{
    if (!m_client || m_client->state() != QProcess::Running)
        QSKIP("the client was not started by this test");
    ::kill(pid_t(m_client->processId()), SIGSTOP);
    QElapsedTimer clock;
    clock.start();
    KeysResult r = m_ws->sendKeys(QStringLiteral("a"));
    qint64 took = clock.elapsed();
    ::kill(pid_t(m_client->processId()), SIGCONT);
    QCOMPARE(r, KeysResult::NotDelivered);
    QVERIFY2(took < 5000, qPrintable(QString::number(took)));
}

void X11DriverTests::closedInTheMiddleIsAFailure()
{
    // The confirmation's Yes ends the client; the keys after it have no window.
    QCOMPARE(m_ws->sendKeys(QStringLiteral("(%{F4})yabc")), KeysResult::NotDelivered);
    QTRY_COMPARE_WITH_TIMEOUT(
        m_ws->findWindow(client::ClientWindowClass), platform::WindowHandle(0), 5000);
    QCOMPARE(m_ws->activate(Caption), Activation::NoSuchCaption);
}

void X11DriverTests::closeThenActivateAolStartsIt()
{
    const int mark = logMark();
    QCOMPARE(m_ws->sendKeys(QStringLiteral("(%{F4})y")), KeysResult::Delivered);
    QVERIFY(logSince(mark).contains(QStringLiteral("exit")));
    QTRY_COMPARE_WITH_TIMEOUT(
        m_ws->findWindow(client::ClientWindowClass), platform::WindowHandle(0), 5000);

    platform::setWindowSystem(m_ws.get());
    config::User.ProgramPath = QFileInfo(m_program).absolutePath() + QLatin1Char('/');
    client::resetClientState();
    QVERIFY(client::ActivateAol().active());
    QVERIFY(client::Session.ClientHwnd != 0);
    // Started in its own directory, where it keeps its files.
    QVERIFY(logSince(mark).contains(
        QStringLiteral("directory ") + QFileInfo(m_program).absolutePath()));
    QCOMPARE(client::clientTitleText(), Caption);
    QCOMPARE(m_ws->sendKeys(QStringLiteral("(^M)")), KeysResult::Delivered);
    // With its caption forgotten, the client that Postlyne started and that still
    // runs is found again, not started a second time.
    const int again = logMark();
    client::Session.ClientTitle.clear();
    QVERIFY(client::ActivateAol().active());
    QTest::qWait(300);
    QVERIFY(!logSince(again).contains(QStringLiteral("second-start")));
    QCOMPARE(m_ws->findWindow(client::ClientWindowClass), client::Session.ClientHwnd);
    platform::setWindowSystem(nullptr);
}
