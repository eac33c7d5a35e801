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

class frmReply;
class LineControl;
class frmAppend;

// ---- What a caller asks of the file dialog, and what it did ----

// The writer of a save: writes the content into the file opened by SaveTextFile (for
// writing or appending) and returns a classic error number (0 = written). It does
// not close the file; SaveTextFile closes it and checks that close too, since a late
// write error shows there.
using SaveAsWriter = std::function<int(platform::File& file)>;

// The file-type entries of the dialog's list.
enum FileDialogPatternValue { PatternTextFiles = 0, PatternAllFiles = 1 };

struct FileDialogRequest {
    // "Open Mail" and "Attach File" insist on an existing file; any other caption
    // saves the content of `saveAs` into the chosen file.
    QString caption;
    int pattern = PatternTextFiles; // the entry selected when the dialog opens
    SaveAsWriter saveAs;
};

// The answer of the "File Already Exists!" strip.
enum SaveChoiceValue { SaveAppend = 0, SaveOverwrite = 1, SaveCancel = 2 };

struct FileDialogResult {
    bool cancelled = false; // nothing was chosen
    QString fileName; // the full path of the chosen file; for a save, the file written
    bool accepted = false; // the chosen file exists or was written (FileDialogOK)
    int saveChoice = SaveCancel; // a save over an existing file: the strip's answer
};

// The captions that decide what the dialog does.
inline const QString FileDialogOpenCaption = QStringLiteral("Open Mail");
inline const QString FileDialogAttachCaption = QStringLiteral("Attach File");
inline const QString FileDialogSaveCaption = QStringLiteral("Save Mail As");

// The help topic of the dialog and of its strip.
inline constexpr int HelpFileDialog = 130;

// Shows the dialog modally for `request`; returns once it has closed.
FileDialogResult showFileDialog(const FileDialogRequest& request);

// The dialog while it is open, else nullptr (the "File Already Exists!" strip
// attaches itself to it).
class FileOpenSave;
FileOpenSave* openFileDialog();

// Postlyne's own file dialog: the file name, the file list, the directory tree,
// the drive list of mounted volumes, the file types and the chosen file's size
// and date. Always modal; showFileDialog returns its result.
class FileOpenSave : public QDialog {
    Q_OBJECT
public:
    explicit FileOpenSave(const FileDialogRequest& request, QWidget* parent = nullptr);
    ~FileOpenSave() override;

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
    // reports every failure in the program's words. A failed save leaves the file as
    // it was: overwriting replaces it in one step once the new content is on the disk,
    // and a failed append is cut back to the file's old length.
    void SaveTextFile();
    // Lets `file` go and opens the chosen file again into it: appending when the strip
    // chose SaveAppend, else as a new file that replaces the target at its close. The
    // file let go is not closed, so that a half-written replacement never takes the
    // target's place. Returns the error number.
    int ReopenFile(std::unique_ptr<platform::File>& file);

    void fillDrives();
    void fillDirectoryTree();
    void fillFileList();
    void placeInfoLines();
    // The file list goes to `path`; falls back to the program's directory on failure.
    bool showFileListPath(const QString& path);

    FileDialogRequest m_request;
    FileDialogResult m_result;
    QString m_filePath;
    QString m_filePattern;
    QString m_dirPath;
    bool m_filling = false;
    bool m_borderLinesHidden = false;
};

} // namespace windows
