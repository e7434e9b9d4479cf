// SPDX-License-Identifier: GPL-3.0-or-later
// The lines of "nac.adb", the marks of accounts that are not active.
//
// Input: the bytes of the file.
// Invariants checked:
//   - reading never crashes and finds at most one code per line;
//   - the codes found, written back as the program writes them ("code|1"),
//     read as the same codes in the same order; "code|0" marks nothing.
#include "accounts/inactive_accounts.h"
#include "common/text_codec.h"
#include "fuzz_check.h"

using namespace velmara;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QString text = decodeText(fuzz::bytesOf(data, size));
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    const QStringList lines = text.split(QLatin1Char('\n'));
    const std::vector<int32_t> codes = inactiveAccountCodes(lines);
    FUZZ_CHECK(codes.size() <= static_cast<size_t>(lines.size()));
    QStringList marked, unmarked;
    for (int32_t code : codes) {
        marked << QStringLiteral("%1|%2").arg(code).arg(1);
        unmarked << QStringLiteral("%1|%2").arg(code).arg(0);
    }
    FUZZ_CHECK(inactiveAccountCodes(marked) == codes);
    FUZZ_CHECK(inactiveAccountCodes(unmarked).empty());
    return 0;
}
