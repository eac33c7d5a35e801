/*
 * Drives the FileOpenSave dialog and its frmAppend strip from the inside: a script waits for each
 * dialog by name, types names and presses the buttons, and the tests then compare the returned
 * FileDialogResult, the recorded message boxes and the files on disk. FileDialogTest gets a new
 * fixture for every data row, and its helpers leave the outcome in dialogResult for the checks
 * that follow. Faults come from a FaultyFileSystem set for one save, or from a child process that
 * runs in a private mount or under strace. That child enters at runFileDialogChild, saves through
 * the same saveThroughDialog as the tests, and sends its findings back as JSON for the parent to
 * compare.
 */
#include "Fixture.h"

#include "config/ErrorPrompts.h"
#include "windows/dialogs/APPEND.h"

#include "../common/ChildRun.h"
#include "../common/Controls.h"

#include "doubles/FaultyFiles.h"

#include <QComboBox>
#include <QDir>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

using namespace windows;

namespace {

// A save of `content` through the dialog, the strip answered with `choice` (-1: no strip
// expected). The content is written in `pieces` writes.
FileDialogResult saveThroughDialog(WriteFixture& f, const QString& name, const QByteArray& content,
    int choice, QStringList* seen = nullptr, int pieces = 1)
{
    // The call goes through platform::files(), so while a test has a FaultyFileSystem installed,
    // this step runs on that one too.
    platform::files().setCurrentDirectory(f.dir->path());
    DialogScript script;
    // The visibility check right after cmdOkay_Click relies on the click returning only when the
    // save, and the strip if there is one, is over. Cancelling a dialog that has already closed
    // would be wrong, hence the condition.
    script.on(QStringLiteral("FileOpenSave"), [name](QDialog& d) {
        auto& dialog = static_cast<FileOpenSave&>(d);
        dialog.typeFileName(name);
        dialog.cmdOkay_Click();
        // A failed save leaves the dialog open for another try; the user gives up.
        if (dialog.isVisible())
            dialog.cmdCancel_Click();
    });
    // With -1 no handler for frmAppend is registered, so the script has no answer for a strip that
    // appears.
    if (choice >= 0)
        script.on(QStringLiteral("frmAppend"), [choice](QDialog& d) {
            auto& strip = static_cast<frmAppend&>(d);
            QCOMPARE(control<QLabel>(&strip, "lblAppend")->text(),
                QStringLiteral("File Already Exists!"));
            QVERIFY(control<QPushButton>(&strip, "cmdCancel")->isDefault());
            // The strip belongs to the dialog, whose buttons wait for its answer.
            auto* dialog = qobject_cast<FileOpenSave*>(strip.parentWidget());
            QVERIFY(dialog && !control<QPushButton>(dialog, "cmdOkay")->isEnabled()
                && !control<QPushButton>(dialog, "cmdCancel")->isEnabled());
            // A choice other than append or overwrite presses the strip's own Cancel button, not
            // the one of the same name in the dialog behind it.
            control<QPushButton>(&strip,
                choice == SaveAppend          ? "cmdAppend"
                    : choice == SaveOverwrite ? "cmdOverwrite"
                                              : "cmdCancel")
                ->click();
        });
    script.install();
    const FileDialogResult result
        = runFileDialog({ FileDialogSaveCaption, PatternTextFiles,
                            [content, pieces](platform::File& file) {
                                // Rounds up, so no bytes are left over: "NEW" in 3 pieces gives (3
                                // + 2) / 3 = 1 byte per write. Rounding can also make fewer writes
                                // than asked for: 4 bytes in 3 pieces give 2 bytes each, so two
                                // writes. Empty content gives a step of 0, but the loop is then
                                // not entered at all.
                                const qsizetype size = (content.size() + pieces - 1) / pieces;
                                for (qsizetype at = 0; at < content.size(); at += size) {
                                    // The first error ends the writing and goes back to the
                                    // caller. The position is local to the call, so a second call
                                    // writes the whole content again from its start.
                                    if (int err = file.write(content.mid(at, size)))
                                        return err;
                                }
                                return 0;
                            } },
            f.fileDialogStart);
    // The names of the dialogs in the order they appeared, such as FileOpenSave followed by
    // frmAppend.
    if (seen)
        *seen = script.seen;
    return result;
}

} // namespace

// Qt Test runs init before and cleanup after every data row, but it calls a _data function before
// any init. The fixture does not exist there, which is why rows write "@" or a relative name where
// they mean a path in its directory, and the test function fills it in.
class FileDialogTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<WriteFixture> f;
    // What the last dialog of runDialog or saveThrough did.
    FileDialogResult dialogResult;

    // The entries of the dialog's file or directory list.
    static QStringList listed(const FileOpenSave& dialog, const char* listName)
    {
        // Texts are returned as the list holds them. Callers that look at names in the directory
        // tree trim them first.
        const QListWidget* list = control<QListWidget>(&dialog, listName);
        QStringList names;
        for (int i = 0; i < list->count(); ++i)
            names << list->item(i)->text();
        return names;
    }

    // Opens the dialog in the fixture's directory and hands it to `act`.
    void runDialog(const QString& caption, int pattern, std::function<void(FileOpenSave&)> act)
    {
        // Sets the current directory back on each call, so a test that wants to keep the directory
        // left by an earlier dialog cannot use this helper for the next one.
        platform::files().setCurrentDirectory(f->dir->path());
        DialogScript script;
        // The dialog is still open while act runs, so act can look at its controls, and it is also
        // the place where the tests end the dialog with Okay, Cancel or Escape.
        script.on(QStringLiteral("FileOpenSave"),
            [act](QDialog& d) { act(static_cast<FileOpenSave&>(d)); });
        script.install();
        // fileDialogStart belongs to the fixture and is handed to each dialog, so two dialogs in
        // one test share what it remembers, while the next row begins with a new one.
        dialogResult
            = runFileDialog({ caption, FileDialogPatternValue(pattern) }, f->fileDialogStart);
        QVERIFY2(script.unexpected.isEmpty(), qPrintable(script.unexpected.join(',')));
    }

    // The save itself is a free function because the child process calls it too, with a fixture of
    // its own and no test object.
    void saveThrough(const QString& name, const QByteArray& content, int choice,
        QStringList* seen = nullptr, int pieces = 1)
    {
        dialogResult = saveThroughDialog(*f, name, content, choice, seen, pieces);
    }

