#pragma once

#include "store/MailState.h"

#include <QVector>

// The answer to which of the letters typed into the client went, when the user said
// that not all of them did. The session's windows (SessionWindows.h) give a list to tick
// them in; without one none is taken as sent, as the plain No has it.
namespace client {

class SentLetterChoice {
public:
    virtual ~SentLetterChoice() = default;
    // `letters` are the letters typed into the client this session, in window order;
    // returns the positions in `letters` of the ones the user ticked as sent.
    virtual QVector<int> chooseSent(const QVector<store::LetterRecord>& letters) = 0;
};

// No list to tick: none of the letters counts as sent.
SentLetterChoice& noSentLetterChoice();

} // namespace client
