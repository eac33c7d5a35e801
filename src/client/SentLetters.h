#pragma once

#include "store/MailState.h"

#include <QVector>

// The answer to which of the letters typed into the client went, when the user said
// that not all of them did. The windows layer installs a list to tick them in; until
// one is installed none is taken as sent, as the plain No has it.
namespace client {

class SentLetterChoice {
public:
    virtual ~SentLetterChoice() = default;
    // `letters` are the letters typed into the client this session, in window order;
    // returns the positions in `letters` of the ones the user ticked as sent.
    virtual QVector<int> chooseSent(const QVector<store::LetterRecord>& letters) = 0;
};

SentLetterChoice& sentLetterChoice();
// Installs the windows layer's list or a test's; nullptr for none. Ownership stays with
// the caller.
void setSentLetterChoice(SentLetterChoice* choice);

} // namespace client
