#pragma once

#include <QString>
#include <QVector>

// The message boxes through which the logic asks and tells the user.
namespace platform {

enum class Icon { None, Information, Warning, Question, Stop };
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
enum class Answer { Ok, Cancel, Yes, No, Retry, Abort, Ignore };
// The button that Enter presses, by its place among the box's buttons from the left.
enum class DefaultButton { First = 0, Second = 1, Third = 2 };

struct MessageBox {
    QString text;
    QString title;
    Icon icon = Icon::None;
    Buttons buttons = Buttons::Ok;
    DefaultButton defaultButton = DefaultButton::First;
};

// Message boxes are shown through this seam, so tests can script the answers
// and read back every box the logic showed.
class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    virtual Answer show(const MessageBox& box) = 0;
};

// The title of the messages that the platform layer shows by itself (the desktop or
// Wine cannot do what Postlyne needs).
inline const QString MessageTitle = QStringLiteral("Postlyne! Message");

// The buttons in the order they are shown, for a default-button position.
QVector<Answer> answersOf(Buttons buttons);
// What pressing Enter answers; a default button the box lacks gives its first.
Answer defaultAnswerOf(const MessageBox& box);

} // namespace platform
