#include "SentLetters.h"

namespace client {

namespace {

    // No list to tick: none of the letters counts as sent.
    class NoSentLetterChoice : public SentLetterChoice {
    public:
        QVector<int> chooseSent(const QVector<store::LetterRecord>&) override { return {}; }
    };

    SentLetterChoice* g_current = nullptr;

} // namespace

SentLetterChoice& sentLetterChoice()
{
    static NoSentLetterChoice none;
    return g_current ? *g_current : none;
}

void setSentLetterChoice(SentLetterChoice* choice) { g_current = choice; }

} // namespace client
