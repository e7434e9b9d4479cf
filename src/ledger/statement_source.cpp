// SPDX-License-Identifier: GPL-3.0-or-later
#include "ledger/statement_source.h"

#include <QFile>
#include <QFileInfo>

#include "ledger/statement_csv.h"
#include "ledger/statement_ofx.h"
#include "ledger/statement_qif.h"

namespace velmara {

QString statementRefusal(const QString& fileName, const QString& why) {
    return QStringLiteral("Не удалось прочитать выписку \"%1\": %2. Ничего не записано.")
        .arg(fileName, why);
}

// `out` is reset first, so a refusal leaves only the path, the name and whatever bytes were read.
// The checks run in order: existence, regular file, opening, reading, size, blank content, then
// binary content; the first that fails gives the message.
Status readStatementSource(const QString& path, StatementSource* out) {
    *out = StatementSource();
    out->path = path;
    out->fileName = QFileInfo(path).fileName();
    auto refuse = [&](const QString& why) {
        return Status::error(statementRefusal(out->fileName, why));
    };
    const QFileInfo info(path);
    if (!info.exists()) return refuse(QStringLiteral("файла нет"));
    if (!info.isFile()) return refuse(QStringLiteral("это не обычный файл"));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return refuse(f.errorString());
    // Read a little beyond the bound, so that a file larger than it is told
    // apart even when its size is not known in advance.
    out->bytes = f.read(kStatementMaxBytes + 1);
    if (f.error() != QFileDevice::NoError) return refuse(f.errorString());
    // Getting kStatementMaxBytes + 1 bytes proves the file is larger than the bound. The message
    // gives the bound in mebibytes (shifted right by 20).
    if (out->bytes.size() > kStatementMaxBytes) {
        return refuse(QStringLiteral("файл больше %1 МБ - это не выписка банка")
                          .arg(kStatementMaxBytes >> 20));
    }
    if (out->bytes.trimmed().isEmpty()) return refuse(QStringLiteral("файл пуст"));
    const TextEncoding encoding = detectTextEncoding(out->bytes);
    // NUL bytes are normal in UTF-16 text, so only other encodings are refused for them.
    if (encoding != TextEncoding::Utf16 && out->bytes.contains('\0')) {
        return refuse(
            QStringLiteral("это не текстовый файл, а выписки банков - текст (CSV, OFX "
                           "или QIF)"));
    }
    // OFX is recognised on the raw bytes, QIF on the first 4096 bytes decoded. Anything else is
    // taken for CSV, and whether it really is one is found out only when its columns are read.
    if (looksLikeOfx(out->bytes)) {
        out->format = StatementFormat::Ofx;
    } else if (looksLikeQif(decodeStatementText(out->bytes.left(4096), encoding))) {
        out->format = StatementFormat::Qif;
    } else {
        out->format = StatementFormat::Csv;
    }
    return Status::ok();
}

Status readStatement(const StatementSource& source, Statement* out) {
    switch (source.format) {
        case StatementFormat::Ofx: {
            Status s = readOfx(source.bytes, out);
            if (!s) return Status::error(statementRefusal(source.fileName, s.message()));
            break;
        }
        case StatementFormat::Qif:
            *out = readQif(decodeStatementText(source.bytes, detectTextEncoding(source.bytes)));
            break;
        case StatementFormat::Csv:
            return Status::error(
                statementRefusal(source.fileName, QStringLiteral("для CSV нужно указать столбцы")));
    }
    // Only a statement with no lines at all is refused; one whose lines all carry errors passes on
    // to the preview.
    if (out->lines.empty()) {
        return Status::error(
            statementRefusal(source.fileName, QStringLiteral("в ней нет ни одной операции")));
    }
    return Status::ok();
}

}  // namespace velmara
