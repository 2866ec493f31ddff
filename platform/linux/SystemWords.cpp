// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/SystemWords.h"

#include <langinfo.h>
#include <unicode/ucnv.h>

#include <cstring>
#include <memory>

QString SystemReason(int errorNumber)
{
    // The GNU strerror_r: the words are in buffer or in the C library's own texts.
    char buffer[256];
    return FromLocaleCharset(strerror_r(errorNumber, buffer, sizeof buffer));
}

QString FromLocaleCharset(const char* words)
{
    const char* charset = nl_langinfo(CODESET);
    if (std::strcmp(charset, "UTF-8") == 0)
        return QString::fromUtf8(words);
    struct Closer {
        void operator()(UConverter* converter) const { ucnv_close(converter); }
    };
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<UConverter, Closer> converter(ucnv_open(charset, &status));
    // A character set ICU does not know: the ASCII in the words still reads.
    if (U_FAILURE(status))
        return QString::fromLatin1(words);
    const auto length = int32_t(std::strlen(words));
    QString text(length, Qt::Uninitialized); // no charset takes fewer bytes than UTF-16 units
    const int32_t written =
        ucnv_toUChars(converter.get(), reinterpret_cast<UChar*>(text.data()), length, words, length, &status);
    if (U_FAILURE(status))
        return QString::fromLatin1(words);
    text.truncate(written);
    return text;
}