private slots:
    void init()
    {
        f = std::make_unique<WriteFixture>();
        dialogResult = {};
        // The other tests count on these names and lengths: two text files that differ in the case
        // of their extension, one file that *.txt must leave out, and five bytes in sub/inner.txt
        // for the size display.
        f->put(QStringLiteral("a.txt"), "aaa");
        f->put(QStringLiteral("B.TXT"), "bb");
        f->put(QStringLiteral("c.bby"), "c");
        QDir(f->dir->path()).mkdir(QStringLiteral("sub"));
        f->put(QStringLiteral("sub/inner.txt"), "inner");
    }
    // The reset has to happen here: make_unique in init builds the new fixture before the
    // assignment would release an old one, so without it two fixtures would be alive at once.
    void cleanup() { f.reset(); }

    void patternEntries_data()
    {
        QTest::addColumn<int>("pattern");
        QTest::addColumn<QString>("filePattern");
        QTest::addColumn<QStringList>("files");
        QTest::newRow("text-files") << 0 << "*.txt" << QStringList({ "a.txt", "B.TXT" });
        // The two trailing blanks are part of the expected pattern, and the name field must show
        // them as well. The file list still has to treat the padded text as matching everything.
        QTest::newRow("all-files") << 1 << "*.*  " << QStringList({ "B.TXT", "a.txt", "c.bby" });
    }
    void patternEntries()
    {
        QFETCH(int, pattern);
        QFETCH(QString, filePattern);
        QFETCH(QStringList, files);
        runDialog(FileDialogAttachCaption, pattern, [&](FileOpenSave& d) {
            const QComboBox* types = control<QComboBox>(&d, "cboPattern");
            QCOMPARE(types->count(), 2);
            QCOMPARE(types->itemText(0), QStringLiteral("*.TXT (Text Files)"));
            QCOMPARE(types->itemText(1), QStringLiteral("*.*   (All Files)"));
            QCOMPARE(types->currentIndex(), pattern);
            QCOMPARE(d.filePattern(), filePattern);
            // Both lists are sorted by character code, which puts B.TXT before a.txt, so this test
            // checks which files are listed and not their order. The directory sub must not show
            // up among them.
            QStringList shown = listed(d, "filFiles");
            shown.sort(Qt::CaseSensitive);
            QStringList expected = files;
            expected.sort(Qt::CaseSensitive);
            QCOMPARE(shown, expected);
            // The name field shows the pattern, selected for typing over.
            QCOMPARE(control<QLineEdit>(&d, "txtFile")->text(), filePattern);
            QCOMPARE(control<QLabel>(&d, "lblDirectory")->text(), f->dir->path());
            QVERIFY(control<QPushButton>(&d, "cmdOkay")->isDefault());
            d.cmdCancel_Click();
        });
        // Cancelling must leave the file name empty, although the name field held the pattern at
        // that moment.
        QVERIFY(dialogResult.cancelled);
        QVERIFY(dialogResult.fileName.isEmpty());
    }

    // One dialog is followed through a whole choice: it opens in the fixture's directory, steps
    // down into sub, and ends with the file found there.
    void designAndDirectoryTree()
    {
        runDialog(FileDialogOpenCaption, 0, [&](FileOpenSave& d) {
            QCOMPARE(d.windowTitle(), QStringLiteral("Open Mail"));
            QCOMPARE(d.size(), QSize(433, 225));
            QCOMPARE(control<QLabel>(&d, "lblFile")->text(), QStringLiteral("&File:"));
            QCOMPARE(control<QLabel>(&d, "lblPattern")->text(), QStringLiteral("Files of &Type:"));
            QCOMPARE(control<QLabel>(&d, "lblDir")->text(), QStringLiteral("&Directory:"));
            QCOMPARE(control<QLabel>(&d, "lblDisk")->text(), QStringLiteral("Dri&ves:"));
            QCOMPARE(control<QLabel>(&d, "lblFileInfo")->text(), QStringLiteral("File Info:"));
            QCOMPARE(control<QLineEdit>(&d, "txtFile")->geometry(), QRect(16, 32, 145, 19));
            // The tree: the path from the root down, open, then the subdirectories.
            const QStringList tree = listed(d, "dirDirectory");
            QCOMPARE(tree.first(), QStringLiteral("/"));
            // The subdirectories come after the open path, and sub is the only one here, so it
            // must be the last entry. The step below uses this to find its row.
            QVERIFY(tree.last().trimmed() == QLatin1String("sub"));
            QCOMPARE(d.dirPath(), f->dir->path());
            // Enter on a highlighted subdirectory opens it instead of choosing a file.
            QListWidget* directories = control<QListWidget>(&d, "dirDirectory");
            directories->setCurrentRow(directories->count() - 1);
            d.cmdOkay_Click();
            QVERIFY(d.isVisible());
            QCOMPARE(d.dirPath(), f->path(QStringLiteral("sub")));
            QCOMPARE(listed(d, "filFiles"), QStringList({ "inner.txt" }));
            QCOMPARE(control<QLabel>(&d, "lblDirectory")->text(), f->path(QStringLiteral("sub")));
            // Clicking a file shows its name, size and date.
            control<QListWidget>(&d, "filFiles")->setCurrentRow(0);
            QCOMPARE(control<QLineEdit>(&d, "txtFile")->text(), QStringLiteral("inner.txt"));
            // The five bytes are the text "inner" written by init. The date differs from run to
            // run, so only the start of the label is compared.
            QVERIFY(control<QLabel>(&d, "lblFileSizeDate")
                        ->text()
                        .startsWith(QStringLiteral("5 Bytes, Last Modified ")));
            // A drive list of the mounted volumes.
            QCOMPARE(control<QComboBox>(&d, "drvDrive")->count(), 1);
            QCOMPARE(d.drivePath(), QStringLiteral("/"));
            // The same button as before, but now a file name is in the name field, so this click
            // chooses the file and closes the dialog.
            d.cmdOkay_Click();
        });
        QVERIFY(!dialogResult.cancelled);
        QCOMPARE(dialogResult.fileName, f->path(QStringLiteral("sub/inner.txt")));
        // The next dialog starts where this one ended.
        QCOMPARE(platform::files().currentDirectory(), f->path(QStringLiteral("sub")));
    }

    void typedWildcardBecomesThePattern()
    {
        runDialog(FileDialogOpenCaption, 0, [&](FileOpenSave& d) {
            // A wildcard is never taken as a file name: Okay makes it the new filter, reads the
            // list again and leaves the dialog open.
            d.typeFileName(QStringLiteral("*.bby"));
            d.cmdOkay_Click();
            QVERIFY(d.isVisible());
            QCOMPARE(d.filePattern(), QStringLiteral("*.bby"));
            QCOMPARE(listed(d, "filFiles"), QStringList({ "c.bby" }));
            // Letter case does not count, as on the old system.
            d.typeFileName(QStringLiteral("?.txt"));
            d.cmdOkay_Click();
            // The test does not sort here, so the list's own order counts. It must ignore case,
            // since by character code B.TXT would come before a.txt. The single "?" fits both
            // one-letter names.
            QCOMPARE(listed(d, "filFiles"), QStringList({ "a.txt", "B.TXT" }));
            d.cmdCancel_Click();
        });
    }

    // The full name the dialog builds is not read from the dialog but from the message about the
    // missing file, so none of the expected files may exist.
    void fullNameOfTheTypedText_data()
    {
        QTest::addColumn<QString>("directory"); // "" for the fixture's
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected"); // "@" stands for the fixture's directory
        QTest::newRow("plain-name") << ""
                                    << "missing.txt"
                                    << "@/missing.txt";
        QTest::newRow("typed-path-taken-whole") << ""
                                                << "/nowhere/x.txt"
                                                << "/nowhere/x.txt";
        // The root already ends in a slash, so joining it to the name with another one would give
        // "//nofile.xyz".
        QTest::newRow("root-without-second-slash") << "/"
                                                   << "nofile.xyz"
                                                   << "/nofile.xyz";
    }
    void fullNameOfTheTypedText()
    {
        QFETCH(QString, directory);
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        expected.replace(QLatin1Char('@'), f->dir->path());
        // The answer must be queued before the dialog runs, because the question comes up inside
        // cmdOkay_Click.
        f->boxes.script({ platform::Answer::No });
        runDialog(FileDialogOpenCaption, 0, [&](FileOpenSave& d) {
            if (!directory.isEmpty())
                d.setDirPath(directory);
            d.typeFileName(typed);
            d.cmdOkay_Click();
        });
        // Comparing the whole list also proves that the question was asked exactly once.
        QCOMPARE(f->boxes.texts(),
            QStringList({ expected + QStringLiteral(" Doesn't Exist. Try Again?") }));
        QCOMPARE(f->boxes.shown().first().buttons, platform::Buttons::YesNo);
        QCOMPARE(f->boxes.shown().first().icon, platform::Icon::Question);
        // No cancels the dialog.
        QVERIFY(dialogResult.cancelled);
        QVERIFY(!dialogResult.accepted);
    }

    // Open and save start in the archive directory, a hidden folder here, until one of
    // them chose a directory; attaching starts in the current directory.
    void whereTheDialogStarts_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("archiveThere");
        QTest::addColumn<QString>("chosenBefore"); // "" when no dialog chose a directory yet
        QTest::addColumn<QString>("start"); // "archive", "current" or "sub"
        QTest::newRow("open-in-the-archive") << FileDialogOpenCaption << true << ""
                                             << "archive";
        QTest::newRow("save-in-the-archive") << FileDialogSaveCaption << true << ""
                                             << "archive";
        QTest::newRow("attach-in-the-current-directory") << FileDialogAttachCaption << true << ""
                                                         << "current";
        // The archive exists in this row too, so the row shows that a directory chosen earlier
        // wins over it.
        QTest::newRow("open-where-the-last-open-ended") << FileDialogOpenCaption << true << "sub"
                                                        << "sub";
        // The archive path is still configured here, but its directory is not created, so the
        // dialog has to fall back.
        QTest::newRow("archive-gone-current-directory") << FileDialogOpenCaption << false << ""
                                                        << "current";
    }
    void whereTheDialogStarts()
    {
        QFETCH(QString, caption);
        QFETCH(bool, archiveThere);
        QFETCH(QString, chosenBefore);
        QFETCH(QString, start);
        const QString archive = f->path(QStringLiteral("home/.local/share/postlyne"));
        if (archiveThere) {
            QVERIFY(QDir().mkpath(archive));
            QVERIFY(f->put(archive + QStringLiteral("/inmail.txt"), "kept"));
        }
        // The configured path ends in a slash, while the directory the dialog reports is compared
        // without one.
        config::User.ArchivePath = archive + QLatin1Char('/');
        // This first dialog must end with a chosen file, not with Cancel, as the row is about a
        // directory that was really chosen.
        if (!chosenBefore.isEmpty()) {
            runDialog(FileDialogOpenCaption, 0, [&](FileOpenSave& d) {
                d.setDirPath(f->path(chosenBefore));
                d.typeFileName(QStringLiteral("inner.txt"));
                d.cmdOkay_Click();
            });
            QVERIFY(!dialogResult.cancelled);
        }
        QString startedIn;
        QStringList files;
        const QString current = chosenBefore.isEmpty() ? f->dir->path() : f->path(chosenBefore);
        // The second dialog is run by hand instead of through runDialog, which would set the
        // current directory back and wipe out what the first dialog left behind.
        DialogScript script;
        script.on(QStringLiteral("FileOpenSave"), [&](QDialog& d) {
            auto& dialog = static_cast<FileOpenSave&>(d);
            startedIn = dialog.dirPath();
            files = listed(dialog, "filFiles");
            dialog.cmdCancel_Click();
        });
        script.install();
        // Only set when no dialog came before; otherwise the directory left by that dialog has to
        // stand.
        if (chosenBefore.isEmpty())
            platform::files().setCurrentDirectory(current);
        runFileDialog({ caption, PatternTextFiles }, f->fileDialogStart);
        QCOMPARE(startedIn,
            start == QLatin1String("archive")
                ? archive
                : (start == QLatin1String("sub") ? f->path(start) : current));
        // The file shows that the dialog really lists the hidden folder and does not merely report
        // its path.
        if (start == QLatin1String("archive"))
            QCOMPARE(files, QStringList { "inmail.txt" });
    }

    // The tree leaves hidden folders out, but a typed path reaches them: whole, from
    // the home directory with "~", or relative to the directory shown.
    void typedPathIntoAHiddenFolder_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>(
            "opened"); // the directory the tree opens; "" when a file is chosen
        QTest::addColumn<QString>("chosen"); // the file chosen; "" when a directory is opened
        QTest::newRow("home-relative-folder") << "~/.local/share/postlyne"
                                              << "home/.local/share/postlyne"
                                              << "";
        QTest::newRow("home-relative-file") << "~/.local/share/postlyne/inmail.txt"
                                            << ""
                                            << "home/.local/share/postlyne/inmail.txt";
        QTest::newRow("relative-folder") << ".local"
                                         << "home/.local"
                                         << "";
        // Read step by step: "~/.." is the fixture's directory, "home" leads back down, "."
        // changes nothing, and ".local/share" completes the path. The dialog must report the short
        // form home/.local/share.
        QTest::newRow("folder-through-dot-dot") << "~/../home/./.local/share"
                                                << "home/.local/share"
                                                << "";
        QTest::newRow("whole-path-file") << "@/home/.local/share/postlyne/inmail.txt"
                                         << ""
                                         << "home/.local/share/postlyne/inmail.txt";
    }
    void typedPathIntoAHiddenFolder()
    {
        QFETCH(QString, typed);
        QFETCH(QString, opened);
        QFETCH(QString, chosen);
        const QString home = f->path(QStringLiteral("home"));
        QVERIFY(QDir().mkpath(home + QStringLiteral("/.local/share/postlyne")));
        QVERIFY(f->put(home + QStringLiteral("/.local/share/postlyne/inmail.txt"), "kept"));
        // HOME belongs to the whole process, so the old value is kept to be put back for the tests
        // that follow.
        const QByteArray oldHome = qgetenv("HOME");
        qputenv("HOME", home.toLocal8Bit());
        config::User.ArchivePath.clear();
        typed.replace(QLatin1Char('@'), f->dir->path());
        runDialog(FileDialogOpenCaption, 0, [&](FileOpenSave& d) {
            // The relative row ".local" is resolved against the directory shown, so the dialog
            // must stand in home before the name is typed.
            d.setDirPath(home);
            QVERIFY(!listed(d, "dirDirectory")
                         .join(QLatin1Char(','))
                         .contains(QLatin1String(".local")));
            d.typeFileName(typed);
            d.cmdOkay_Click();
            // Only a row that opens a folder leaves the dialog open and needs Cancel. A row that
            // names a file has already closed it with Okay.
            if (!opened.isEmpty()) {
                QVERIFY(d.isVisible());
                QCOMPARE(d.dirPath(), f->path(opened));
                // The tree must be built from the resolved path. Built from the typed text, the
                // row with dots would show ".." and "." as folders of their own.
                for (const QString& entry : listed(d, "dirDirectory"))
                    QVERIFY2(entry.trimmed() != QLatin1String("..")
                            && entry.trimmed() != QLatin1String("."),
                        qPrintable(entry));
                d.cmdCancel_Click();
            }
        });
        // A check that fails inside the lambda returns from the lambda alone, so this line is
        // still reached. The test's own comparisons come after it for the same reason.
        qputenv("HOME", oldHome);
        // Rows that open a folder end with Cancel, so cancelled is expected exactly where no file
        // is named.
        QCOMPARE(dialogResult.cancelled, chosen.isEmpty());
        if (!chosen.isEmpty())
            QCOMPARE(dialogResult.fileName, f->path(chosen));
    }

    void missingFileYesKeepsTheDialogOpen()
    {
        f->boxes.script({ platform::Answer::Yes });
        runDialog(FileDialogAttachCaption, 1, [&](FileOpenSave& d) {
            // The All Files filter is in use, so c.bby can be chosen afterwards in the same
            // dialog, which shows that answering Yes left it fully usable.
            d.typeFileName(QStringLiteral("nothere.gif"));
            d.cmdOkay_Click();
            QVERIFY(d.isVisible());
            QVERIFY(!d.result().accepted);
            d.typeFileName(QStringLiteral("c.bby"));
            d.cmdOkay_Click();
        });
        QVERIFY(!dialogResult.cancelled);
        QCOMPARE(dialogResult.fileName, f->path(QStringLiteral("c.bby")));
        // Attach File leaves the current directory alone.
        QCOMPARE(platform::files().currentDirectory(), f->dir->path());
    }

    void saveToANewFile()
    {
        QStringList seen;
        saveThrough(QStringLiteral("new.txt"), "letter\r\n", -1, &seen);
        // Just one dialog was seen: a name that does not exist yet must be saved without the
        // strip.
        QCOMPARE(seen, QStringList({ "FileOpenSave" }));
        QVERIFY(dialogResult.accepted);
        QVERIFY(!dialogResult.cancelled);
        QCOMPARE(f->contents(QStringLiteral("new.txt")), QByteArray("letter\r\n"));
        QVERIFY(f->boxes.shown().isEmpty());
    }

    void saveOverAnExistingFile_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<QByteArray>("result");
        QTest::addColumn<bool>("cancelled");
        // The target starts as "aaa" from init, so appending "NEW" gives "aaaNEW", overwriting
        // gives "NEW", and cancelling must leave "aaa".
        QTest::newRow("append") << int(SaveAppend) << QByteArray("aaaNEW") << false;
        QTest::newRow("overwrite") << int(SaveOverwrite) << QByteArray("NEW") << false;
        QTest::newRow("cancel-leaves-the-file") << int(SaveCancel) << QByteArray("aaa") << true;
    }
    void saveOverAnExistingFile()
    {
        QFETCH(int, choice);
        QFETCH(QByteArray, result);
        QFETCH(bool, cancelled);
        QStringList seen;
        saveThrough(QStringLiteral("a.txt"), "NEW", choice, &seen);
        QCOMPARE(seen, QStringList({ "FileOpenSave", "frmAppend" }));
        QCOMPARE(f->contents(QStringLiteral("a.txt")), result);
        QCOMPARE(dialogResult.cancelled, cancelled);
        QCOMPARE(dialogResult.accepted, !cancelled);
        // The choice is reported back in all three cases, including Cancel, where nothing was
        // written.
        QCOMPARE(int(dialogResult.saveChoice), choice);
    }

    void fullDiskReportsAndDoesNotRetry()
    {
        // On Linux /dev/full can be opened like a file, but each write to it fails for lack of
        // space. This gives a full disk without filling one.
        QVERIFY(QFile::link(QStringLiteral("/dev/full"), f->path(QStringLiteral("full.txt"))));
        QStringList seen;
        // The link exists, so the strip asks first; Overwrite then hits the full device.
        saveThrough(QStringLiteral("full.txt"), QByteArray(4096, 'x'), SaveOverwrite, &seen);
        // Exactly one message: a full disk gets neither the write-protection warning nor the "File
        // NOT Saved" text after it.
        QCOMPARE(f->boxes.texts(), QStringList({ config::DiskIsFullText }));
        QCOMPARE(f->boxes.shown().first().icon, platform::Icon::Warning);
        QCOMPARE(f->boxes.shown().first().title, QStringLiteral("Postlyne! Message"));
        QVERIFY(!dialogResult.accepted);
    }

    void writeProtection_data()
    {
        QTest::addColumn<bool>("persistent");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("saved");
        const QString warning
            = QStringLiteral("Unable to write to disk--possibly write protected. Please check the "
                             "disk and undo write protection before clicking on OK.");
        // The fault hits the first open only, so the try after the warning succeeds. In the next
        // row it stays, the second try fails too, and a second message follows.
        QTest::newRow("protected-once-then-written") << false << QStringList({ warning }) << true;
        QTest::newRow("still-protected")
            << true << QStringList({ warning, "Can't write to @/wp.txt! File NOT Saved." })
            << false;
    }
    void writeProtection()
    {
        QFETCH(bool, persistent);
        QFETCH(QStringList, messages);
        QFETCH(bool, saved);
        for (QString& m : messages)
            m.replace(QLatin1Char('@'), f->dir->path());
        // The faulty file system keeps working on top of the real one, so the real one is declared
        // first and is destroyed last.
        auto real = platform::createPosixFileSystem();
        platform::FaultyFileSystem faulty(*real);
        faulty.fail(
            platform::FaultyFileSystem::Op::Open, 70, QStringLiteral("wp.txt"), 1, persistent);
        platform::setFiles(&faulty);
        saveThrough(QStringLiteral("wp.txt"), "text", -1);
        // The installed pointer refers to a local object. It is taken out before the first
        // comparison, because a failing comparison returns from the test and would leave the
        // pointer dangling.
        platform::setFiles(nullptr);
        QCOMPARE(f->boxes.texts(), messages);
        QCOMPARE(dialogResult.accepted, saved);
        QCOMPARE(f->contents(QStringLiteral("wp.txt")),
            saved ? QByteArray("text") : QByteArray("<missing>"));
        // The beep goes with the final failure. The warning alone, followed by a good save, must
        // stay silent.
        QCOMPARE(f->system.beeps, saved ? 0 : 1);
        if (!saved)
            QCOMPARE(f->boxes.shown().last().title, QStringLiteral("Postlyne!"));
    }

    void writeFailureAfterAppendReopensOnce()
    {
        // A write-protect error on the write: the file is opened again for appending
        // and written once, so the content is not doubled.
        auto real = platform::createPosixFileSystem();
        platform::FaultyFileSystem faulty(*real);
        faulty.fail(platform::FaultyFileSystem::Op::Write, 70, QString(), 1, false);
        platform::setFiles(&faulty);
        saveThrough(QStringLiteral("a.txt"), "NEW", SaveAppend);
        platform::setFiles(nullptr);
        // One box is the warning. A second one would mean that the repeated write had failed as
        // well.
        QCOMPARE(f->boxes.shown().size(), 1);
        QVERIFY(dialogResult.accepted);
        QCOMPARE(f->contents(QStringLiteral("a.txt")), QByteArray("aaaNEW"));
    }

    // A write-protect error after part of the content was appended: that part is cut
    // away before the content is appended again, so the file does not hold it twice.
    void appendFailingHalfwayIsCutBack()
    {
        auto real = platform::createPosixFileSystem();
        platform::FaultyFileSystem faulty(*real);
        // The 2 picks the second write, so the fault comes after one piece has already reached the
        // file.
        faulty.fail(platform::FaultyFileSystem::Op::Write, 70, QString(), 2, false);
        platform::setFiles(&faulty);
        // Three pieces make three writes of one byte. "N" is appended and the file holds "aaaN",
        // then "E" fails. Cutting back to 3 bytes restores "aaa", and the repeat adds all of
        // "NEW". Without the cut the file would end up as "aaaNNEW".
        saveThrough(QStringLiteral("a.txt"), "NEW", SaveAppend, nullptr, 3);
        platform::setFiles(nullptr);
        QCOMPARE(f->boxes.shown().size(), 1);
        QVERIFY(dialogResult.accepted);
        QCOMPARE(f->contents(QStringLiteral("a.txt")), QByteArray("aaaNEW"));
    }

    // An append whose file cannot be measured is not written: a failure after it could
    // not be cut back to a length that is not known.
    void appendToAFileOfUnknownLengthLeavesIt()
    {
        auto real = platform::createPosixFileSystem();
        platform::FaultyFileSystem faulty(*real);
        faulty.fail(platform::FaultyFileSystem::Op::Size, 71, QStringLiteral("a.txt"));
        platform::setFiles(&faulty);
        saveThrough(QStringLiteral("a.txt"), "NEW", SaveAppend);
        platform::setFiles(nullptr);
        // The text about the unsaved file comes at once, with no warning and no second try before
        // it.
        QCOMPARE(f->boxes.texts(),
            QStringList { QStringLiteral("Can't write to ") + f->path(QStringLiteral("a.txt"))
                + QStringLiteral("! File NOT Saved.") });
        QVERIFY(!dialogResult.accepted);
        QCOMPARE(f->contents(QStringLiteral("a.txt")), QByteArray("aaa"));
    }

    // Saves on a real disk that is full or read-only leave the target as it was: the old
    // content where there was a file, no file where there was none, and nothing beside it.
    void failedSaveLeavesTheTarget_data()
    {
        QTest::addColumn<QString>("mounts");
        QTest::addColumn<int>("choice");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("existed");

        // The variable is left for the shell to expand, and the quotes around it keep a path with
        // blanks in one piece.
        const QString dir = QStringLiteral("\"$POSTLYNE_TEST_DIR\"");
        const QString tmpfs = QStringLiteral("mount -t tmpfs -o size=64k tmpfs ") + dir
            + QStringLiteral(" && mkdir ") + dir + QStringLiteral("/a");
        // Fills the file with 20000 letters "o". The child saves the letter "n", so any mixture of
        // old and new content would show in the comparison.
        const QString oldFile = QStringLiteral(" && head -c 20000 /dev/zero | tr '\\0' o > ") + dir
            + QStringLiteral("/a/target.txt");
        // The directory is first bound onto itself, since the read-only flag is set on a mount and
        // it must be one of its own. This part has to come last in a row: after it the old file
        // could no longer be created.
        const QString readOnly = QStringLiteral(" && mount --bind ") + dir + QStringLiteral("/a ")
            + dir + QStringLiteral("/a && mount -o remount,bind,ro ") + dir + QStringLiteral("/a");
        const QStringList full { config::DiskIsFullText };
        const QStringList notSaved { QStringLiteral("Unable to write to disk--possibly write "
                                                    "protected. Please check the disk and undo "
                                                    "write protection before clicking on OK."),
            QStringLiteral("Can't write to @! File NOT Saved.") };

        // The save needs 40960 bytes and 8192 are free. Even with the 20000 bytes of the old file
        // given back there would be only 28192, so the save must fail however it is done, and the
        // old content has to survive that.
        QTest::newRow("overwrite-on-a-nearly-full-disk")
            << tmpfs + oldFile << int(SaveOverwrite) << full << true;
        QTest::newRow("append-on-a-nearly-full-disk")
            << tmpfs + oldFile << int(SaveAppend) << full << true;
        QTest::newRow("new-file-on-a-nearly-full-disk") << tmpfs << -1 << full << false;
        QTest::newRow("overwrite-on-a-read-only-disk")
            << tmpfs + oldFile + readOnly << int(SaveOverwrite) << notSaved << true;
        QTest::newRow("append-on-a-read-only-disk")
            << tmpfs + oldFile + readOnly << int(SaveAppend) << notSaved << true;
        QTest::newRow("new-file-on-a-read-only-disk")
            << tmpfs + readOnly << -1 << notSaved << false;
    }
    void failedSaveLeavesTheTarget()
    {
        QFETCH(QString, mounts);
        QFETCH(int, choice);
        QFETCH(QStringList, messages);
        QFETCH(bool, existed);
        const QString dir = f->path(QStringLiteral("mnt"));
        QVERIFY(QDir().mkpath(dir));
        // The choice travels to the child as the end of the scenario name, for example "save--1"
        // when no strip is expected.
        const auto result
            = testsupport::runInPrivateMount("save-" + QByteArray::number(choice), dir, mounts);
        // Not every system lets a test make private mounts. The row is then skipped, not failed.
        if (!result)
            QSKIP("no private mount namespace here (unshare -rm)");
        // These two checks look at the setup, not at the dialog: if the disk was not read-only or
        // not full, a result from the child would prove nothing.
        QVERIFY2(!mounts.contains(QLatin1String("remount")) || !result->value("written").toBool(),
            "the read-only disk took a file");
        QVERIFY2(mounts.contains(QLatin1String("remount")) || result->value("diskFilled").toBool(),
            "the disk was not filled");
        for (QString& m : messages)
            m.replace(QLatin1Char('@'), dir + QStringLiteral("/a/target.txt"));
        // Both sides become lists of QVariant holding strings, so that the JSON array and the
        // QStringList can be compared.
        QCOMPARE(result->value("messages").toArray().toVariantList(), QVariant(messages).toList());
        QCOMPARE(result->value("saved").toBool(), false);
        // The content comes from the child's report, as the private mount is seen only by the
        // child. The child turned each byte into one Latin-1 character, and toLatin1 turns it
        // back.
        QCOMPARE(result->value("target").toString().toLatin1(),
            existed ? QByteArray(20000, 'o') : QByteArray("<missing>"));
        // An empty list means that the failed save left no temporary or partial file next to the
        // target.
        QCOMPARE(result->value("besideTarget").toArray().toVariantList(), QVariantList {});
    }

    // A save whose flush fails (injected by strace: the disk takes the bytes, then reports
    // it has no room, as a disk that allocates late does) leaves the target as it was.
    void lateFailedSaveLeavesTheTarget_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<QByteArray>("error");
        QTest::addColumn<bool>("existed");
        QTest::addColumn<QString>("message");
        const QString full = config::DiskIsFullText;
        const QString notSaved = QStringLiteral("Can't write to @! File NOT Saved.");
        QTest::newRow("overwrite-full")
            << int(SaveOverwrite) << QByteArray("ENOSPC") << true << full;
        QTest::newRow("append-full") << int(SaveAppend) << QByteArray("ENOSPC") << true << full;
        QTest::newRow("new-file-full") << -1 << QByteArray("ENOSPC") << false << full;
        // An input/output error is neither a full disk nor write protection, so it must lead
        // straight to the final message.
        QTest::newRow("overwrite-io-error")
            << int(SaveOverwrite) << QByteArray("EIO") << true << notSaved;
        QTest::newRow("append-io-error")
            << int(SaveAppend) << QByteArray("EIO") << true << notSaved;
    }
    void lateFailedSaveLeavesTheTarget()
    {
        QFETCH(int, choice);
        QFETCH(QByteArray, error);
        QFETCH(bool, existed);
        QFETCH(QString, message);
        const QString dir = f->path(QStringLiteral("a"));
        QVERIFY(QDir().mkpath(dir));
        // Has to be the same path that the child builds from its directory, "/a" and "target.txt".
        const QString target = dir + QStringLiteral("/target.txt");
        if (existed)
            QVERIFY(f->put(target, QByteArray(20000, 'o')));
        // Only the first fsync of the child fails; later ones work. The writes before it succeed,
        // so the save learns of the trouble only at the flush, when all its bytes are already out.
        const auto result = testsupport::runUnderStrace("late-save-" + QByteArray::number(choice),
            f->dir->path(), QString(), QStringLiteral("fsync"),
            QStringLiteral("fsync:error=%1:when=1").arg(QString::fromLatin1(error)));
        if (!result)
            QSKIP("strace cannot inject faults here");
        message.replace(QLatin1Char('@'), target);
        QCOMPARE(result->value("messages").toArray().toVariantList(), QVariantList { message });
        QCOMPARE(result->value("saved").toBool(), false);
        // No mount hides the directory here, so the parent reads the target itself instead of
        // relying on the child's report.
        QCOMPARE(f->contents(QStringLiteral("a/target.txt")),
            existed ? QByteArray(20000, 'o') : QByteArray("<missing>"));
        QCOMPARE(result->value("besideTarget").toArray().toVariantList(), QVariantList {});
    }

    void stripPlacement_data()
    {
        QTest::addColumn<QRect>("dialog");
        QTest::addColumn<QRect>("strip");
        const QSize dialog(440, 250);
        // Screen 1024 by 768, strip 53 high, dialog 440 by 250. The strip takes the dialog's left
        // edge and width and sits right under it: 100 + 250 = 350.
        QTest::newRow("below") << QRect(QPoint(100, 100), dialog) << QRect(100, 350, 440, 53);
        // Under the dialog the strip would reach from 750 to 803, past the 768 of the screen, so
        // it goes above: 500 - 53 = 447.
        QTest::newRow("above-near-the-bottom")
            << QRect(QPoint(100, 500), dialog) << QRect(100, 447, 440, 53);
        // A dialog partly off the screen does not take the strip with it: a left edge of -30
        // becomes 0, and on the right 700 is pulled back to 1024 - 440 = 584. The width stays 440
        // in both cases.
        QTest::newRow("left-edge") << QRect(QPoint(-30, 100), dialog) << QRect(0, 350, 440, 53);
        QTest::newRow("right-edge") << QRect(QPoint(700, 100), dialog) << QRect(584, 350, 440, 53);
    }
    void stripPlacement()
    {
        QFETCH(QRect, dialog);
        QFETCH(QRect, strip);
        QCOMPARE(frmAppend::placement(dialog, QSize(1024, 768), 53), strip);
    }

    void driveWithoutDiskFallsBack()
    {
        // The volumes are replaced before the dialog opens, so that its drive list already has
        // both entries when the script looks at it.
        f->volumes.list = { platform::Volume { QStringLiteral("/"), QString() },
            platform::Volume { QStringLiteral("/media/floppy/"), QStringLiteral("FLOPPY") } };
        f->volumes.unreadable.insert(QStringLiteral("/media/floppy/"));
        runDialog(FileDialogOpenCaption, 0, [&](FileOpenSave& d) {
            QComboBox* drives = control<QComboBox>(&d, "drvDrive");
            QCOMPARE(drives->count(), 2);
            QCOMPARE(drives->itemText(1), QStringLiteral("/media/floppy/ [FLOPPY]"));
            drives->setCurrentIndex(1);
            // The change handler finds that the volume cannot be read. It must then put the
            // selection back on the former drive, or the list would name one drive while the files
            // shown came from another.
            d.drvDrive_Change();
            QCOMPARE(drives->currentIndex(), 0);
            QCOMPARE(d.dirPath(), f->dir->path());
            d.cmdCancel_Click();
        });
    }

    void vanishedDirectoryFallsBackToTheProgramDirectory()
    {
        QTemporaryDir program;
        config::User.ProgramPath = program.path() + QLatin1Char('/');
        QDir(f->dir->path()).mkdir(QStringLiteral("gone"));
        runDialog(FileDialogOpenCaption, 0, [&](FileOpenSave& d) {
            // The directory must still exist when the dialog enters it and is removed only
            // afterwards, behind the dialog's back.
            d.setDirPath(f->path(QStringLiteral("gone")));
            QDir(f->dir->path()).rmdir(QStringLiteral("gone"));
            // Setting a pattern makes the dialog read its directory again, and that is when it
            // notices the loss. The fallback is compared without the slash that ends the
            // configured path.
            d.setFilePattern(QStringLiteral("*.*"));
            QCOMPARE(d.filePath(), program.path());
            QCOMPARE(control<QLabel>(&d, "lblDirectory")->text(), program.path());
            d.cmdCancel_Click();
        });
    }

    void escapeCancels()
    {
        runDialog(FileDialogSaveCaption, 0, [&](FileOpenSave& d) {
            d.typeFileName(QStringLiteral("typed.txt"));
            // Escape must work like Cancel, so the name typed just before is dropped and does not
            // appear in the result.
            QTest::keyClick(&d, Qt::Key_Escape);
        });
        QVERIFY(dialogResult.cancelled);
        QVERIFY(dialogResult.fileName.isEmpty());
        QVERIFY(!f->exists(QStringLiteral("typed.txt")));
    }
};

