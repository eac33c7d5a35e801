#pragma once

#include <QComboBox>
#include <QHash>
#include <QObject>
#include <QTreeWidget>

#include "platform/Volumes.h"

class QLabel;

// The drive and directory boxes of the setup dialogs, and their help lines.
namespace windows {

// A drive list: this system's mounted volumes, refreshed each time it opens, so
// that a medium inserted while the dialog is open can be chosen.
class DriveBox : public QComboBox {
    Q_OBJECT
public:
    explicit DriveBox(QWidget* parent = nullptr);

    // Re-reads the mounted volumes and selects the one that holds `path`.
    void showDriveOf(const QString& path);
    // The root of the selected volume, ending with '/'.
    QString drive() const;
    void refresh();

    void showPopup() override;

signals:
    // The user chose a volume (not emitted by showDriveOf).
    void driveChosen(const QString& root);

private:
    QVector<platform::Volume> m_volumes;
};

// A directory tree: the directories from the volume's root down to the current
// directory, opened, and the current directory's subdirectories below it. A click
// highlights an entry; a double click opens it and makes it current.
class DirectoryBox : public QTreeWidget {
    Q_OBJECT
public:
    explicit DirectoryBox(QWidget* parent = nullptr);

    // Makes `path` the current directory. Returns 0, or the error number of the
    // failing look-up (76 for a path that is not a directory); the box is then unchanged.
    int setPath(const QString& path);
    // The current directory, without a trailing '/' except for the root.
    QString path() const { return m_path; }

    // The highlighted entry's directory, and whether it is another than the current one.
    QString highlightedPath() const;
    bool hasOtherHighlighted() const;
    // Opens the highlighted entry; disk errors go to DriveErrorAction.
    void openHighlighted();

signals:
    void pathChanged(const QString& path);

private:
    void openPath(const QString& path);

    QString m_path;
    QTreeWidgetItem* m_currentItem = nullptr;
};

// The one-line help at a dialog's foot: shows the text of the control that gets
// the focus (a control's children count as the control). The focus a control gets
// while its dialog is being shown or activated leaves the line as it is, so that the
// text a dialog shows on opening (or after Add) stays until the user moves on.
class HelpLine : public QObject {
    Q_OBJECT
public:
    HelpLine(QWidget* dialog, QLabel* line);
    void add(QWidget* control, const QString& text) { m_texts.insert(control, text); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_dialog;
    QLabel* m_line;
    QHash<QWidget*, QString> m_texts;
    bool m_showing = false;
};

} // namespace windows
