#pragma once

#include "Service.h"

#include <QMainWindow>

class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QMessageBox;

namespace waol {

class DocumentWindow;

// The client's main window: the only window of class "AOL Frame", caption
// "America Online", with a multiple-document area for every other window.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow();

    void bringForward();
    void composeMail();
    void readNewMail();
    void showSentMail();
    void openSignOn();
    void signOn(const QString& screenName);
    void signOff();
    void closeAll();
    void showSystemMenu();

    // The active window of the document area, when it holds a whole text.
    DocumentWindow* activeDocument() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void createMenus();
    QMdiSubWindow* addWindow(QWidget* w);
    void updateStatus();

    QMdiArea* m_area;
    QMenu* m_systemMenu;
};

// Y and N answer a confirmation at once.
class AnswerKeys : public QObject {
    Q_OBJECT
public:
    explicit AnswerKeys(QMessageBox* box);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QMessageBox* m_box;
};

// Watches every key the client receives, for the event log, and gives "(^V)",
// "(^A)" and "(^C)" the client's own meaning in its document windows.
class KeyWatcher : public QObject {
    Q_OBJECT
public:
    explicit KeyWatcher(MainWindow* main);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    MainWindow* m_main;
    // The press whose shortcut check has been seen and whose key event may follow.
    quint64 m_checkedTime = ~quint64(0);
    int m_checkedKey = -1;
};

} // namespace waol
