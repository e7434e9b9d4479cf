// SPDX-License-Identifier: GPL-3.0-or-later
// The remembered accounts, "mem.lst" and "memout.lst".
//
// Input: the bytes of the file.
// Invariants checked:
//   - reading and looking up every line never crash;
//   - the list is saved and read back unchanged;
//   - after remembering an account for a name (the name of any pair, or a new
//     one) that name gives that account, also after saving and reading back,
//     and the list grows by at most one pair.
#include "fuzz_check.h"
#include "ledger/account_memory.h"
#include "scratch_file.h"

using namespace velmara;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const QString path = fuzz::scratchPath("mem.lst");
    fuzz::writeScratch(path, fuzz::bytesOf(data, size));
    AccountMemory memory(path);
    const QStringList lines = memory.lines();
    for (const QString& line : lines)
        (void)memory.accountFor(line);
    memory.save();
    FUZZ_CHECK(AccountMemory(path).lines() == lines);

    const int account = static_cast<int>(size % 1000);
    QStringList names{QStringLiteral("Продукты")};
    for (qsizetype i = 0; i < lines.size(); i += 2)
        names << lines[i];
    for (const QString& name : names) {
        AccountMemory changed = memory;
        changed.remember(name, account);
        FUZZ_CHECK(changed.accountFor(name) == account);
        FUZZ_CHECK(changed.lines().size() <= lines.size() + 2);
        changed.save();
        FUZZ_CHECK(AccountMemory(path).accountFor(name) == account);
    }
    return 0;
}
