// SPDX-License-Identifier: GPL-3.0-or-later
// A file chosen for import: its bytes, read whole and bounded, and which
// kind of statement it holds (OFX and QIF by their first lines, anything
// else that is text is taken for CSV).
#pragma once

#include <QByteArray>
#include <QString>

#include "common/status.h"
#include "ledger/statement.h"

namespace velmara {

struct StatementSource {
    QString path;
    QString fileName;  // without its folder: what the records' notes name
    QByteArray bytes;
    StatementFormat format = StatementFormat::Csv;
};

// Reads the file. A missing or unreadable file, an empty one, one above
// kStatementMaxBytes or one that is not text is refused with a message
// that names the file.
Status readStatementSource(const QString& path, StatementSource* out);

// The operations of an OFX or QIF source (a CSV source needs its layout,
// ledger/statement_csv.h). A file that cannot be read as a statement is
// refused with a message that names it.
Status readStatement(const StatementSource& source, Statement* out);

// "Не удалось прочитать выписку \"f\": why. Ничего не записано."
QString statementRefusal(const QString& fileName, const QString& why);

}  // namespace velmara
