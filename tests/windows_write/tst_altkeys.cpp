// Alt with a key that is no access key types nothing into any text field and beeps; access
// keys still act, and characters typed without Alt (AltGr's among them) still type.
#include "Fixture.h"

#include "windows/frame/Commands.h"
#include "windows/kit/AltKeys.h"
#include "windows/kit/LimitedLineEdit.h"
#include "windows/kit/LimitedTextEdit.h"
#include "windows/setup/FRMSETUP.h"
#include "windows/text/FRMOLDMA.h"

#include "../common/Controls.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

using namespace windows;

namespace {

// A qobject_cast also matches subclasses and gives null for anything else, so the casts can be
// tried in turn on a plain QWidget pointer. A widget of none of the three kinds yields the marker
// text at the end.
QString textOf(QWidget* field)
{
    if (auto* edit = qobject_cast<QLineEdit*>(field))
        return edit->text();
    if (auto* edit = qobject_cast<QPlainTextEdit*>(field))
        return edit->toPlainText();
    if (auto* box = qobject_cast<QComboBox*>(field))
        return box->currentText();
    return QStringLiteral("<no text field>");
}

} // namespace

class AltKeysTest : public QObject {
    Q_OBJECT

private:
    // Qt Test calls init and cleanup around every test function and every data row, so each row
    // works on a fixture of its own. The beep checks compare whole totals, not differences, and
    // depend on that.
    std::unique_ptr<WriteFixture> f;

private slots:
    // Runs once, ahead of the first init, so the filter is in place before any test here opens a
    // window.
    void initTestCase() { installAltKeyFilter(); }
    void init() { f = std::make_unique<WriteFixture>(); }
    // The old fixture must be gone before init makes the next one. Assigning over it would build
    // the new fixture first, and the old destructor would then close the child windows and set the
    // directory back after the new set-up.
    void cleanup() { f.reset(); }

    void writeWindowFields_data()
    {
        // Key and modifiers travel as int and are cast back for keyClick. The type in each QFETCH
        // must match the type of its column here.
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("beeps");
        const int alt = Qt::AltModifier;
        QTest::newRow("alt-q-in-the-letter") << "txtMail" << int(Qt::Key_Q) << alt << "" << 1;
        QTest::newRow("alt-j-in-to") << "txtTo" << int(Qt::Key_J) << alt << "" << 1;
        QTest::newRow("alt-k-in-cc") << "txtCC" << int(Qt::Key_K) << alt << "" << 1;
        // Shift held along with Alt changes nothing: still no text and one beep.
        QTest::newRow("alt-shift-q-in-subject")
            << "txtSubject" << int(Qt::Key_Q) << int(Qt::AltModifier | Qt::ShiftModifier) << ""
            << 1;
        QTest::newRow("alt-digit-in-the-letter") << "txtMail" << int(Qt::Key_7) << alt << "" << 1;
        QTest::newRow("plain-q-types") << "txtMail" << int(Qt::Key_Q) << 0 << "q" << 0;
        // A character that the layout gives on AltGr comes without Alt.
        QTest::newRow("altgr-character-types")
            << "txtMail" << int(Qt::Key_At) << int(Qt::GroupSwitchModifier) << "@" << 0;
    }
    void writeWindowFields()
    {
        QFETCH(QString, field);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, typed);
        QFETCH(int, beeps);
        frmReply* w = NewWriteWindow();
        QVERIFY(w);
        auto* target = w->findChild<QWidget*>(field);
        QVERIFY(target);
        target->setFocus();
        // Focus may arrive only after events are processed, so the check is retried until it does.
        QTRY_COMPARE(QApplication::focusWidget(), target);
        // The expected text is what the field held before plus what the row types: "plain-q-types"
        // expects the old text followed by "q", the Alt rows the old text alone.
        const QString before = textOf(target);
        QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(textOf(target), before + typed);
        QCOMPARE(f->system.beeps, beeps);
    }

    // "S&ubj:" is the label's access key: it still moves to Subject, and types nothing there.
    void accessKeysStillAct()
    {
        frmReply* w = NewWriteWindow();
        w->txtMail->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->txtMail));
        // Sent to the widget that has the focus, the letter's text, so the key has to find the
        // label's access key from another field.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_U, Qt::AltModifier);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->txtSubject));
        // Both fields are checked, since a stray "u" could land in the one left or the one
        // entered.
        QCOMPARE(w->txtSubject->text(), QString());
        QCOMPARE(w->txtMail->toPlainText(), QString());
        QCOMPARE(f->system.beeps, 0);
    }

    void plainTextWindow()
    {
        NewUntitledTextWindow();
        auto* window = qobject_cast<frmOldMail*>(mainFrame()->activeChild());
        QVERIFY(window);
        auto* text = control<LimitedTextEdit>(window, "txtOldMail");
        text->setFocus();
        QTest::keyClick(text, Qt::Key_Q, Qt::AltModifier);
        QCOMPARE(text->toPlainText(), QString());
        QCOMPARE(f->system.beeps, 1);
    }

    // With OK disabled Alt+O is no access key: the screen name stays as it was.
    void setupScreenNameBox()
    {
        frmSetup dialog;
        dialog.setScreenName(QStringLiteral("Guest"));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* users = dialog.findChild<QComboBox*>(QStringLiteral("cboUsers"));
        auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("cmdOK"));
        auto* add = dialog.findChild<QPushButton*>(QStringLiteral("cmdAddUser"));
        QVERIFY(users && ok && add);
        users->setFocus();
        // The case rests on this: with OK enabled, Alt+O would be its access key.
        QVERIFY(!ok->isEnabled());
        QTest::keyClick(users, Qt::Key_O, Qt::AltModifier);
        QCOMPARE(users->currentText(), QStringLiteral("Guest"));
        // The button's caption carries the name, so it would show a changed name as well.
        QCOMPARE(add->text(), QStringLiteral("&Add 'Guest'"));
        QCOMPARE(f->system.beeps, 1);
    }
};

int runAltKeysTests(int argc, char** argv)
{
    // The result is the number of failed tests, which main adds to its total.
    AltKeysTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_altkeys.moc"
