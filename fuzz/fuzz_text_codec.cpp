// SPDX-License-Identifier: GPL-3.0-or-later
// Text decoding: UTF-8 or Windows-1251, and the KOI8-R repair.
//
// Input: any bytes.
// Invariants checked:
//   - isValidUtf8() agrees with Qt's strict UTF-8 decoder;
//   - valid UTF-8 decodes to the text whose UTF-8 it is (leading byte-order
//     marks dropped); anything else decodes byte for byte as Windows-1251;
//   - every Windows-1251 character but the unassigned byte maps back to its
//     byte;
//   - the KOI8-R repair keeps the length and changes only Cyrillic letters.
#include <QStringDecoder>

#include "common/text_codec.h"
#include "common/text_utils.h"
#include "fuzz_check.h"

using namespace velmara;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = fuzz::bytesOf(data, size);
    QStringDecoder strict(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString viaQt = strict.decode(bytes);
    const bool valid = isValidUtf8(bytes);
    FUZZ_CHECK(valid == !strict.hasError());
    const QString text = decodeText(bytes);
    if (valid) {
        // Qt's decoder drops a second mark too; an invisible character lost.
        auto withoutMarks = [](QByteArray b) {
            while (b.startsWith("\xEF\xBB\xBF"))
                b.remove(0, 3);
            return b;
        };
        FUZZ_CHECK(withoutMarks(text.toUtf8()) == withoutMarks(bytes));
    } else {
        FUZZ_CHECK(text.size() == bytes.size());
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            const int back = cp1251ByteOf(text[i]);
            const auto byte = static_cast<unsigned char>(bytes[i]);
            FUZZ_CHECK(back == byte || (byte == 0x98 && back == -1));
        }
    }
    (void)viaQt;
    const QString repaired = Koi8Repair(text);
    FUZZ_CHECK(repaired.size() == text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        const bool cyrillic = u >= 0x0400 && u <= 0x04FF;
        if (!cyrillic) FUZZ_CHECK(repaired[i] == text[i]);
    }
    return 0;
}
