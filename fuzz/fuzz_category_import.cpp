// SPDX-License-Identifier: GPL-3.0-or-later
// The category import file.
//
// Input: the bytes of an import file (UTF-8 or Windows-1251).
// Invariants checked:
//   - reading never crashes;
//   - every line holding "=== " starts exactly one category, and no name
//     holds a line end or the " [" that starts a comment;
//   - categories written back as an import file read as the same categories
//     (when every subcategory has a name: an empty line would end a block).
#include "common/text_codec.h"
#include "fuzz_check.h"
#include "ledger/exchange_files.h"

using namespace velmara;

namespace {

bool cleanName(const QString& name) {
    return !name.contains(QLatin1Char('\n')) && !name.contains(QLatin1String(" [")) &&
           name == name.trimmed();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = decodeText(fuzz::bytesOf(data, size));
    const std::vector<ImportedCategory> blocks = parseCategoryImport(text);
    QString unified = text;
    unified.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    size_t marks = 0;
    for (const QString& line : unified.split(QLatin1Char('\n'))) {
        if (line.contains(QLatin1String("=== "))) ++marks;
    }
    FUZZ_CHECK(blocks.size() == marks);
    bool named = true;
    for (const ImportedCategory& c : blocks) {
        FUZZ_CHECK(cleanName(c.name));
        for (const QString& s : c.subcategories) {
            FUZZ_CHECK(cleanName(s) && !s.contains(QLatin1String("=== ")));
            if (s.isEmpty()) named = false;
        }
    }
    if (!named) return 0;
    QString written;
    for (const ImportedCategory& c : blocks) {
        written += QStringLiteral("=== ") + c.name + QStringLiteral("\r\n");
        for (const QString& s : c.subcategories)
            written += s + QStringLiteral("\r\n");
        written += QStringLiteral("\r\n");
    }
    const std::vector<ImportedCategory> again = parseCategoryImport(written);
    FUZZ_CHECK(again.size() == blocks.size());
    for (size_t i = 0; i < blocks.size(); ++i) {
        FUZZ_CHECK(again[i].name == blocks[i].name);
        FUZZ_CHECK(again[i].subcategories == blocks[i].subcategories);
    }
    return 0;
}
