// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/sample_data.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

#include "common/files.h"
#include "common/text_file.h"
#include "store/file_store.h"
#include "store/internal/table_loader.h"
#include "store/schema.h"
#include "store/table.h"

// The sample tables are compiled into the core library; a static library's
// resources must be registered by hand.
static void registerSampleResources() {
    // Q_INIT_RESOURCE cannot be used inside a namespace, which is why this free function lies
    // outside velmara.
    Q_INIT_RESOURCE(sample);
}

namespace velmara {

namespace {

QString unescape(const QString& cell) {
    // A cell with no backslash is returned as it is, without building a new string.
    if (!cell.contains(QLatin1Char('\\'))) return cell;
    QString out;
    for (qsizetype i = 0; i < cell.size(); ++i) {
        QChar c = cell[i];
        // A backslash followed by n or t gives a line break or a tab. Followed by any other
        // character it gives that character, so "\\" gives one backslash. A backslash that ends
        // the cell is kept as it is.
        if (c == QLatin1Char('\\') && i + 1 < cell.size()) {
            QChar n = cell[++i];
            if (n == QLatin1Char('n'))
                out += QLatin1Char('\n');
            else if (n == QLatin1Char('t'))
                out += QLatin1Char('\t');
            else
                out += n;
        } else {
            out += c;
        }
    }
    return out;
}

// Returns an empty Value for an empty cell, whatever the field's type. It returns nullopt for a
// cell that does not fit the type, which readTableText reports with the line.
std::optional<Value> parseCell(const FieldDef& f, const QString& cell) {
    if (cell.isEmpty()) return Value();
    bool ok = false;
    switch (f.type) {
        case FieldType::Integer: {
            // A colour cell is exactly '#' plus six hex digits. It is turned around into the
            // stored byte order: "#FF8000" gives rgb 0xFF8000, and red 0xFF, green 0x80 and blue
            // 0x00 give 0x0080FF.
            if (cell.startsWith(QLatin1Char('#')) && cell.size() == 7) {
                const uint rgb = cell.mid(1).toUInt(&ok, 16);
                if (!ok) return std::nullopt;
                // #RRGGBB -> 0x00BBGGRR
                const int bgr =
                    static_cast<int>(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | (rgb >> 16));
                return Value(bgr);
            }
            int v = cell.toInt(&ok);
            return ok ? std::optional<Value>(Value(v)) : std::nullopt;
        }
        case FieldType::Money: {
            // Sums in the text form always use '.' as the decimal separator, whatever the locale.
            auto m = Money::parse(cell, QLatin1Char('.'));
            return m ? std::optional<Value>(Value(*m)) : std::nullopt;
        }
        case FieldType::Date: {
            // Dates must be yyyy-MM-dd. Anything QDate cannot read as an ISO date is refused.
            QDate d = QDate::fromString(cell, Qt::ISODate);
            return d.isValid() ? std::optional<Value>(Value(d)) : std::nullopt;
        }
        case FieldType::Boolean:
            // Only exactly "1" and "0" are flags. "true" or " 1" are refused.
            if (cell == QLatin1String("1")) return Value(true);
            if (cell == QLatin1String("0")) return Value(false);
            return std::nullopt;
        case FieldType::Float: {
            double v = cell.toDouble(&ok);
            return ok ? std::optional<Value>(Value(v)) : std::nullopt;
        }
        case FieldType::Text:
        case FieldType::Memo:
            return Value(unescape(cell));
    }
    // Reached only for a field type not handled above.
    return std::nullopt;
}

}  // namespace

// The first line that is neither blank nor a comment maps each column to a field index. Every
// later such line becomes a record with ids 1, 2, 3… in order, and skipped lines take no id. Error
// messages count every line from 1, skipped ones too, so they match the file.
Status readTableText(const QString& text, Table& table) {
    const TableSchema& s = table.schema();
    const QStringList lines = text.split(QLatin1Char('\n'));
    std::vector<int> columns;
    bool header = true;
    TableLoader load(table);
    // The number of lines is an upper bound on the records, since header, blank and comment lines
    // add none.
    load.loadBegin(static_cast<size_t>(lines.size()));
    uint32_t rid = 0;
    for (int n = 0; n < lines.size(); ++n) {
        QString line = lines[n];
        // Files saved with CRLF line ends read the same as LF ones.
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        const QStringList cells = line.split(QLatin1Char('\t'));
        auto fail = [&](const QString& why) {
            // Any error empties the table, so a caller never sees it half filled.
            load.abandon();
            return Status::error(
                QStringLiteral("%1, строка %2: %3").arg(s.name).arg(n + 1).arg(why));
        };
        if (header) {
            for (const QString& name : cells) {
                // Field names match case-insensitively and with spaces trimmed, but the message
                // shows the name as written.
                int f = s.fieldIndex(name.trimmed());
                if (f < 0) return fail(QStringLiteral("нет поля \"%1\"").arg(name));
                columns.push_back(f);
            }
            header = false;
            continue;
        }
        // More cells than header columns is an error. Fewer is allowed, and the trailing fields
        // stay empty.
        if (cells.size() > static_cast<qsizetype>(columns.size())) {
            return fail(QStringLiteral("лишние ячейки"));
        }
        const Row r = load.loadAppend(++rid);
        for (int c = 0; c < cells.size(); ++c) {
            const int f = columns[static_cast<size_t>(c)];
            auto v = parseCell(s.fields[f], cells[c]);
            if (!v)
                return fail(QStringLiteral("неверное значение \"%1\" поля %2")
                                .arg(cells[c], s.fields[f].name));
            // An empty cell loads nothing, leaving the field empty as loadAppend made it.
            if (v->isNull()) continue;
            switch (s.fields[f].type) {
                case FieldType::Integer:
                    load.loadInt(r, f, v->toInt());
                    break;
                case FieldType::Money:
                    load.loadMoney(r, f, v->toMoney().raw());
                    break;
                case FieldType::Date:
                    // Dates are loaded as Julian day numbers.
                    load.loadDay(r, f, static_cast<int32_t>(v->toDate().toJulianDay()));
                    break;
                case FieldType::Boolean:
                    load.loadBool(r, f, v->toBool());
                    break;
                case FieldType::Float:
                    load.loadReal(r, f, v->toReal());
                    break;
                case FieldType::Text:
                case FieldType::Memo: {
                    const QByteArray utf8 = v->toText().toUtf8();
                    load.loadText(r, f, utf8.constData(), static_cast<uint32_t>(utf8.size()));
                    break;
                }
            }
        }
    }
    // The load is ended only after every line has parsed.
    load.loadEnd();
    return Status::ok();
}

Status createDataFolder(const QString& dataPath, bool* created, const QString& sourceDir) {
    // created stays false on every early return, so only the final rename sets it.
    if (created) *created = false;
    registerSampleResources();
    QString target = dataPath;
    // Trailing slashes are stripped so that ".new" extends the folder's name: "/home/x/data/"
    // gives "/home/x/data" and the staging folder "/home/x/data.new".
    while (target.endsWith(QLatin1Char('/')))
        target.chop(1);
    // Anything already at the path, even a file, counts as done: nothing is written and created
    // stays false.
    if (QFileInfo::exists(target)) return Status::ok();
    const QString staging = target + QStringLiteral(".new");
    // A staging folder left by a run that stopped half way is removed first, so no stale file ends
    // up in the new folder.
    QDir(staging).removeRecursively();
    if (!QDir().mkpath(staging)) {
        return Status::error(QStringLiteral("Не удалось создать папку \"%1\"").arg(staging));
    }
    const QString base =
        sourceDir.endsWith(QLatin1Char('/')) ? sourceDir : sourceDir + QLatin1Char('/');
    // Every table file of the folder, in the current format; a table without
    // sample records gets an empty file.
    for (int i = 0; i < kTableCount; ++i) {
        const TableSchema& s = schemaOf(static_cast<TableId>(i));
        // Tables that are not stored get no file.
        if (!s.stored()) continue;
        Table t(s);
        QString tsv = s.fileName;
        // The sample file is named after the table file with ".adb" turned into ".tsv":
        // "outlist.adb" reads "outlist.tsv".
        tsv.replace(QLatin1String(".adb"), QLatin1String(".tsv"));
        QFile f(base + tsv);
        // A missing sample file is no error. The empty table is still written, so the folder holds
        // every stored table's file.
        if (f.exists()) {
            if (!f.open(QIODevice::ReadOnly)) {
                return Status::error(
                    QStringLiteral("Не удалось прочитать \"%1\"").arg(f.fileName()));
            }
            Status st = readTableText(QString::fromUtf8(f.readAll()), t);
            if (!st) return st;
        }
        // Each file is written by FileStore, so the sample reaches the folder in the program's own
        // current file format.
        Status st = FileStore::writeFile(staging + QLatin1Char('/') + s.fileName, t);
        if (!st) return st;
    }
    // The folder will hold the family's money: its owner's alone.
    restrictToOwner(staging);
    // The staging folder's entries are synced before the rename, so the renamed folder is whole on
    // disk.
    syncDirectory(staging);
    // The staging folder sits beside the target in the same directory, so one rename(2) moves it
    // into place at once. A failed rename removes the staging folder again.
    if (::rename(QFile::encodeName(staging).constData(), QFile::encodeName(target).constData()) !=
        0) {
        QDir(staging).removeRecursively();
        return Status::error(QStringLiteral("Не удалось создать папку \"%1\"").arg(target));
    }
    // Syncing the parent directory makes the rename itself reach the disk.
    syncDirectory(QFileInfo(target).absolutePath());
    if (created) *created = true;
    return Status::ok();
}

}  // namespace velmara
