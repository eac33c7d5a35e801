#include "windows/setup/SetupBoxes.h"

#include "config/ErrorPrompts.h"
#include "platform/ErrorNumbers.h"
#include "platform/Platform.h"

#include <QApplication>
#include <QDir>
#include <QFocusEvent>
#include <QHeaderView>
#include <QLabel>
#include <QStyle>
#include <QTimer>

namespace windows {

namespace {

    // A Wine prefix holds the drive C of the Windows programs installed in it.
    bool isWinePrefix(const QString& directory)
    {
        platform::FileInfo info;
        return platform::files().info(
                   platform::joinPath(directory, QStringLiteral("drive_c")), info)
            == platform::ErrNone
            && info.isDirectory;
    }

    constexpr int PathRole = Qt::UserRole;

    QString volumeText(const platform::Volume& volume)
    {
        if (volume.label.isEmpty())
            return volume.rootPath;
        return volume.rootPath + QStringLiteral(" [") + volume.label + QLatin1Char(']');
    }

    // The directory in the one spelling the boxes compare: absolute, no "." or "..",
    // no trailing '/' except for the root.
    QString normalDirectory(const QString& path)
    {
        QString p = path;
        if (!QDir::isAbsolutePath(p))
            p = platform::joinPath(platform::files().currentDirectory(), p);
        return QDir::cleanPath(p);
    }

} // namespace

DriveBox::DriveBox(QWidget* parent)
    : QComboBox(parent)
{
    setEditable(false);
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < m_volumes.size())
            emit driveChosen(m_volumes[index].rootPath);
    });
}

void DriveBox::refresh()
{
    const QString selected = drive();
    m_volumes = platform::volumes().mounted();
    const QSignalBlocker blocker(this);
    clear();
    for (const platform::Volume& volume : m_volumes)
        addItem(style()->standardIcon(QStyle::SP_DriveHDIcon), volumeText(volume));
    for (int i = 0; i < m_volumes.size(); ++i) {
        if (m_volumes[i].rootPath == selected)
            setCurrentIndex(i);
    }
}

void DriveBox::showDriveOf(const QString& path)
{
    refresh();
    const QSignalBlocker blocker(this);
    setCurrentIndex(platform::volumeIndexOf(m_volumes, path));
}

QString DriveBox::drive() const
{
    const int index = currentIndex();
    if (index < 0 || index >= m_volumes.size())
        return QString();
    return m_volumes[index].rootPath;
}

void DriveBox::showPopup()
{
    refresh();
    QComboBox::showPopup();
}

DirectoryBox::DirectoryBox(QWidget* parent)
    : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setIndentation(10);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Enter is left to the dialog: its OK opens a highlighted entry first.
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        if (item)
            openPath(item->data(0, PathRole).toString());
    });
}

int DirectoryBox::setPath(const QString& path)
{
    const QString target = normalDirectory(path);
    platform::FileInfo info;
    if (int err = platform::files().info(target, info))
        return err == platform::ErrFileNotFound ? int(platform::ErrPathNotFound) : err;
    if (!info.isDirectory)
        return platform::ErrPathNotFound;
    QStringList subdirectories;
    if (int err = platform::files().listDirectories(target, subdirectories))
        return err;

    const QVector<platform::Volume> mounted = platform::volumes().mounted();
    const int volume = platform::volumeIndexOf(mounted, target);
    QString root = volume >= 0 ? mounted[volume].rootPath : QStringLiteral("/");
    if (root.size() > 1 && root.endsWith(QLatin1Char('/')))
        root.chop(1);

    clear();
    const QIcon openIcon = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closedIcon = style()->standardIcon(QStyle::SP_DirClosedIcon);
    auto* item = new QTreeWidgetItem(
        this, QStringList { root == QLatin1String("/") ? root : root + QLatin1Char('/') });
    item->setIcon(0, openIcon);
    item->setData(0, PathRole, root);
    QString walked = root;
    const QString rest = target.mid(root.size());
    const QStringList parts = rest.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        walked = platform::joinPath(walked, part);
        item = new QTreeWidgetItem(item, QStringList { part });
        item->setIcon(0, openIcon);
        item->setData(0, PathRole, walked);
    }
    m_currentItem = item;
    for (const QString& name : subdirectories) {
        // Hidden directories stay out of the list, as they do in every file manager
        // here; a path that goes through one still shows it above. A Wine prefix
        // (~/.wine) is hidden too, but a client under Wine is installed in one.
        if (name.startsWith(QLatin1Char('.')) && !isWinePrefix(platform::joinPath(target, name)))
            continue;
        auto* child = new QTreeWidgetItem(m_currentItem, QStringList { name });
        child->setIcon(0, closedIcon);
        child->setData(0, PathRole, platform::joinPath(target, name));
    }
    expandAll();
    setCurrentItem(m_currentItem);
    scrollToItem(m_currentItem);

    const bool changed = target != m_path;
    m_path = target;
    if (changed)
        emit pathChanged(m_path);
    return platform::ErrNone;
}

QString DirectoryBox::highlightedPath() const
{
    QTreeWidgetItem* item = currentItem();
    return item ? item->data(0, PathRole).toString() : m_path;
}

bool DirectoryBox::hasOtherHighlighted() const
{
    return currentItem() && currentItem() != m_currentItem;
}

void DirectoryBox::openHighlighted() { openPath(highlightedPath()); }

void DirectoryBox::openPath(const QString& path)
{
    for (;;) {
        const int err = setPath(path);
        if (err == platform::ErrNone)
            return;
        if (config::DriveErrorAction(err) != config::DriveAction::Retry)
            break;
    }
    // The entry could not be opened (a medium that went away): the box stays on
    // its directory, and the highlight goes back to it.
    platform::system().beep();
    if (m_currentItem)
        setCurrentItem(m_currentItem);
}

HelpLine::HelpLine(QWidget* dialog, QLabel* line)
    : QObject(dialog)
    , m_dialog(dialog)
    , m_line(line)
{
    qApp->installEventFilter(this);
}

bool HelpLine::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_dialog && event->type() == QEvent::Show) {
        // QDialog hands the focus to a control right after showing itself; that is
        // not the user moving on. The hold ends once the event loop runs.
        m_showing = true;
        QTimer::singleShot(0, this, [this] { m_showing = false; });
        return false;
    }
    if (event->type() != QEvent::FocusIn || !watched->isWidgetType() || m_showing)
        return false;
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
        return false;
    for (QWidget* w = static_cast<QWidget*>(watched); w && w != m_dialog; w = w->parentWidget()) {
        auto it = m_texts.constFind(w);
        if (it != m_texts.constEnd()) {
            m_line->setText(*it);
            break;
        }
    }
    return false;
}

} // namespace windows
