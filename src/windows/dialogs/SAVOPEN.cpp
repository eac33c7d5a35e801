#include "windows/dialogs/SAVOPEN.h"

#include "windows/dialogs/APPEND.h"
#include "windows/kit/BorderLines.h"
#include "windows/kit/DesignKit.h"
#include "windows/kit/HelpContext.h"
#include "windows/kit/ProgramIcon.h"

#include "archive/Archive.h"
#include "config/ErrorPrompts.h"
#include "config/Settings.h"
#include "platform/ErrorNumbers.h"
#include "platform/Platform.h"
#include "platform/Volumes.h"
#include "store/SaveWhole.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QStyle>

#include <exception>

namespace windows {

namespace {

    constexpr int PathRole = Qt::UserRole;

    const QString TextFilesEntry = QStringLiteral("*.TXT (Text Files)");
    const QString AllFilesEntry = QStringLiteral("*.*   (All Files)");

    // A path without its trailing '/', except the root itself.
    QString plainDirectory(QString path)
    {
        while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
            path.chop(1);
        return path.isEmpty() ? QStringLiteral("/") : path;
    }

    QString parentOf(const QString& path)
    {
        const int slash = path.lastIndexOf(QLatin1Char('/'));
        return slash <= 0 ? QStringLiteral("/") : path.left(slash);
    }

    bool matchesPattern(const QString& name, const QString& pattern)
    {
        // A pattern may hold several wildcards separated by ';', and the list's
        // "*.*  " keeps the blanks of its entry, which do not take part in matching.
        const QStringList parts = pattern.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (const QString& part : parts) {
            const QString wildcard = part.trimmed();
            if (!wildcard.isEmpty() && platform::matchesDosPattern(name, wildcard))
                return true;
        }
        return false;
    }

    QFont designFont(double points)
    {
        QFont font = QApplication::font();
        font.setPointSizeF(points);
        return font;
    }

    // The tree indents each level as the old directory lists did.
    QString indented(const QString& name, int level)
    {
        return QString(level * 3, QLatin1Char(' ')) + name;
    }

    // Opens the tree's highlighted directory on Enter instead of pressing the default
    // button, and keeps the file list's Enter as "&OK".
    class TreeKeys : public QObject {
    public:
        explicit TreeKeys(FileOpenSave* dialog)
            : QObject(dialog)
            , m_dialog(dialog)
        {
        }
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::KeyPress) {
                auto* key = static_cast<QKeyEvent*>(event);
                if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                    m_dialog->cmdOkay_Click();
                    return true;
                }
            }
            return QObject::eventFilter(watched, event);
        }

    private:
        FileOpenSave* m_dialog;
    };

    // The current directory, except for an open or a save before any of them chose
    // one: those start in the archive directory (a hidden folder by default, which
    // the tree would not lead to).
    QString startDirectory(const FileDialogRequest& request, const FileDialogStart& start)
    {
        if (request.caption != FileDialogAttachCaption && !start.directoryChosen
            && !config::User.ArchivePath.isEmpty()) {
            QStringList probe;
            if (platform::files().listDirectories(config::User.ArchivePath, probe) == 0)
                return config::User.ArchivePath;
        }
        return platform::files().currentDirectory();
    }

    // A typed "~" or "~/..." stands for the home directory, as in the desktop's own
    // dialogs.
    QString expandHome(const QString& typed)
    {
        if (typed == QLatin1String("~"))
            return QDir::homePath();
        if (typed.startsWith(QLatin1String("~/")))
            return platform::joinPath(QDir::homePath(), typed.mid(2));
        return typed;
    }

} // namespace

FileDialogResult runFileDialog(const FileDialogRequest& request, FileDialogStart& start)
{
    FileOpenSave dialog(request, start, QApplication::activeWindow());
    runModal(dialog);
    return dialog.result();
}

