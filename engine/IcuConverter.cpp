// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/IcuConverter.h"

#include "engine/EngineErrors.h"

#include <iterator>

namespace {

// ICU's own stop callbacks let unmappable "default ignorable" characters (soft hyphen,
// zero-width space, variation selectors) vanish without an error. These stop at everything.
void stopToUnicode(const void*, UConverterToUnicodeArgs*, const char*, int32_t, UConverterCallbackReason, UErrorCode*)
{
}
// ICU calls this with the status already set to the failure. Leaving it untouched ends the
// conversion there; clearing it would let ICU go on past the character.
void stopFromUnicode(const void*, UConverterFromUnicodeArgs*, const UChar*, int32_t, UChar32, UConverterCallbackReason,
                     UErrorCode*)
{
}

} // namespace

Converter OpenStrict(const Charset& charset)
{
    UErrorCode status = U_ZERO_ERROR;
    // ICU opens its default converter for no name.
    if (!charset.converter)
        status = U_FILE_ACCESS_ERROR;
    // Without a converter name the status has already failed, so the pointer stays null and the
    // callback setters below are skipped.
    Converter converter(U_SUCCESS(status) ? ucnv_open(charset.converter, &status) : nullptr);
    if (U_SUCCESS(status)) {
        ucnv_setToUCallBack(converter.get(), stopToUnicode, nullptr, nullptr, nullptr, &status);
        ucnv_setFromUCallBack(converter.get(), stopFromUnicode, nullptr, nullptr, nullptr, &status);
    }
    if (U_FAILURE(status))
        throw Error(EngineError::CannotOpenCharset)
            .inCharset(QLatin1String(charset.converter ? charset.converter : charset.shownName))
            .withDetail(QLatin1String(u_errorName(status)));
    return converter;
}

std::optional<Error> DecodeWithIcu(const Charset& charset, QByteArrayView bytes, const TextSink& piece)
{
    Converter converter = OpenStrict(charset);
    const char* source = bytes.data();
    const char* const sourceEnd = source + bytes.size();
    UChar buffer[32 * 1024];
    for (;;) {
        UChar* target = buffer;
        UErrorCode status = U_ZERO_ERROR;
        // The flush argument is true because source holds the whole content: a sequence cut off by
        // its end is then reported, not held back for more input.
        ucnv_toUnicode(converter.get(), &target, buffer + std::size(buffer), &source, sourceEnd, nullptr, true,
                       &status);
        // Text before a fault is handed over before the error is returned, so a sink may hold part
        // of a text that fails.
        if (target > buffer)
            piece(QStringView(buffer, target - buffer));
        // A full buffer also counts as a failure to U_SUCCESS, so it is tested first; the next
        // call resumes from the advanced source.
        if (status == U_BUFFER_OVERFLOW_ERROR)
            continue;
        if (U_SUCCESS(status))
            return {};
        char invalid[32];
        // Capacity going in, number of bytes coming out.
        int8_t invalidLength = sizeof invalid;
        UErrorCode ignored = U_ZERO_ERROR;
        ucnv_getInvalidChars(converter.get(), invalid, &invalidLength, &ignored);
        if (U_FAILURE(ignored))
            invalidLength = 0;
        // ICU has moved source past the invalid bytes: with source at 12 and two such bytes, the
        // fault is at offset 10.
        return Error(EngineError::InvalidBytes)
            .inCharset(QLatin1String(charset.shownName))
            .atOffset((source - bytes.data()) - invalidLength, QByteArray(invalid, invalidLength));
    }
}
