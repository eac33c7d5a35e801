#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class QTimer;

// The on-line panel, through which the user captures letters and ends the session while the
// client is on line.
namespace windows {

// The help topic of the on-line panel.
inline constexpr int HelpOnlinePanel = 150;
inline const QString OnlinePanelCaption = QStringLiteral("Postlyne! - OnLine!");

// The small borderless panel that lies on the client's window while the user is on
// line: "&Copy" captures the letter the client shows, "&Log Off" ends the session.
// Always on top; placed at one of eight places of the client's window.
class frmOnLine : public QWidget {
    Q_OBJECT
public:
    explicit frmOnLine(QWidget* parent = nullptr);
    ~frmOnLine() override;

    // Capture state (only "&Cancel") or idle state ("&Copy" and "&Log Off").
    void setCapturing(bool capturing);
    // The status line above the buttons.
    QString status() const;
    void setStatus(const QString& text);

    // Runs at every showing: the buttons as the settings want them at a session's
    // start, the panel placed on the client's window and above every window.
    void Form_Load();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // `shift` holds only the Shift, Ctrl and Alt keys of the press (heldShiftKeys).
    void Form_Click();
    void Form_DblClick();
    void Form_MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift);
    void Form_Resize();
    void Form_Unload();
    void cmdContinue_Click();
    void cmdGetMail_Click();
    void cmdGetMail_MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift);
    void cmdLogOff_Click();
    void cmdLogOff_MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift);
    void cmdUnstick_Click();
    void cmdUnstick_MouseDown(Qt::MouseButton button);
    void tmrOnLine_Timer();

    void placeOutline();
    // While the user is on line, a client that goes away ends the session.
    void watchClient();

    // The controls, in the order of the design.
    QLabel* lblStatus;
    QPushButton* cmdGetMail;
    QPushButton* cmdLogOff;
    QPushButton* cmdContinue;
    QPushButton* cmdUnstick;
    QTimer* tmrOnLine;
    // linOutlineTop, linOutlineLeft, linOutlineRight, linOutlineBottom, then
    // linFormTop, linFormLeft, linFormRight, linFormBottom.
    QWidget* outline[8];

    bool m_loaded = false;
    bool m_pressed = false;
    bool m_closed = false;
    QTimer* m_watch;

    friend frmOnLine* onlinePanel();
};

// The panel of the session under way, or nullptr (also once it is closing).
frmOnLine* onlinePanel();

// Creates and shows the panel; its Load runs at every showing, and may end the
// session when the client has gone (then the answer is nullptr).
frmOnLine* showOnlinePanel();

// How often the panel looks whether the client is still there.
inline constexpr int ClientWatchMs = 1000;

// Installs the session's window side (write windows, main and read window, the
// panel) for the client's session routines; AolLogon does it on its first call.
void installSessionWindows();

// "L&ogon" and "Switch to WAOL (&Already Online)" of every Connect menu.
void AolLogon();
void aolLogonAlreadyOnline();
// The Connect menu opens: true when a client window exists (the already-online
// item is enabled then).
bool connectMenuLookUp();

} // namespace windows