FileOpenSave::FileOpenSave(
    const FileDialogRequest& request, FileDialogStart& start, QWidget* parent)
    : QDialog(parent,
        Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint
            | Qt::WindowTitleHint)
    , m_request(request)
    , m_start(start)
{
    setObjectName(QStringLiteral("FileOpenSave"));
    setWindowTitle(request.caption);
    setHelpContext(this, HelpFileDialog);
    setModal(true);
    setFont(designFont(8.25));
    setFixedSize(twipsToPixelsX(6495), twipsToPixelsY(3375));

    // Controls in the order of the design; the tab order follows it.
    lblFile = new QLabel(QStringLiteral("&File:"), this);
    lblFile->setObjectName(QStringLiteral("lblFile"));
    lblFile->setGeometry(twipsRect(240, 240, 615, 255));
    txtFile = new QLineEdit(this);
    txtFile->setObjectName(QStringLiteral("txtFile"));
    txtFile->setGeometry(twipsRect(240, 480, 2175, 285));
    lblFile->setBuddy(txtFile);
    filFiles = new QListWidget(this);
    filFiles->setObjectName(QStringLiteral("filFiles"));
    filFiles->setGeometry(twipsRect(240, 840, 2175, 1395));
    filFiles->setUniformItemSizes(true);
    lblPattern = new QLabel(QStringLiteral("Files of &Type:"), this);
    lblPattern->setObjectName(QStringLiteral("lblPattern"));
    lblPattern->setGeometry(twipsRect(240, 2280, 1935, 255));
    cboPattern = new QComboBox(this);
    cboPattern->setObjectName(QStringLiteral("cboPattern"));
    cboPattern->setGeometry(twipsRect(240, 2520, 2175, 300));
    lblPattern->setBuddy(cboPattern);
    lblDir = new QLabel(QStringLiteral("&Directory:"), this);
    lblDir->setObjectName(QStringLiteral("lblDir"));
    lblDir->setGeometry(twipsRect(2640, 240, 975, 255));
    lblDirectory = new QLabel(this);
    lblDirectory->setObjectName(QStringLiteral("lblDirectory"));
    lblDirectory->setGeometry(twipsRect(2640, 480, 2295, 255));
    dirDirectory = new QListWidget(this);
    dirDirectory->setObjectName(QStringLiteral("dirDirectory"));
    dirDirectory->setGeometry(twipsRect(2640, 720, 2415, 1380));
    dirDirectory->setUniformItemSizes(true);
    lblDir->setBuddy(dirDirectory);
    lblDisk = new QLabel(QStringLiteral("Dri&ves:"), this);
    lblDisk->setObjectName(QStringLiteral("lblDisk"));
    lblDisk->setGeometry(twipsRect(2640, 2280, 735, 255));
    drvDrive = new QComboBox(this);
    drvDrive->setObjectName(QStringLiteral("drvDrive"));
    drvDrive->setGeometry(twipsRect(2640, 2520, 2415, 315));
    lblDisk->setBuddy(drvDrive);
    cmdOkay = new QPushButton(QStringLiteral("&OK"), this);
    cmdOkay->setObjectName(QStringLiteral("cmdOkay"));
    cmdOkay->setGeometry(twipsRect(5160, 240, 1095, 375));
    cmdOkay->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setGeometry(twipsRect(5160, 720, 1095, 375));
    cmdCancel->setAutoDefault(false);
    Picture1 = new QLabel(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setGeometry(twipsRect(5520, 1440, 495, 495));
    Picture1->setPixmap(programIcon().pixmap(Picture1->size()));
    lblFileInfo = new QLabel(QStringLiteral("File Info:"), this);
    lblFileInfo->setObjectName(QStringLiteral("lblFileInfo"));
    lblFileInfo->setGeometry(twipsRect(240, 3000, 855, 255));
    lblFileInfo->setAlignment(Qt::AlignRight | Qt::AlignTop);
    lblFileSizeDate = new QLabel(this);
    lblFileSizeDate->setObjectName(QStringLiteral("lblFileSizeDate"));
    lblFileSizeDate->setGeometry(twipsRect(1200, 3000, 3855, 210));

    setTabOrder(txtFile, filFiles);
    setTabOrder(filFiles, cboPattern);
    setTabOrder(cboPattern, dirDirectory);
    setTabOrder(dirDirectory, drvDrive);
    setTabOrder(drvDrive, cmdOkay);
    setTabOrder(cmdOkay, cmdCancel);

    // The sunken frame around the information label.
    linInfoTop = new LineControl(LineControl::Shade::Dark, 1, this);
    linInfoLeft = new LineControl(LineControl::Shade::Dark, 1, this);
    linInfoRight = new LineControl(LineControl::Shade::White, 1, this);
    linInfoBottom = new LineControl(LineControl::Shade::White, 1, this);
    for (LineControl* line : { linInfoTop, linInfoLeft, linInfoRight, linInfoBottom })
        line->hide();

    connect(cmdOkay, &QPushButton::clicked, this, &FileOpenSave::cmdOkay_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &FileOpenSave::cmdCancel_Click);
    connect(cboPattern, &QComboBox::activated, this, &FileOpenSave::cboPattern_Click);
    connect(drvDrive, &QComboBox::activated, this, &FileOpenSave::drvDrive_Change);
    connect(filFiles, &QListWidget::itemClicked, this, &FileOpenSave::filFiles_Click);
    connect(filFiles, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* current) {
        if (current && !m_filling)
            filFiles_Click();
    });
    connect(filFiles, &QListWidget::itemDoubleClicked, this, [this] { cmdOkay_Click(); });
    connect(dirDirectory, &QListWidget::itemDoubleClicked, this,
        [this](QListWidgetItem* item) { setDirPath(item->data(PathRole).toString()); });
    dirDirectory->installEventFilter(new TreeKeys(this));

    // Opening: the file types, then the lists at the directory the dialog starts in.
    m_dirPath = plainDirectory(startDirectory(request, start));
    m_filePath = m_dirPath;
    fillDrives();
    fillDirectoryTree();
    cboPattern->addItem(TextFilesEntry);
    cboPattern->addItem(AllFilesEntry);
    cboPattern->setCurrentIndex(request.pattern == PatternAllFiles ? 1 : 0);
    cboPattern_Click();
    txtFile->selectAll();
    lblDirectory->setText(m_filePath);
}

