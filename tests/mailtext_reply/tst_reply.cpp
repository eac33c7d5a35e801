// The reply's recipients as a table over the address rules.
#include "mailtext/Reply.h"

#include "config/Ini.h"
#include "config/Settings.h"
#include "platform/Platform.h"

#include <QTemporaryDir>
#include <QTest>

using namespace mailtext;

namespace {
// The space inside the name matters: the rows below tell this name from "Joe  User" with two
// spaces and from "JoeUser" with none. The same screen name is also the section under which the
// settings test writes its suffix.
const ReplyUser JoeUser { QStringLiteral("Joe User") };
}

// Qt Test runs each slot once for every row of the slot with the same name plus "_data", so a new
// address rule is normally a new row and not a new function. The rows pin the exact text that
// comes out, commas and spaces included.
class TestReply : public QObject {
    Q_OBJECT

private slots:
    // Runs before every test function and every row, so settings read in one test are not carried
    // into the next.
    void init() { config::resetSettingsState(); }

    void stripDomain_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("expected");
        QTest::newRow("two-members") << "ann@aol.com,bob@aol.com"
                                     << "ann,bob";
        QTest::newRow("other-domain-unchanged") << "ann@example.org"
                                                << "ann@example.org";
        QTest::newRow("upper-case-suffix-kept") << "ann@AOL.COM"
                                                << "ann@AOL.COM";
        QTest::newRow("suffix-inside-longer-domain") << "ann@aol.com.au"
                                                     << "ann.au";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("suffix-built-by-the-cut") << "a@aol@aol.com.com"
                                                 << "a";
    }
    void stripDomain()
    {
        QFETCH(QString, list);
        QFETCH(QString, expected);
        QCOMPARE(StripDomain(list, config::DefaultServiceMailSuffix), expected);
    }

    void removeOwnName_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("expected");
        QTest::newRow("own-name-alone") << "Joe User"
                                        << "";
        QTest::newRow("own-name-first") << "Joe User,bob"
                                        << "bob";
        QTest::newRow("own-name-second") << "bob,Joe User"
                                         << "bob";
        QTest::newRow("own-name-middle") << "bob,Joe User,cy"
                                         << "bob,cy";
        // The name is matched without regard to letter case, yet one match ends the search: "Joe
        // User" at the front goes, and the later "joe user" stays.
        QTest::newRow("only-first-occurrence") << "Joe User,bob,joe user"
                                               << "bob,joe user";
        QTest::newRow("other-letter-case") << "bob,JOE USER"
                                           << "bob";
        QTest::newRow("extra-space-inside-is-another-name") << "bob,Joe  User"
                                                            << "bob,Joe  User";
        // A space after the comma does not hide the name. The entry goes with its space and one
        // comma, and the space before "cy" stays as it was, which gives "bob, cy".
        QTest::newRow("leading-space-after-comma") << "bob, Joe User, cy"
                                                   << "bob, cy";
        QTest::newRow("spaces-of-others-kept") << "bob, cy"
                                               << "bob, cy";
        QTest::newRow("with-suffix") << "JoeUser@aol.com,bob@aol.com"
                                     << "JoeUser,bob";
        QTest::newRow("own-name-with-suffix") << "Joe User@aol.com,bob@aol.com"
                                              << "bob";
        QTest::newRow("own-name-then-comma") << "Joe User,"
                                             << "";
        // A comma at the end is dropped even when the user's name is not in the list at all.
        QTest::newRow("trailing-comma-dropped") << "bob,"
                                                << "bob";
        QTest::newRow("empty") << ""
                               << "";
    }
    void removeOwnName()
    {
        QFETCH(QString, list);
        QFETCH(QString, expected);
        // Only the list and the user are passed in, so the cutting of the suffix that some rows
        // expect happens inside RemoveOwnName.
        QCOMPARE(RemoveOwnName(list, JoeUser), expected);
    }

    void replyRecipients_data()
    {
        QTest::addColumn<QString>("ownName");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("cc");
        QTest::addColumn<QString>("replyTo");
        QTest::addColumn<QString>("replyCc");
        QTest::newRow("to-user-alone-cc-stays") << "JoeUser"
                                                << "Ann@aol.com"
                                                << "JoeUser"
                                                << "JoeUser,cy@aol.com"
                                                << "Ann"
                                                << "JoeUser,cy";
        QTest::newRow("to-user-and-b") << "JoeUser"
                                       << "Ann"
                                       << "JoeUser,Bob"
                                       << "cy,JoeUser"
                                       << "Ann,Bob"
                                       << "cy";
        QTest::newRow("user-second") << "JoeUser"
                                     << "Ann"
                                     << "Bob,JoeUser"
                                     << ""
                                     << "Ann,Bob"
                                     << "";
        // The lone comma left behind by the user's name must not reach the result: the reply goes
        // to "Ann", not to "Ann,".
        QTest::newRow("own-name-and-comma-only") << "JoeUser"
                                                 << "Ann"
                                                 << "JoeUser,"
                                                 << ""
                                                 << "Ann"
                                                 << "";
        // A To list of just "JoeUserTwo" is handled like one that holds the user alone, so nothing
        // from it is added after the sender.
        QTest::newRow("longer-name-counts-as-alone") << "JoeUser"
                                                     << "Ann"
                                                     << "JoeUserTwo"
                                                     << ""
                                                     << "Ann"
                                                     << "";
        QTest::newRow("other-letter-case-is-own-name") << "JoeUser"
                                                       << "Ann"
                                                       << "Bob,joeuser"
                                                       << ""
                                                       << "Ann,Bob"
                                                       << "";
        QTest::newRow("extra-space-is-not-own-name") << "JoeUser"
                                                     << "Ann"
                                                     << "Bob,Joe User"
                                                     << ""
                                                     << "Ann,Bob,Joe User"
                                                     << "";
        QTest::newRow("internet-sender") << "JoeUser"
                                         << "ann@example.org"
                                         << "joeuser@aol.com"
                                         << ""
                                         << "ann@example.org"
                                         << "";
        QTest::newRow("no-to-and-no-cc") << "JoeUser"
                                         << "Ann"
                                         << ""
                                         << ""
                                         << "Ann"
                                         << "";
        QTest::newRow("suffix-in-to-list") << "JoeUser"
                                           << "Ann@aol.com"
                                           << "Bob@aol.com,JoeUser@aol.com"
                                           << ""
                                           << "Ann,Bob"
                                           << "";
        // The comma between the sender and the remaining addressees is written even when the
        // sender is empty, hence ",Bob" with nothing before it.
        QTest::newRow("no-sender") << "JoeUser"
                                   << ""
                                   << "Bob,JoeUser"
                                   << ""
                                   << ",Bob"
                                   << "";
    }
    void replyRecipients()
    {
        QFETCH(QString, ownName);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, cc);
        // The braces build a ReplyUser from the row's own name, which here has no space, unlike
        // JoeUser above.
        ReplyRecipients reply = replyRecipientsFor(from, to, cc, { ownName });
        // QTEST fetches the expected value itself, from the column with the quoted name, so these
        // two columns need no QFETCH. The strings must match the names given to addColumn.
        QTEST(reply.To, "replyTo");
        QTEST(reply.CC, "replyCc");
    }

    void replyCaption()
    {
        // The namespace has to be spelled out, because inside this slot the plain name finds the
        // slot itself. The caption keeps the first 10 characters of the recipients, "Ann,Bob,Cy",
        // and the first 19 of the subject, "A subject of more t".
        QCOMPARE(mailtext::replyCaption(QStringLiteral("Ann,Bob,Cy,Dee"),
                     QStringLiteral("A subject of more than nineteen")),
            QStringLiteral("Reply to: Ann,Bob,Cy Re: A subject of more t"));
        // Empty parts leave the fixed words standing, so two spaces meet between "to:" and "Re:".
        QCOMPARE(mailtext::replyCaption(QString(), QString()), QStringLiteral("Reply to:  Re: "));
    }

    void suffixFromTheUsersSettings()
    {
        // Declared before the store, so the directory is removed only after the store is gone.
        QTemporaryDir dir;
        auto store = platform::createProfileFile(dir.filePath(QStringLiteral("postlyne.ini")));
        platform::setProfile(store.get());
        // Reads the settings anew on each call, so the same expression gives the value before and
        // after the write below.
        auto suffix = [] {
            return config::readUserSettings(JoeUser.screenName).settings.ServiceMailSuffix;
        };
        // The profile has no entry yet, so this is the default.
        QCOMPARE(suffix(), QStringLiteral("@aol.com"));
        store->write(QStringLiteral("Joe User"), QStringLiteral("service mail suffix"),
            QStringLiteral("@Example.NET"));
        // The suffix comes back in lower case although it was written as "@Example.NET".
        // StripDomain compares letter case, so the spelling decides which addresses are cut.
        QCOMPARE(suffix(), QStringLiteral("@example.net"));
        // The user's suffix takes the place of the default and is not added to it: "@aol.com" now
        // stays.
        QCOMPARE(StripDomain(QStringLiteral("ann@example.net,bob@aol.com"), suffix()),
            QStringLiteral("ann,bob@aol.com"));
        // The profile was set as a plain pointer while the store is owned here, so it is taken
        // back before the store is destroyed at the end of the slot.
        platform::setProfile(nullptr);
    }
};

// Makes a main without a GUI application, so these tests run without a display.
QTEST_GUILESS_MAIN(TestReply)
#include "tst_reply.moc"
