/*
 * Provides one shared fallback object, built on first use, whose empty answer ticks no letter as
 * sent.
 */
#include "SentLetters.h"

namespace client {

namespace {

    class NoSentLetterChoice : public SentLetterChoice {
    public:
        QVector<int> chooseSent(const QVector<store::LetterRecord>&) override { return {}; }
    };

} // namespace

SentLetterChoice& noSentLetterChoice()
{
    static NoSentLetterChoice none;
    return none;
}

} // namespace client