FileOpenSave::~FileOpenSave() = default;

QString FileOpenSave::drivePath() const { return drvDrive->currentData(PathRole).toString(); }

void FileOpenSave::fillDrives()
{
    const QVector<platform::Volume> list = platform::volumes().mounted();
    drvDrive->clear();
    for (const platform::Volume& volume : list) {
        const QString text = volume.label.isEmpty()
            ? volume.rootPath
            : volume.rootPath + QStringLiteral(" [") + volume.label + QLatin1Char(']');
        drvDrive->addItem(text, volume.rootPath);
    }
    const int index = platform::volumeIndexOf(list, m_dirPath + QLatin1Char('/'));
    drvDrive->setCurrentIndex(index >= 0 ? index : 0);
}

void FileOpenSave::fillDirectoryTree()
{
    m_filling = true;
    dirDirectory->clear();
    const QStyle* look = style();
    const QIcon openIcon = look->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closedIcon = look->standardIcon(QStyle::SP_DirClosedIcon);

    // The open directory and its ancestors down from the drive's root, each open,
    // then the open directory's subdirectories, closed.
    QString root = plainDirectory(drivePath());
    if (root.isEmpty()
        || !(m_dirPath == root
            || m_dirPath.startsWith(root == QLatin1String("/") ? root : root + QLatin1Char('/'))))
        root = QStringLiteral("/");
    QStringList chain;
    for (QString path = m_dirPath;; path = parentOf(path)) {
        chain.prepend(path);
        if (path == root || path == QLatin1String("/"))
            break;
    }
    int level = 0;
    QListWidgetItem* current = nullptr;
    for (const QString& path : chain) {
        const QString name = level == 0 ? path : path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
        auto* item = new QListWidgetItem(openIcon, indented(name, level), dirDirectory);
        item->setData(PathRole, path);
        current = item;
        ++level;
    }
    QStringList children;
    if (platform::files().listDirectories(m_dirPath, children) == 0) {
        for (const QString& child : std::as_const(children)) {
            // Hidden directories stay out of the tree as they do in the desktop's
            // own lists; a typed path still reaches them.
            if (child.startsWith(QLatin1Char('.')))
                continue;
            auto* item = new QListWidgetItem(closedIcon, indented(child, level), dirDirectory);
            item->setData(PathRole, platform::joinPath(m_dirPath, child));
        }
    }
    dirDirectory->setCurrentItem(current);
    m_filling = false;
}

void FileOpenSave::fillFileList()
{
    m_filling = true;
    filFiles->clear();
    QStringList names;
    if (platform::files().list(m_filePath, QStringLiteral("*"), names) == 0) {
        for (const QString& name : std::as_const(names))
            if (matchesPattern(name, m_filePattern))
                filFiles->addItem(name);
    }
    m_filling = false;
}

bool FileOpenSave::showFileListPath(const QString& path)
{
    // The listing must tell a vanished directory from an empty one, so the
    // directory is asked for first.
    QStringList names;
    const int error = platform::files().list(path, QStringLiteral("*"), names);
    if (error != 0)
        return false;
    m_filePath = plainDirectory(path);
    return true;
}

void FileOpenSave::setDirPath(const QString& path)
{
    // The tree is built from the path's names, so "." and ".." are resolved first.
    const QString target = plainDirectory(QDir::cleanPath(path));
    QStringList probe;
    if (platform::files().listDirectories(target, probe) != 0) {
        platform::system().beep();
        return;
    }
    m_dirPath = target;
    fillDirectoryTree();
    dirDirectory_Change();
}

