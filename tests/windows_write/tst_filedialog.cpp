#include "Fixture.h"

#include "windows/APPEND.h"

#include "platform/FaultyFiles.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

using namespace windows;

class FileDialogTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<WriteFixture> f;

    static QStringList listed(QListWidget* list)
    {
        QStringList names;
        for (int i = 0; i < list->count(); ++i)
            names << list->item(i)->text();
        return names;
    }

    // Opens the dialog in the fixture's directory and hands it to `act`.
    void runDialog(const QString& caption, int pattern, std::function<void(FileOpenSave&)> act)
    {
        platform::files().setCurrentDirectory(f->dir->path());
        FileDialogCancelled = false;
        FileDialogFileName.clear();
        FileDialogPattern = pattern;
        DialogScript script;
        script.on(QStringLiteral("FileOpenSave"),
            [act](QDialog& d) { act(static_cast<FileOpenSave&>(d)); });
        script.install();
        ShowFileDialog(caption);
        QVERIFY2(script.unexpected.isEmpty(), qPrintable(script.unexpected.join(',')));
    }

    // A save of `content` through the dialog, the strip answered with `choice` (-1: no strip
    // expected).
    void saveThrough(
        const QString& name, const QByteArray& content, int choice, QStringList* seen = nullptr)
    {
        SaveAsContent = [content](platform::File& file) { return file.write(content); };
        platform::files().setCurrentDirectory(f->dir->path());
        FileDialogCancelled = false;
        FileDialogFileName.clear();
        FileDialogPattern = 0;
        DialogScript script;
        script.on(QStringLiteral("FileOpenSave"), [name](QDialog& d) {
            auto& dialog = static_cast<FileOpenSave&>(d);
            dialog.txtFile->setText(name);
            dialog.cmdOkay_Click();
            // A failed save leaves the dialog open for another try; the user gives up.
            if (dialog.isVisible())
                dialog.cmdCancel_Click();
        });
        if (choice >= 0)
            script.on(QStringLiteral("frmAppend"), [choice](QDialog& d) {
                auto& strip = static_cast<frmAppend&>(d);
                QCOMPARE(strip.lblAppend->text(), QStringLiteral("File Already Exists!"));
                QVERIFY(strip.cmdCancel->isDefault());
                auto* dialog = OpenFileDialog();
                QVERIFY(dialog && !dialog->cmdOkay->isEnabled() && !dialog->cmdCancel->isEnabled());
                (choice == SaveAppend             ? strip.cmdAppend
                        : choice == SaveOverwrite ? strip.cmdOverwrite
                                                  : strip.cmdCancel)
                    ->click();
            });
        script.install();
        ShowFileDialog(FileDialogSaveCaption);
        if (seen)
            *seen = script.seen;
        SaveAsContent = nullptr;
    }

