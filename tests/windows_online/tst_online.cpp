#include "client/ClientDriver.h"
#include "client/CopytoAol.h"
#include "client/GetMail.h"
#include "client/Logon.h"
#include "client/SessionWindows.h"
#include "config/Settings.h"
#include "platform/TestEnvironment.h"
#include "store/MailState.h"
#include "windows/DesignKit.h"
#include "windows/FRMNOTDO.h"
#include "windows/FRMONLIN.h"
#include "windows/LimitedLineEdit.h"
#include "windows/LimitedTextEdit.h"
#include "windows/MDIWAOLM.h"
#include "windows/REPLY.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using platform::Answer;

class OnlinePanelTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<platform::TestEnvironment> env;

    windows::frmOnLine* showPanel()
    {
        windows::frmOnLine* panel = windows::showOnlinePanel();
        if (!QTest::qWaitForWindowExposed(panel))
            return nullptr;
        return panel;
    }

    QPoint panelPlace(windows::frmOnLine* panel) const { return panel->pos(); }

private slots:
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        store::resetMailState();
        config::resetSettingsState();
        windows::resetWindowsState();
        client::resetClientState();
        config::ArchivePath = dir->path() + QLatin1Char('/');
        config::ProgramPath = QStringLiteral("/opt/aol/");
        config::CurrentScreenName = QStringLiteral("Jo Writer");
        config::AutoLogon = true;
        env = std::make_unique<platform::TestEnvironment>();
        env->windowSystem.windows << platform::ScriptedWindow { 7, QStringLiteral("AOL Frame"),
            QStringLiteral("America Online"), false, { 100, 50, 740, 530 } };
        windows::installSessionWindows();
        windows::mainFrame()->resize(800, 600);
        windows::mainFrame()->show();
    }
    void cleanup()
    {
        if (windows::frmOnLine* panel = windows::onlinePanel())
            delete panel;
        windows::setModalDriver(nullptr);
        for (windows::MdiChild* child : windows::mainFrame()->childWindows())
            child->closeDecided();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        env.reset();
        client::setSessionWindows(nullptr);
    }

    // The design: caption, size, and the controls at their places.
    void design()
    {
        windows::frmOnLine* panel = showPanel();
        QVERIFY(panel);
        QCOMPARE(panel->windowTitle(), QStringLiteral("Postlyne! - OnLine!"));
        QVERIFY(panel->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(panel->size(), QSize(152, 64));
        QCOMPARE(panel->cmdGetMail->text(), QStringLiteral("&Copy"));
        QCOMPARE(panel->cmdGetMail->geometry(), QRect(8, 35, 65, 23));
        QCOMPARE(panel->cmdLogOff->text(), QStringLiteral("&Log Off"));
        QCOMPARE(panel->cmdLogOff->geometry(), QRect(80, 35, 65, 23));
        QCOMPARE(panel->cmdContinue->text(), QStringLiteral("&Continue"));
        QCOMPARE(panel->cmdUnstick->text(), QStringLiteral("&Cancel"));
        QCOMPARE(panel->cmdUnstick->geometry(), QRect(48, 35, 65, 23));
        QCOMPARE(panel->tmrOnLine->interval(), 5000);
        QVERIFY(!panel->tmrOnLine->isActive());
        // The outline along the edges and the inner frame 4 pixels inside.
        QCOMPARE(panel->outline[0]->geometry(), QRect(0, 0, 152, 1));
        QCOMPARE(panel->outline[3]->geometry(), QRect(0, 63, 152, 1));
        QCOMPARE(panel->outline[4]->geometry(), QRect(4, 4, 144, 1));
        QCOMPARE(panel->outline[6]->geometry(), QRect(147, 4, 1, 56));
        // Label centred.
        QCOMPARE(panel->lblStatus->x() + panel->lblStatus->width() / 2, 76);
    }

    void loadStates_data()
    {
        QTest::addColumn<bool>("autoLogon");
        QTest::newRow("auto-logon-copy-and-log-off") << true;
        QTest::newRow("manual-sign-on-only-continue") << false;
    }
    void loadStates()
    {
        QFETCH(bool, autoLogon);
        config::AutoLogon = autoLogon;
        windows::frmOnLine* panel = showPanel();
        QVERIFY(panel);
        QCOMPARE(panel->cmdContinue->isVisible(), !autoLogon);
        QCOMPARE(panel->cmdGetMail->isVisible(), autoLogon);
        QCOMPARE(panel->cmdLogOff->isVisible(), autoLogon);
        QVERIFY(!panel->cmdUnstick->isVisible());
        QVERIFY(env->windowSystem.calls.contains(QStringLiteral("topmost frmOnLine")));
        // Placed at bottom right of the client: 8700 x 6870 twips.
        QCOMPARE(panel->pos(), QPoint(580, 458));
        if (!autoLogon) {
            QTest::mouseClick(panel->cmdContinue, Qt::LeftButton);
            QVERIFY(panel->cmdGetMail->isVisible());
            QVERIFY(panel->cmdLogOff->isVisible());
            QVERIFY(!panel->cmdContinue->isVisible());
        }
    }

    // Eight double-clicks bring the panel back; during a capture they do nothing.
    void doubleClickWalk()
    {
        windows::frmOnLine* panel = showPanel();
        QVERIFY(panel);
        const QPoint first = panel->pos();
        QSet<QPair<int, int>> places;
        for (int i = 0; i < 8; ++i) {
            QTest::mouseDClick(panel, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
            places.insert({ panel->x(), panel->y() });
        }
        QCOMPARE(places.size(), 8);
        QCOMPARE(panel->pos(), first);
        QCOMPARE(config::OnlineButtons, 0);

        panel->setCapturing(true);
        QTest::mouseDClick(panel->lblStatus, Qt::LeftButton);
        QCOMPARE(config::OnlineButtons, 0);
        QCOMPARE(panel->pos(), first);
    }

    void shiftClickMinimises()
    {
        windows::frmOnLine* panel = showPanel();
        QVERIFY(panel);
        panel->setCapturing(true);
        QTest::mousePress(panel, Qt::LeftButton, Qt::ShiftModifier, QPoint(3, 3));
        QVERIFY(!panel->isMinimized());
        QTest::mouseRelease(panel, Qt::LeftButton, Qt::ShiftModifier, QPoint(3, 3));
        panel->setCapturing(false);
        QTest::mousePress(panel, Qt::LeftButton, Qt::ShiftModifier, QPoint(3, 3));
        QTRY_VERIFY(panel->isMinimized());
    }

    // A capture from "&Copy": the statuses, the file, and five seconds later the idle text.
    void captureAndTimer()
    {
        windows::frmOnLine* panel = showPanel();
        QVERIFY(panel);
        env->windowSystem.onKeys = [](platform::RecordingWindowSystem& w, const QString& keys) {
            if (keys == QLatin1String("(^A)(^C)"))
                w.clipboard = QStringLiteral("Subj: Hi\r\n\r\nHello");
        };
        QTest::mouseClick(panel->cmdGetMail, Qt::LeftButton);
        QCOMPARE(panel->lblStatus->text(), client::SavedText);
        QVERIFY(panel->tmrOnLine->isActive());
        QFile file(dir->filePath(QStringLiteral("~in000.bby")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("Subj: Hi\r\n\r\nHello\r\n"));
        panel->tmrOnLine_Timer();
        QCOMPARE(panel->lblStatus->text(), QStringLiteral("Postlyne! - Jo Writer"));
        QVERIFY(!panel->tmrOnLine->isActive());
    }

    // The capture loop lets the Cancel button be pressed, also with the right button.
    void cancelButtonEndsTheLoop_data()
    {
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::newRow("left") << Qt::LeftButton;
        QTest::newRow("right") << Qt::RightButton;
    }
    void cancelButtonEndsTheLoop()
    {
        QFETCH(Qt::MouseButton, button);
        windows::frmOnLine* panel = showPanel();
        QVERIFY(panel);
        store::IncomingUpper = 3;
        bool wasVisible = false;
        QTimer::singleShot(200, panel, [panel, button, &wasVisible] {
            wasVisible = panel->cmdUnstick->isVisible() && !panel->cmdGetMail->isVisible();
            QTest::mousePress(panel->cmdUnstick, button);
            QTest::mouseRelease(panel->cmdUnstick, button);
        });
        QTest::mouseClick(panel->cmdGetMail, Qt::LeftButton);
        QVERIFY(wasVisible);
        QCOMPARE(store::IncomingUpper, 3);
        QVERIFY(!QFile::exists(dir->filePath(QStringLiteral("~in004.bby"))));
        QVERIFY(panel->cmdGetMail->isVisible());
        QVERIFY(!panel->cmdUnstick->isVisible());
        QCOMPARE(panel->lblStatus->text(), client::idleStatusText());
        QVERIFY(!env->windowSystem.clip);
    }

    // Alt+press on "&Copy" captures as its click does, once.
    void altPressOnCopy()
    {
        windows::frmOnLine* panel = showPanel();
        QVERIFY(panel);
        int copies = 0;
        env->windowSystem.onKeys
            = [&copies](platform::RecordingWindowSystem& w, const QString& keys) {
                  if (keys == QLatin1String("(^A)(^C)")) {
                      ++copies;
                      w.clipboard = QStringLiteral("letter");
                  }
              };
        QTest::mouseClick(panel->cmdGetMail, Qt::LeftButton, Qt::AltModifier);
        QCOMPARE(copies, 1);
        QCOMPARE(store::IncomingUpper, 0);
    }

    void logOff_data()
    {
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("click-closes-the-client")
            << Qt::KeyboardModifiers() << QStringList { "(%{F4})y" } << QStringList {};
        QTest::newRow("alt-press-stays-on-line") << Qt::KeyboardModifiers(
            Qt::AltModifier) << QStringList {} << QStringList { "Verify online status!" };
    }
    void logOff()
    {
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(QStringList, keys);
        QFETCH(QStringList, messages);
        windows::frmOnLine* panel = showPanel();
        QVERIFY(panel);
        windows::mainFrame()->hide();
        env->windowSystem.keys.clear();
        QPointer<windows::frmOnLine> watch(panel);
        QTest::mouseClick(panel->cmdLogOff, Qt::LeftButton, modifiers);
        QCOMPARE(env->windowSystem.keys.filter(QStringLiteral("F4")), keys);
        QCOMPARE(env->boxes.texts(), messages);
        QVERIFY(!watch || !watch->isVisible());
        QVERIFY(windows::mainFrame()->isVisible());
    }

    // The end of a session on real write windows: the sent letter's window closes,
    // the never-queued one with an attachment comes back minimised with its
    // fields and "De&tach File", and no queue file is left.
    void finishSessionOnWriteWindows()
    {
        config::ArchiveOutgoing = true;
        config::OutArchiveName = QStringLiteral("out.arc");
        config::MaxArchiveSize = 1000000;
        windows::frmReply* kept = windows::NewWriteWindow();
        kept->txtTo->setText(QStringLiteral("ann"));
        kept->txtCC->setText(QStringLiteral("bob"));
        kept->txtSubject->setText(QStringLiteral("Kept"));
        kept->txtMail->setPlainText(QStringLiteral("line one\nline two"));
        kept->showAttachment(QStringLiteral("/home/jo/plan.txt"));
        store::WriteInfo[0].AttachedFile = QStringLiteral("/home/jo/plan.txt");
        const QString date = kept->txtDate->text();
        windows::frmReply* sent = windows::NewWriteWindow();
        sent->txtTo->setText(QStringLiteral("cyd@example.com"));
        sent->txtSubject->setText(QStringLiteral("Sent"));
        sent->txtMail->setPlainText(QStringLiteral("sent text"));
        env->boxes.script({ Answer::Ok });
        sent->cmdAddtoQueue_Click();
        QVERIFY2(QFile::exists(dir->filePath(QStringLiteral("~o$t000.bby"))),
            qPrintable(env->boxes.texts().join("|") + QDir(dir->path()).entryList().join(",")));

        client::CopiedToClient = true;
        store::WriteInfo[1].TypedIntoClient = true;
        env->boxes.clear();
        env->boxes.script({ Answer::Yes });
        client::FinishSession();

        QCOMPARE(env->boxes.texts(), QStringList { client::SentAllQuestion });
        QCOMPARE(store::WriteWindowUpper, 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        windows::frmReply* back = windows::writeWindowAt(0);
        QVERIFY(back);
        QVERIFY(back->isMinimisedWindow());
        QCOMPARE(back->txtSubject->text(), QStringLiteral("Kept"));
        QCOMPARE(back->txtTo->text(), QStringLiteral("ann"));
        QCOMPARE(back->txtCC->text(), QStringLiteral("bob"));
        QCOMPARE(back->txtDate->text(), date);
        QCOMPARE(back->txtMail->toPlainText(), QStringLiteral("line one\nline two"));
        QCOMPARE(back->cmdAttachFile->text(), QStringLiteral("De&tach File"));
        QCOMPARE(store::WriteInfo[0].AttachedFile, QStringLiteral("/home/jo/plan.txt"));
        QVERIFY(store::WriteInfo[0].QueueFile.isEmpty());
        QVERIFY(store::WriteInfo[0].Dirty);
        QVERIFY(QDir(dir->path()).entryList({ QStringLiteral("~o$t*") }, QDir::Files).isEmpty());
        QFile archive(dir->filePath(QStringLiteral("out.arc")));
        QVERIFY(archive.open(QIODevice::ReadOnly));
        const QByteArray entry = archive.readAll();
        QVERIFY(entry.contains("Subj:  Sent"));
        QVERIFY(entry.contains("sent text"));
        QVERIFY(!entry.contains("Kept"));
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    OnlinePanelTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_online.moc"