// The child's side of failedSaveLeavesTheTarget, inside the private mount: the disk is
// filled up to 8 KB (unless it is read-only), then 40 KB are saved to a/target.txt. For
// lateFailedSaveLeavesTheTarget ("late-save-"), under strace, the 40 KB are saved at once.
int runFileDialogChild(const QByteArray& scenario)
{
    WriteFixture fx;
    const QString dir = testsupport::childDirectory() + QStringLiteral("/a");
    // A whole path, which the dialog takes as typed. The save therefore lands in the prepared
    // directory, although saveThroughDialog makes the fixture's own directory the current one.
    const QString target = dir + QStringLiteral("/target.txt");
    const bool late = scenario.startsWith("late-");
    // Takes the number after "save-". In "late-save--1" that text starts at 5 and is 5 long, so
    // the rest from 10 on is "-1". The same line works for "save--1", where the text starts at 0.
    const int choice = scenario.mid(scenario.indexOf("save-") + int(qstrlen("save-"))).toInt();
    QJsonObject result;
    if (!late) {
        // Whether the probe could be written tells a read-only disk from a writable one, and the
        // parent checks this answer too. The probe is removed so that it takes no space and is not
        // counted beside the target.
        result.insert("written", fx.put(dir + QStringLiteral("/probe"), "probe"));
        QFile::remove(dir + QStringLiteral("/probe"));
    }
    // False on a read-only disk, and also in the late scenarios, where "written" was never
    // inserted and a missing value reads as false. In both cases nothing is filled.
    if (result.value("written").toBool()) {
        // The spare file reserves 8 KB before the filler takes all the rest. Deleting it
        // afterwards leaves a known amount of room, enough for a save to begin but not to finish.
        bool filled = fx.put(dir + QStringLiteral("/spare"), QByteArray(8 * 1024, 's'));
        QFile filler(dir + QStringLiteral("/filler"));
        filled = filled && filler.open(QIODevice::WriteOnly);
        const QByteArray block(4096, 'f');
        // The flush belongs in the condition: QFile may only buffer a write, so a full disk might
        // show up no sooner than here. The first failure of either call ends the loop, which is
        // the expected way out.
        while (filled && filler.write(block) == block.size() && filler.flush()) { }
        filler.close();
        // True only if the spare was written, the filler was opened and the spare could be deleted
        // again, so a half-done setup is reported to the parent as not filled.
        result.insert("diskFilled", filled && QFile::remove(dir + QStringLiteral("/spare")));
    }
    const FileDialogResult saved
        = saveThroughDialog(fx, target, QByteArray(40 * 1024, 'n'), choice);
    result.insert("messages", QJsonArray::fromStringList(fx.boxes.texts()));
    result.insert("saved", saved.accepted);
    // Latin-1 gives every byte a character of its own, so the content passes through JSON text
    // without loss.
    result.insert("target", QString::fromLatin1(fx.contents(target)));
    // Hidden files are included so that a leftover whose name starts with a dot is found too. Once
    // the target and the filler are taken out, whatever remains came from the save.
    QStringList beside = QDir(dir).entryList(QDir::Files | QDir::Hidden);
    beside.removeAll(QStringLiteral("target.txt"));
    beside.removeAll(QStringLiteral("filler"));
    result.insert("besideTarget", QJsonArray::fromStringList(beside));
    return testsupport::answerParent(result);
}

int runFileDialogTests(int argc, char** argv)
{
    FileDialogTest test;
    // The result is 0 when no test failed, so the caller can use it as an exit code.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_filedialog.moc"