private slots:
    void init()
    {
        f = std::make_unique<WriteFixture>();
        f->put(QStringLiteral("a.txt"), "aaa");
        f->put(QStringLiteral("B.TXT"), "bb");
        f->put(QStringLiteral("c.bby"), "c");
        QDir(f->dir->path()).mkdir(QStringLiteral("sub"));
        f->put(QStringLiteral("sub/inner.txt"), "inner");
    }
    void cleanup() { f.reset(); }

    void patternEntries_data()
    {
        QTest::addColumn<int>("pattern");
        QTest::addColumn<QString>("filePattern");
        QTest::addColumn<QStringList>("files");
        QTest::newRow("text-files") << 0 << "*.txt" << QStringList({ "a.txt", "B.TXT" });
        QTest::newRow("all-files") << 1 << "*.*  " << QStringList({ "B.TXT", "a.txt", "c.bby" });
    }
    void patternEntries()
    {
        QFETCH(int, pattern);
        QFETCH(QString, filePattern);
        QFETCH(QStringList, files);
        runDialog(FileDialogAttachCaption, pattern, [&](FileOpenSave& d) {
            QCOMPARE(d.cboPattern->count(), 2);
            QCOMPARE(d.cboPattern->itemText(0), QStringLiteral("*.TXT (Text Files)"));
            QCOMPARE(d.cboPattern->itemText(1), QStringLiteral("*.*   (All Files)"));
            QCOMPARE(d.cboPattern->currentIndex(), pattern);
            QCOMPARE(d.filePattern(), filePattern);
            QStringList shown = listed(d.filFiles);
            shown.sort(Qt::CaseSensitive);
            QStringList expected = files;
            expected.sort(Qt::CaseSensitive);
            QCOMPARE(shown, expected);
            // The name field shows the pattern, selected for typing over.
            QCOMPARE(d.txtFile->text(), filePattern);
            QCOMPARE(d.lblDirectory->text(), f->dir->path());
            QVERIFY(d.cmdOkay->isDefault());
            d.cmdCancel_Click();
        });
        QVERIFY(FileDialogCancelled);
        QVERIFY(FileDialogFileName.isEmpty());
    }

    void designAndDirectoryTree()
    {
        runDialog(FileDialogOpenCaption, 0, [&](FileOpenSave& d) {
            QCOMPARE(d.windowTitle(), QStringLiteral("Open Mail"));
            QCOMPARE(d.size(), QSize(433, 225));
            QCOMPARE(d.lblFile->text(), QStringLiteral("&File:"));
            QCOMPARE(d.lblPattern->text(), QStringLiteral("Files of &Type:"));
            QCOMPARE(d.lblDir->text(), QStringLiteral("&Directory:"));
            QCOMPARE(d.lblDisk->text(), QStringLiteral("Dri&ves:"));
            QCOMPARE(d.lblFileInfo->text(), QStringLiteral("File Info:"));
            QCOMPARE(d.txtFile->geometry(), QRect(16, 32, 145, 19));
            // The tree: the path from the root down, open, then the subdirectories.
            const QStringList tree = listed(d.dirDirectory);
            QCOMPARE(tree.first(), QStringLiteral("/"));
            QVERIFY(tree.last().trimmed() == QLatin1String("sub"));
            QCOMPARE(d.dirPath(), f->dir->path());
            // Enter on a highlighted subdirectory opens it instead of choosing a file.
            d.dirDirectory->setCurrentRow(d.dirDirectory->count() - 1);
            d.cmdOkay_Click();
            QVERIFY(d.isVisible());
            QCOMPARE(d.dirPath(), f->path(QStringLiteral("sub")));
            QCOMPARE(listed(d.filFiles), QStringList({ "inner.txt" }));
            QCOMPARE(d.lblDirectory->text(), f->path(QStringLiteral("sub")));
            // Clicking a file shows its name, size and date.
            d.filFiles->setCurrentRow(0);
            QCOMPARE(d.txtFile->text(), QStringLiteral("inner.txt"));
            QVERIFY(
                d.lblFileSizeDate->text().startsWith(QStringLiteral("5 Bytes, Last Modified ")));
            // A drive list of the mounted volumes.
            QCOMPARE(d.drvDrive->count(), 1);
            QCOMPARE(d.drivePath(), QStringLiteral("/"));
            d.cmdOkay_Click();
        });
        QVERIFY(!FileDialogCancelled);
        QCOMPARE(FileDialogFileName, f->path(QStringLiteral("sub/inner.txt")));
        // The next dialog starts where this one ended.
        QCOMPARE(platform::files().currentDirectory(), f->path(QStringLiteral("sub")));
    }

    void typedWildcardBecomesThePattern()
    {
        runDialog(FileDialogOpenCaption, 0, [&](FileOpenSave& d) {
            d.txtFile->setText(QStringLiteral("*.bby"));
            d.cmdOkay_Click();
            QVERIFY(d.isVisible());
            QCOMPARE(d.filePattern(), QStringLiteral("*.bby"));
            QCOMPARE(listed(d.filFiles), QStringList({ "c.bby" }));
            // Letter case does not count, as on the old system.
            d.txtFile->setText(QStringLiteral("?.txt"));
            d.cmdOkay_Click();
            QCOMPARE(listed(d.filFiles), QStringList({ "a.txt", "B.TXT" }));
            d.cmdCancel_Click();
        });
    }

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
        f->boxes.script({ platform::Answer::No });
        runDialog(FileDialogOpenCaption, 0, [&](FileOpenSave& d) {
            if (!directory.isEmpty())
                d.setDirPath(directory);
            d.txtFile->setText(typed);
            d.cmdOkay_Click();
        });
        QCOMPARE(f->boxes.texts(),
            QStringList({ expected + QStringLiteral(" Doesn't Exist. Try Again?") }));
        QCOMPARE(f->boxes.shown().first().buttons, platform::Buttons::YesNo);
        QCOMPARE(f->boxes.shown().first().icon, platform::Icon::Question);
        // No cancels the dialog.
        QVERIFY(FileDialogCancelled);
        QVERIFY(!FileDialogOK);
    }

    void missingFileYesKeepsTheDialogOpen()
    {
        f->boxes.script({ platform::Answer::Yes });
        runDialog(FileDialogAttachCaption, 1, [&](FileOpenSave& d) {
            d.txtFile->setText(QStringLiteral("nothere.gif"));
            d.cmdOkay_Click();
            QVERIFY(d.isVisible());
            QVERIFY(!FileDialogOK);
            d.txtFile->setText(QStringLiteral("c.bby"));
            d.cmdOkay_Click();
        });
        QVERIFY(!FileDialogCancelled);
        QCOMPARE(FileDialogFileName, f->path(QStringLiteral("c.bby")));
        // Attach File leaves the current directory alone.
        QCOMPARE(platform::files().currentDirectory(), f->dir->path());
    }

    void saveToANewFile()
    {
        QStringList seen;
        saveThrough(QStringLiteral("new.txt"), "letter\r\n", -1, &seen);
        QCOMPARE(seen, QStringList({ "FileOpenSave" }));
        QVERIFY(FileDialogOK);
        QVERIFY(!FileDialogCancelled);
        QCOMPARE(f->contents(QStringLiteral("new.txt")), QByteArray("letter\r\n"));
        QVERIFY(f->boxes.shown().isEmpty());
    }

    void saveOverAnExistingFile_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<QByteArray>("result");
        QTest::addColumn<bool>("cancelled");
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
        QCOMPARE(FileDialogCancelled, cancelled);
        QCOMPARE(FileDialogOK, !cancelled);
        QCOMPARE(SaveChoice, choice);
    }

    void fullDiskReportsAndDoesNotRetry()
    {
        QVERIFY(QFile::link(QStringLiteral("/dev/full"), f->path(QStringLiteral("full.txt"))));
        QStringList seen;
        // The link exists, so the strip asks first; Overwrite then hits the full device.
        saveThrough(QStringLiteral("full.txt"), QByteArray(4096, 'x'), SaveOverwrite, &seen);
        QCOMPARE(f->boxes.texts(), QStringList({ "Disk is Full" }));
        QCOMPARE(f->boxes.shown().first().icon, platform::Icon::Warning);
        QCOMPARE(f->boxes.shown().first().title, QStringLiteral("Postlyne! Message"));
        QVERIFY(!FileDialogOK);
    }

    void writeProtection_data()
    {
        QTest::addColumn<bool>("persistent");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("saved");
        const QString warning
            = QStringLiteral("Unable to write to disk--possibly write protected. Please check the "
                             "disk and undo write protection before clicking on OK.");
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
        auto real = platform::createPosixFileSystem();
        platform::FaultyFileSystem faulty(*real);
        faulty.fail(
            platform::FaultyFileSystem::Op::Open, 70, QStringLiteral("wp.txt"), 1, persistent);
        platform::setFiles(&faulty);
        saveThrough(QStringLiteral("wp.txt"), "text", -1);
        platform::setFiles(nullptr);
        QCOMPARE(f->boxes.texts(), messages);
        QCOMPARE(FileDialogOK, saved);
        QCOMPARE(f->contents(QStringLiteral("wp.txt")),
            saved ? QByteArray("text") : QByteArray("<missing>"));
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
        QCOMPARE(f->boxes.shown().size(), 1);
        QVERIFY(FileDialogOK);
        QCOMPARE(f->contents(QStringLiteral("a.txt")), QByteArray("aaaNEW"));
    }

    void stripPlacement_data()
    {
        QTest::addColumn<QRect>("dialog");
        QTest::addColumn<QRect>("strip");
        const QSize dialog(440, 250);
        QTest::newRow("below") << QRect(QPoint(100, 100), dialog) << QRect(100, 350, 440, 53);
        QTest::newRow("above-near-the-bottom")
            << QRect(QPoint(100, 500), dialog) << QRect(100, 447, 440, 53);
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
        f->volumes.list = { platform::Volume { QStringLiteral("/"), QString() },
            platform::Volume { QStringLiteral("/media/floppy/"), QStringLiteral("FLOPPY") } };
        f->volumes.unreadable.insert(QStringLiteral("/media/floppy/"));
        runDialog(FileDialogOpenCaption, 0, [&](FileOpenSave& d) {
            QCOMPARE(d.drvDrive->count(), 2);
            QCOMPARE(d.drvDrive->itemText(1), QStringLiteral("/media/floppy/ [FLOPPY]"));
            d.drvDrive->setCurrentIndex(1);
            d.drvDrive_Change();
            QCOMPARE(d.drvDrive->currentIndex(), 0);
            QCOMPARE(d.dirPath(), f->dir->path());
            d.cmdCancel_Click();
        });
    }

    void vanishedDirectoryFallsBackToTheProgramDirectory()
    {
        QTemporaryDir program;
        config::ProgramPath = program.path() + QLatin1Char('/');
        QDir(f->dir->path()).mkdir(QStringLiteral("gone"));
        runDialog(FileDialogOpenCaption, 0, [&](FileOpenSave& d) {
            d.setDirPath(f->path(QStringLiteral("gone")));
            QDir(f->dir->path()).rmdir(QStringLiteral("gone"));
            d.setFilePattern(QStringLiteral("*.*"));
            QCOMPARE(d.filePath(), program.path());
            QCOMPARE(d.lblDirectory->text(), program.path());
            d.cmdCancel_Click();
        });
    }

    void escapeCancels()
    {
        runDialog(FileDialogSaveCaption, 0, [&](FileOpenSave& d) {
            d.txtFile->setText(QStringLiteral("typed.txt"));
            QTest::keyClick(&d, Qt::Key_Escape);
        });
        QVERIFY(FileDialogCancelled);
        QVERIFY(FileDialogFileName.isEmpty());
        QVERIFY(!f->exists(QStringLiteral("typed.txt")));
    }
};

int runFileDialogTests(int argc, char** argv)
{
    FileDialogTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_filedialog.moc"
