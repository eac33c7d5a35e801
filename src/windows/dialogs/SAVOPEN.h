#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace platform {
class File;
}

// The file dialog through which every letter and text file is opened, attached or saved, with
// the request its callers hand it and the result it gives back.
namespace windows {

class LineControl;

// ---- What a caller asks of the file dialog, and what it did ----

// The writer of a save: writes the content into the file opened by SaveTextFile (for
// replacing or appending) and returns a classic error number (0 = written). It neither
// flushes nor closes the file; the save does both and checks them too, since a late
// write error shows there.
using SaveAsWriter = std::function<int(platform::File& file)>;

// The file-type entries of the dialog's list.
enum FileDialogPatternValue { PatternTextFiles = 0, PatternAllFiles = 1 };

struct FileDialogRequest {
    // "Open Mail" and "Attach File" insist on an existing file; any other caption
    // saves the content of `saveAs` into the chosen file.
    QString caption;
    FileDialogPatternValue pattern = PatternTextFiles; // the entry selected when the dialog opens
    SaveAsWriter saveAs;
};

// The answer of the "File Already Exists!" strip.
enum SaveChoiceValue { SaveAppend = 0, SaveOverwrite = 1, SaveCancel = 2 };

struct FileDialogResult {
    bool cancelled = false; // nothing was chosen
    QString fileName; // the full path of the chosen file; for a save, the file written
    bool accepted = false; // the chosen file exists or was written (FileDialogOK)
    SaveChoiceValue saveChoice = SaveCancel; // a save over an existing file: the strip's answer
};

// The captions that decide what the dialog does.
inline const QString FileDialogOpenCaption = QStringLiteral("Open Mail");
inline const QString FileDialogAttachCaption = QStringLiteral("Attach File");
inline const QString FileDialogSaveCaption = QStringLiteral("Save Mail As");

// The help topic of the dialog and of its strip.
inline constexpr int HelpFileDialog = 130;

// Where a run's "Open Mail" and "Save Mail As" dialogs start: in the archive directory
// of the name in use, where its archives and letters are, whatever directory the program
// was started in, until one of them made its directory the program's current one;
// afterwards each starts where the last one ended. The frame keeps the run's own
// (showFileDialog in Commands.h).
struct FileDialogStart {
    bool directoryChosen = false;
};

// Shows the dialog modally for `request`, starting as `start` says and noting in it a
// directory chosen; returns once the dialog has closed.
FileDialogResult runFileDialog(const FileDialogRequest& request, FileDialogStart& start);

// Postlyne's own file dialog: the file name, the file list, the directory tree,
// the drive list of mounted volumes, the file types and the chosen file's size
// and date. Always modal; runFileDialog returns its result.
class FileOpenSave : public QDialog {
    Q_OBJECT
public:
    FileOpenSave(
        const FileDialogRequest& request, FileDialogStart& start, QWidget* parent = nullptr);
    ~FileOpenSave() override;

    // The directory the file list shows (ends without '/', except the root).
    QString filePath() const { return m_filePath; }
    // The file list's pattern as set ("*.txt", "*.*  "); blanks do not count when matching.
    QString filePattern() const { return m_filePattern; }
    // The directory the tree has open.
    QString dirPath() const { return m_dirPath; }
    // The mount point the drive list shows.
    QString drivePath() const;

    // The handlers, public so that tests and the strip can press the buttons.
    void cmdOkay_Click();
    void cmdCancel_Click();
    void cboPattern_Click();
    void drvDrive_Change();
    void dirDirectory_Change();
    void filFiles_Click();
    void filFiles_PathChange();
    void filFiles_PatternChange();

    // Opens `path` in the directory tree (as a double click on it would).
    void setDirPath(const QString& path);
    // Sets the file list's pattern, as typing a wildcard name and pressing OK does.
    void setFilePattern(const QString& pattern);
    // Puts `text` into the name field, as typing it over the field's text does.
    void typeFileName(const QString& text);

    // What the dialog did so far; final once it has closed.
    const FileDialogResult& result() const { return m_result; }

    // The strip raises and lowers these while it is shown.
    void setButtonsEnabled(bool enabled);
    void hideBorderLines();

protected:
    void reject() override; // Escape and the window's close: as "&Cancel"
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // "Open Mail" and "Attach File": tests m_result.fileName and accepts it when it
    // exists. A missing file asks "<name> Doesn't Exist. Try Again?": No cancels the
    // dialog, Yes leaves it open.
    void ConfirmFileExists();
    // Writes m_request.saveAs to m_result.fileName, asking through frmAppend whether
    // to append or overwrite an existing file; accepts the file on success and
    // reports every failure in the program's words (config::SaveAsPrompts). A failed
    // save leaves the file as it was (store::saveWhole).
    void SaveTextFile();

    QLabel* lblFile;
    QLineEdit* txtFile;
    QListWidget* filFiles;
    QLabel* lblPattern;
    QComboBox* cboPattern;
    QLabel* lblDir;
    QLabel* lblDirectory;
    QListWidget* dirDirectory;
    QLabel* lblDisk;
    QComboBox* drvDrive;
    QPushButton* cmdOkay;
    QPushButton* cmdCancel;
    QLabel* Picture1;
    QLabel* lblFileInfo;
    QLabel* lblFileSizeDate;
    LineControl* linInfoTop;
    LineControl* linInfoRight;
    LineControl* linInfoBottom;
    LineControl* linInfoLeft;

    void fillDrives();
    void fillDirectoryTree();
    void fillFileList();
    void placeInfoLines();
    // The file list goes to `path`; falls back to the program's directory on failure.
    bool showFileListPath(const QString& path);

    FileDialogRequest m_request;
    FileDialogStart& m_start;
    FileDialogResult m_result;
    QString m_filePath;
    QString m_filePattern;
    QString m_dirPath;
    bool m_filling = false;
    bool m_borderLinesHidden = false;
};

} // namespace windows
