// SPDX-License-Identifier: GPL-3.0-or-later
// Bank and card statements in OFX: 1.x (SGML, "OFXHEADER:100") and 2.x
// (XML, "<?OFX OFXHEADER="200" ...?>"), read with libofx.
//
// The file is first decoded by the character set its header declares
// (Windows-1251 or UTF-8; an undeclared one as the program reads any text)
// and handed to libofx in UTF-8, which it passes through unchanged. libofx
// turns a malformed sum into 0 or into the digits before a stray character
// and a malformed date into the moment of reading, so the date (DTPOSTED)
// and the sum (TRNAMT) of each operation are also read as the file writes
// them and checked; each operation keeps the line its <STMTTRN> is on.
//
// A file that is not one whole statement of a money account is refused
// with the reason: cut off before its closing </OFX>, an investment
// statement, or one whose operations libofx and the file disagree about.
#pragma once

#include <QByteArray>
#include <QString>

#include "common/status.h"
#include "ledger/statement.h"

namespace velmara {

// Whether the bytes begin as an OFX file does.
bool looksLikeOfx(const QByteArray& bytes);

// The operations of the statement; an error saying why the file cannot be
// read as one.
Status readOfx(const QByteArray& bytes, Statement* out);

}  // namespace velmara