void FileOpenSave::dirDirectory_Change()
{
    // The file list shows the tree's directory; lblDirectory shows the file list's.
    if (m_filePath != m_dirPath) {
        m_filePath = m_dirPath;
        filFiles_PathChange();
        return;
    }
    fillFileList();
    lblDirectory->setText(m_filePath);
}

void FileOpenSave::filFiles_PathChange()
{
    lblFileSizeDate->clear();
    if (!showFileListPath(m_filePath)) {
        // The directory is gone: fall back to the program's own directory (and,
        // should that be gone too, the home directory and the root).
        const QStringList fallbacks { config::User.ProgramPath, QDir::homePath(),
            QStringLiteral("/") };
        for (const QString& fallback : fallbacks) {
            if (fallback.isEmpty() || !showFileListPath(fallback))
                continue;
            platform::files().setCurrentDirectory(m_filePath);
            break;
        }
    }
    m_dirPath = m_filePath;
    const int drive
        = platform::volumeIndexOf(platform::volumes().mounted(), m_dirPath + QLatin1Char('/'));
    if (drive >= 0)
        drvDrive->setCurrentIndex(drive);
    fillDirectoryTree();
    fillFileList();
    lblDirectory->setText(m_filePath);
}

void FileOpenSave::filFiles_PatternChange()
{
    lblFileSizeDate->clear();
    txtFile->setText(m_filePattern);
    filFiles_PathChange();
}

void FileOpenSave::setFilePattern(const QString& pattern)
{
    m_filePattern = pattern;
    filFiles_PatternChange();
}

void FileOpenSave::cboPattern_Click()
{
    // The entry's first five characters, lower-cased: "*.txt" or "*.*  ".
    setFilePattern(cboPattern->currentText().left(5).toLower());
}

void FileOpenSave::drvDrive_Change()
{
    const QString root = drivePath();
    if (platform::volumes().check(root) == 0) {
        QStringList probe;
        if (platform::files().listDirectories(root, probe) == 0) {
            m_dirPath = plainDirectory(root);
            fillDirectoryTree();
            dirDirectory_Change();
            return;
        }
    }
    // No disk there: the drive list goes back to the tree's drive.
    const int index
        = platform::volumeIndexOf(platform::volumes().mounted(), m_dirPath + QLatin1Char('/'));
    drvDrive->setCurrentIndex(index >= 0 ? index : 0);
}

void FileOpenSave::filFiles_Click()
{
    QListWidgetItem* item = filFiles->currentItem();
    if (!item)
        return;
    txtFile->setText(item->text());
    platform::FileInfo info;
    if (platform::files().info(platform::joinPath(m_filePath, item->text()), info) == 0)
        lblFileSizeDate->setText(QString::number(info.size)
            + QStringLiteral(" Bytes, Last Modified ") + archive::generalDateTime(info.modified));
}

void FileOpenSave::cmdOkay_Click()
{
    if (!cmdOkay->isEnabled())
        return;
    // Enter on a directory of the tree opens it.
    QListWidgetItem* highlighted = dirDirectory->currentItem();
    if (highlighted && highlighted->data(PathRole).toString() != m_dirPath) {
        setDirPath(highlighted->data(PathRole).toString());
        return;
    }
    const QString text = expandHome(txtFile->text().trimmed());
    if (text.contains(QLatin1Char('*')) || text.contains(QLatin1Char('?'))) {
        setFilePattern(text);
        return;
    }
    if (text.isEmpty())
        return;

    // A typed path is taken as it stands; a plain name joins the file list's directory.
    QString fullName;
    if (text.startsWith(QLatin1Char('/')))
        fullName = text;
    else
        fullName = platform::joinPath(m_filePath, text);
    // A directory typed as the name is opened rather than taken as the file.
    platform::FileInfo info;
    if (platform::files().info(fullName, info) == 0 && info.isDirectory) {
        setDirPath(fullName);
        txtFile->setText(m_filePattern);
        txtFile->selectAll();
        return;
    }
    m_result.fileName = fullName;

    QPointer<FileOpenSave> self(this);
    const bool mustExist = m_request.caption == FileDialogOpenCaption
        || m_request.caption == FileDialogAttachCaption;
    try {
        if (mustExist)
            ConfirmFileExists();
        else
            SaveTextFile();
    } catch (const std::exception&) {
        // A failure that the save did not report itself (memory, most likely).
        platform::system().beep();
        platform::message(QStringLiteral("Can't write to ") + m_result.fileName
                + QStringLiteral(". File NOT saved!"),
            config::ProgramTitle, platform::Icon::Warning);
        if (self)
            setButtonsEnabled(true);
        return;
    }
    if (!self || !isVisible() || !m_result.accepted)
        return;

    if (m_request.caption != FileDialogAttachCaption) {
        // The next file dialog starts where this one ended.
        if (platform::files().setCurrentDirectory(m_dirPath) != 0) {
            platform::message(QStringLiteral("Invalid Drive or Directory"), config::MsgTitle,
                platform::Icon::Warning);
            return;
        }
        m_start.directoryChosen = true;
    }
    accept();
}

