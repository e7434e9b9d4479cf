// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/page_tools.h"

#include <gtest/gtest.h>

#include "store/checksum_vfs.h"
#include "support/temp_folder.h"

namespace velmara::test {

// Rewrites the whole file with one bit flipped; an offset past the end fails the test and nothing
// is written.
void flipBit(const QString& path, qint64 offset, int bit) {
    QByteArray bytes = readFile(path);
    ASSERT_LT(offset, bytes.size());
    bytes[offset] = static_cast<char>(bytes[offset] ^ (1 << bit));
    writeFile(path, bytes);
}

void resealPages(const QString& path) {
    QByteArray bytes = readFile(path);
    auto* p = reinterpret_cast<unsigned char*>(bytes.data());
    ASSERT_GE(bytes.size(), 100);
    // Header byte 20 gives each page's reserved tail, which must be exactly the checksum's width;
    // bytes 16–17 give the page size big-endian, 1 meaning 65536.
    ASSERT_EQ(p[20], kPageChecksumBytes) << "no room for page checksums";
    const int size = p[16] << 8 | p[17];
    const int pageSize = size == 1 ? 65536 : size;
    for (qint64 at = 0; at + pageSize <= bytes.size(); at += pageSize) {
        const uint64_t sum =
            pageChecksum(p + at, pageSize, static_cast<uint32_t>(at / pageSize + 1));
        // Pages are numbered from 1; the sum goes least significant byte first into the tail, and
        // a partial last page is skipped.
        for (int i = 0; i < kPageChecksumBytes; ++i)
            p[at + pageSize - kPageChecksumBytes + i] = static_cast<unsigned char>(sum >> (8 * i));
    }
    writeFile(path, bytes);
}

}  // namespace velmara::test
