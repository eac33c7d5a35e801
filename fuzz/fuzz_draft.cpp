// The recovery file of a letter being written, from any bytes:
//  - bytes that read as a recovery file give the same letter when it is written again;
//  - a letter made of any texts is read back exactly as it was written.
#include "Check.h"

#include "store/Drafts.h"
#include "store/LetterText.h"

#include <QByteArray>
#include <QString>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace {

QString anyText(FuzzedDataProvider& data)
{
    const std::string bytes = data.ConsumeRandomLengthString(200);
    return store::letterString(QByteArray(bytes.data(), qsizetype(bytes.size())));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(bytes), qsizetype(size));
    if (const std::optional<store::Draft> read = store::draftOf(input)) {
        const std::optional<store::Draft> again = store::draftOf(store::draftBytes(*read));
        FUZZ_CHECK(again && *again == *read);
    }

    FuzzedDataProvider data(bytes, size);
    store::Draft draft;
    draft.caption = anyText(data);
    draft.queueFile = anyText(data);
    draft.letter.Date = anyText(data);
    draft.letter.From = anyText(data);
    draft.letter.To = anyText(data);
    draft.letter.CC = anyText(data);
    draft.letter.Subject = anyText(data);
    draft.letter.AttachedFile = anyText(data);
    draft.letter.Body = anyText(data);
    draft.archiveWhenSent = data.ConsumeBool();
    const std::optional<store::Draft> back = store::draftOf(store::draftBytes(draft));
    FUZZ_CHECK(back && *back == draft);
    return 0;
}
