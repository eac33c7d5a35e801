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

// The file dialog through which every letter and text file is opened, attached or saved, and
// the values its callers hand it and read back.
namespace windows {

class frmReply;
class LineControl;
class frmAppend;

// ---- The file dialog's request and result, shared with its callers ----
//
// Caller protocol: FileDialogCancelled = false, FileDialogFileName = "",
// FileDialogPattern = 0 or 1; for a save also SaveAsSource, the matching window
// reference and SaveAsContent; then ShowFileDialog(caption). Afterwards
// FileDialogCancelled true means nothing was chosen; otherwise FileDialogFileName
// holds the full path, and for a save the file has been written.

inline bool FileDialogCancelled = false;
inline QString FileDialogFileName;
// The file-type entry selected when the dialog opens: 0 text files, 1 all files.
inline int FileDialogPattern = 0;
// Set by ConfirmFileExists and SaveTextFile when the chosen file was accepted.
inline bool FileDialogOK = false;

// What a save writes: 0 the read window's letter, 1 a write window's letter,
// 2 a plain-text window's text.
enum SaveAsSourceKind { SaveFromReadWindow = 0, SaveFromWriteWindow = 1, SaveFromTextWindow = 2 };
inline int SaveAsSource = SaveFromWriteWindow;
inline QWidget* ReadWindowRef = nullptr;
inline frmReply* SaveAsWriteWindow = nullptr;
inline QWidget* SaveAsTextWindow = nullptr;

// The writer of the chosen source: writes the content into the file opened by
// SaveTextFile (for writing or appending) and returns a classic error number
// (0 = written). It does not close the file; SaveTextFile closes it and checks
// that close too, since a late write error shows there. The caller that sets
// SaveAsSource sets this with it.
using SaveAsWriter = std::function<int(platform::File& file)>;
inline SaveAsWriter SaveAsContent;

// The answer of the "File Already Exists!" strip.
enum SaveChoiceValue { SaveAppend = 0, SaveOverwrite = 1, SaveCancel = 2 };
inline int SaveChoice = SaveCancel;

// The captions that decide what the dialog does.
inline const QString FileDialogOpenCaption = QStringLiteral("Open Mail");
inline const QString FileDialogAttachCaption = QStringLiteral("Attach File");
inline const QString FileDialogSaveCaption = QStringLiteral("Save Mail As");

// The help topic of the dialog and of its strip.
inline constexpr int HelpFileDialog = 130;

// Shows the dialog modally with `caption` ("Open Mail" and "Attach File" insist
// on an existing file; any other caption saves through SaveTextFile).
void ShowFileDialog(const QString& caption);

// The dialog while it is open, else nullptr (ConfirmFileExists and SaveTextFile
// press its Cancel button when the user gives up).
class FileOpenSave;
FileOpenSave* OpenFileDialog();

// Tests FileDialogFileName; sets FileDialogOK when it exists. A missing file asks
// "<name> Doesn't Exist. Try Again?": No cancels the dialog, Yes leaves it open.
void ConfirmFileExists();
// Writes SaveAsContent to FileDialogFileName, asking through frmAppend whether
// to append or overwrite an existing file; sets FileDialogOK on success and
// reports every failure in the program's words. A failed save leaves the file as it
// was: overwriting replaces it in one step once the new content is on the disk, and
// a failed append is cut back to the file's old length.
void SaveTextFile();
// Lets `file` go and opens FileDialogFileName again into it: appending when SaveChoice
// is SaveAppend, else as a new file that replaces the target at its close. The file let
// go is not closed, so that a half-written replacement never takes the target's place.
// Returns the error number.
int ReopenFile(std::unique_ptr<platform::File>& file);

// Gives the values above their start values.
void ResetFileDialogState();

// Postlyne's own file dialog: the file name, the file list, the directory tree,
// the drive list of mounted volumes, the file types and the chosen file's size
// and date. Always modal; its result is in the shared values above.
class FileOpenSave : public QDialog {
    Q_OBJECT
public:
    explicit FileOpenSave(const QString& caption, QWidget* parent = nullptr);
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

    // The strip raises and lowers these while it is shown.
    void setButtonsEnabled(bool enabled);
    void hideBorderLines();

protected:
    void reject() override; // Escape and the window's close: as "&Cancel"
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fillDrives();
    void fillDirectoryTree();
    void fillFileList();
    void placeInfoLines();
    // The file list goes to `path`; falls back to the program's directory on failure.
    bool showFileListPath(const QString& path);

    QString m_caption;
    QString m_filePath;
    QString m_filePattern;
    QString m_dirPath;
    bool m_filling = false;
    bool m_borderLinesHidden = false;
};

} // namespace windows