void FileOpenSave::cmdCancel_Click()
{
    txtFile->clear();
    m_result.cancelled = true;
    m_result.fileName.clear();
    QDialog::reject();
}

void FileOpenSave::reject()
{
    if (cmdCancel->isEnabled())
        cmdCancel_Click();
}

void FileOpenSave::typeFileName(const QString& text) { txtFile->setText(text); }

void FileOpenSave::setButtonsEnabled(bool enabled)
{
    cmdOkay->setEnabled(enabled);
    cmdCancel->setEnabled(enabled);
}

void FileOpenSave::hideBorderLines()
{
    m_borderLinesHidden = true;
    placeInfoLines();
}

void FileOpenSave::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    const QSize screen(config::Screen.ScreenPixelsX, config::Screen.ScreenPixelsY);
    const QSize outer = frameGeometry().size();
    move(qMax(0, (screen.width() - outer.width()) / 2),
        qMax(0, (screen.height() - outer.height()) / 2));
    placeInfoLines();
    txtFile->setFocus();
    txtFile->selectAll();
}

void FileOpenSave::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    placeInfoLines();
}

void FileOpenSave::placeInfoLines()
{
    PlaceBorderLines(this);
    // Once the strip has been shown the raised border stays invisible.
    for (const char* name : { "linFormTop", "linFormLeft", "linFormRight", "linFormBottom" })
        if (QWidget* line = findChild<QWidget*>(QLatin1String(name), Qt::FindDirectChildrenOnly))
            line->setVisible(!m_borderLinesHidden);

    const QRect r = lblFileSizeDate->geometry().adjusted(-1, -1, 0, 0);
    const int right = r.left() + r.width();
    const int bottom = r.top() + r.height();
    linInfoTop->setLine(r.topLeft(), QPoint(right, r.top()));
    linInfoLeft->setLine(r.topLeft(), QPoint(r.left(), bottom));
    linInfoRight->setLine(QPoint(right, r.top()), QPoint(right, bottom));
    linInfoBottom->setLine(QPoint(r.left(), bottom), QPoint(right, bottom));
    for (LineControl* line : { linInfoTop, linInfoLeft, linInfoRight, linInfoBottom })
        line->show();
}

// ---- The routines behind "&OK" ----

void FileOpenSave::ConfirmFileExists()
{
    m_result.accepted = false;
    for (;;) {
        bool found = false;
        const int error = platform::files().exists(m_result.fileName, found);
        if (error != 0) {
            if (config::OpenSaveErrorAction(error) == config::OpenSaveAction::Retry)
                continue;
            return;
        }
        if (found) {
            m_result.accepted = true;
            return;
        }
        break;
    }
    const platform::Answer answer
        = platform::message(m_result.fileName + QStringLiteral(" Doesn't Exist. Try Again?"),
            config::MsgTitle, platform::Icon::Question, platform::Buttons::YesNo);
    if (answer == platform::Answer::No)
        cmdCancel_Click();
}

void FileOpenSave::SaveTextFile()
{
    m_result.accepted = false;
    m_result.saveChoice = SaveCancel;
    const QString name = m_result.fileName;

    bool found = false;
    for (;;) {
        const int error = platform::files().exists(name, found);
        if (error == 0)
            break;
        if (config::OpenSaveErrorAction(error) != config::OpenSaveAction::Retry)
            return;
    }

    store::SaveMode mode = store::SaveMode::Replace;
    if (found) {
        m_result.saveChoice = askAppendOrOverwrite(this);
        if (m_result.saveChoice == SaveCancel) {
            cmdCancel_Click();
            return;
        }
        if (m_result.saveChoice == SaveAppend)
            mode = store::SaveMode::Append;
    }

    const SaveAsWriter& writer = m_request.saveAs;
    config::SaveAsPrompts prompts(name);
    const int error = store::saveWhole(
        name, mode,
        [&writer](platform::File& file, bool) {
            return writer ? writer(file) : int(platform::ErrIllegalFunctionCall);
        },
        [&prompts](int failure) {
            return prompts.failed(failure) == config::SaveAsAction::Retry
                ? store::AfterFailure::Retry
                : store::AfterFailure::GiveUp;
        });
    m_result.accepted = error == platform::ErrNone;
}

} // namespace windows
