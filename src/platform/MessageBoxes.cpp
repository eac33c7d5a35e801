/*
 * Lists a box's answers from left to right and takes the default button's place as the index into
 * that list.
 */
#include "MessageBoxes.h"

namespace platform {

QVector<Answer> answersOf(Buttons buttons)
{
    switch (buttons) {
    case Buttons::Ok:
        return { Answer::Ok };
    case Buttons::OkCancel:
        return { Answer::Ok, Answer::Cancel };
    case Buttons::YesNo:
        return { Answer::Yes, Answer::No };
    case Buttons::YesNoCancel:
        return { Answer::Yes, Answer::No, Answer::Cancel };
    case Buttons::RetryCancel:
        return { Answer::Retry, Answer::Cancel };
    case Buttons::AbortRetryIgnore:
        return { Answer::Abort, Answer::Retry, Answer::Ignore };
    }
    // Reached by a value outside the enumerators; first() in defaultAnswerOf needs a list that is
    // never empty.
    return { Answer::Ok };
}

Answer defaultAnswerOf(const MessageBox& box)
{
    const QVector<Answer> answers = answersOf(box.buttons);
    return answers.value(int(box.defaultButton), answers.first());
}

} // namespace platform
