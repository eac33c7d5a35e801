#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace windows {

// "About Postlyne!": the program's name, version, and facts about the running system.
class AboutBox : public QDialog {
    Q_OBJECT
public:
    explicit AboutBox(QWidget* parent = nullptr);

    // The two columns of the facts, as the load fills them.
    static QString infoText(unsigned winFlags);
    static QString infoValuesText(unsigned winFlags, qint64 freeBytes);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Form_Load();

    QLabel* Pic_ApplicationIcon;
    QLabel* lblAppName;
    QLabel* Lbl_Version;
    QLabel* Lbl_Microsoft;
    QWidget* lin_HorizontalLine1;
    QLabel* Lbl_Info;
    QLabel* Lbl_InfoValues;
    QPushButton* Cmd_OK;
    QWidget* m_lines[4] {};
};

} // namespace windows
