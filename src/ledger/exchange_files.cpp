// SPDX-License-Identifier: GPL-3.0-or-later
#include "ledger/exchange_files.h"

#include <QFile>
#include <QFileInfo>

#include "common/files.h"
#include "common/formats.h"
#include "common/interaction.h"
#include "common/text_codec.h"
#include "common/text_file.h"
#include "ledger/reference_books.h"
#include "store/database.h"
#include "store/field_rules.h"

namespace velmara {

// programPath is joined directly to the file name, so it has to end with a path separator.
QString exportPath(const QString& programPath, Ledger l) {
    return programPath + (l == Ledger::Expenses ? QStringLiteral("rash_export.csv")
                                                : QStringLiteral("dohod_export.csv"));
}

// The header lists the schema's field names and then its lookup names. Every row below gives its
// cells in that same order, joined by "; ".
QStringList exportLines(Database& db, const Formats& formats, Ledger l,
                        const std::vector<Row>& shown) {
    Table& t = ledgerTable(db, l);
    const TableSchema& sc = t.schema();
    QStringList header;
    for (const FieldDef& f : sc.fields)
        header << f.name;
    for (const LookupDef& lk : sc.lookups)
        header << lk.name;
    QStringList lines;
    lines << header.join(QStringLiteral("; "));
    const QChar sep = formats.decSep();
    for (Row r : shown) {
        QStringList cells;
        for (int f = 0; f < static_cast<int>(sc.fields.size()); ++f) {
            const Value v = t.value(r, f);
            // A null value gives an empty cell. Dates use the short date format and money uses the
            // current decimal separator, so the file matches what the lists show.
            if (v.isNull()) {
                cells << QString();
            } else if (v.isDate()) {
                cells << formats.formatDate(v.toDate());
            } else if (v.isMoney()) {
                cells << v.toMoney().toString(sep);
            } else if (v.isInt()) {
                cells << QString::number(v.toInt());
            } else {
                cells << v.toText();
            }
        }
        for (int k = 0; k < static_cast<int>(sc.lookups.size()); ++k) {
            // A lookup cell is the text the database resolves for this row through the schema's
            // k-th lookup.
            cells << db.lookupText(sc.id, k, r);
        }
        lines << cells.join(QStringLiteral("; "));
    }
    return lines;
}

namespace {

// Whether `path` (absolute) lies in the folder `folder` or below it.
bool isInside(const QString& path, const QString& folder) {
    // Both sides are made canonical, so links and ".." cannot hide the data folder. A folder that
    // does not exist has an empty canonical path and counts as outside.
    const QString dir = QFileInfo(path).absolutePath();
    const QString canonicalDir = QFileInfo(dir).canonicalFilePath();
    QString data = QFileInfo(folder).canonicalFilePath();
    if (canonicalDir.isEmpty() || data.isEmpty()) return false;
    // The trailing '/' keeps a neighbour such as "/x/data2" from matching the data folder
    // "/x/data". "/x/data/sub" does match.
    return canonicalDir == data || canonicalDir.startsWith(data + QLatin1Char('/'));
}

}  // namespace

bool writeExportFile(const QString& path, const QStringList& lines, const QString& dataPath,
                     QString* error) {
    auto refuse = [&](const QString& why) {
        if (error) *error = QStringLiteral("Не удалось записать файл \"%1\": %2").arg(path, why);
        return false;
    };
    const QFileInfo named(path);
    QString target = named.absoluteFilePath();
    // A link is followed to its real file, so the data-folder check and the write both apply to
    // that file. A dangling link or a link to something other than a regular file is refused.
    if (named.isSymLink()) {
        target = named.canonicalFilePath();
        if (target.isEmpty() || !QFileInfo(target).isFile()) {
            return refuse(QStringLiteral("ссылка ведет не на обычный файл"));
        }
    } else if (named.exists() && !named.isFile()) {
        return refuse(QStringLiteral("это не обычный файл (папка, канал или устройство)"));
    }
    if (isInside(target, dataPath)) {
        return refuse(
            QStringLiteral("файл находится в папке данных программы; выгрузка туда не "
                           "записывается, чтобы не повредить данные"));
    }
    QString why;
    // The reason from writeTextLines is wrapped in the same message that names the path.
    if (!writeTextLines(target, lines, &why)) return refuse(why);
    return true;
}

// The document is opened only after the file was written. A failed write throws StoreError
// carrying the message built by writeExportFile.
void exportList(Database& db, UserInteraction& ui, const Formats& formats,
                const QString& programPath, Ledger l, const std::vector<Row>& shown) {
    const QString path = exportPath(programPath, l);
    QString error;
    if (!writeExportFile(path, exportLines(db, formats, l, shown), DataPath(programPath), &error)) {
        throw StoreError(error);
    }
    ui.openDocument(path);
}

namespace {
// For example, "Food [12]" gives "Food". A text without " [" is kept whole, with only its ends
// trimmed.
QString nameBeforeBracket(const QString& text) {
    const qsizetype bracket = text.indexOf(QLatin1String(" ["));
    return (bracket >= 0 ? text.left(bracket) : text).trimmed();
}
}  // namespace

// A line containing "=== " starts a block named by the text after the marker. A truly empty line
// closes the block, and non-blank lines inside an open block become subcategories. In "=== Food
// [3]\nBread\n\nstray", Food gets Bread and "stray" is dropped.
std::vector<ImportedCategory> parseCategoryImport(const QString& text) {
    std::vector<ImportedCategory> out;
    bool open = false;
    QString all = text;
    // Turning CRLF into LF first lets the empty separator lines of Windows files count as empty.
    all.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    for (const QString& line : all.split(QLatin1Char('\n'))) {
        const qsizetype mark = line.indexOf(QLatin1String("=== "));
        if (mark >= 0) {
            out.push_back({nameBeforeBracket(line.mid(mark + 4)), {}});
            open = true;
        } else if (line.isEmpty()) {
            open = false;
        } else if (open && !line.trimmed().isEmpty()) {
            // out.back() always exists here, because open becomes true only right after a push.
            out.back().subcategories << nameBeforeBracket(line);
        }
    }
    return out;
}

bool importCategories(Database& db, UserInteraction& ui) {
    if (!ui.question(
            QStringLiteral("Все текущие категории и подкатегории будут удалены!\r\nПродолжить?"),
            QStringLiteral("Импорт справочников"))) {
        return false;
    }
    // The file is chosen only after the person agrees to the replacement. Both a refusal and a
    // cancelled file choice return false with the books unchanged.
    auto path = ui.openFileName(QStringLiteral("Импорт справочников"),
                                QStringLiteral("Текстовые файлы (*.txt);;Все файлы (*)"));
    if (!path) return false;
    QString why;
    const std::optional<QByteArray> bytes = readRegularFile(*path, &why);
    if (!bytes) {
        ui.message(QStringLiteral("Не удалось прочитать файл \"%1\": %2").arg(*path, why),
                   QStringLiteral("Ошибка"), MessageKind::Error);
        return false;
    }
    const std::vector<ImportedCategory> blocks = parseCategoryImport(decodeText(*bytes));
    if (blocks.empty()) {
        // Most likely the wrong file: replacing the categories by nothing
        // would only lose them.
        ui.message(QStringLiteral("В файле \"%1\" нет ни одной категории (строки, "
                                  "содержащей \"=== \").\r\nКатегории не изменены.")
                       .arg(*path),
                   QStringLiteral("Импорт справочников"), MessageKind::Warning);
        return false;
    }
    Table& cat = db.tbCat();
    Table& unCat = db.tbUnCat();
    // A name the books would refuse stops the import before anything changes.
    for (const ImportedCategory& block : blocks) {
        QStringList names = block.subcategories;
        names.prepend(block.name);
        for (const QString& name : names) {
            // Subcategory names are also checked against the category Name rule. The check uses
            // the same 250-character cut that is stored later, so what passes is exactly what gets
            // written.
            const QString why = textProblem(cat.schema().fields[F::Cat::Name], name.left(250));
            if (why.isEmpty()) continue;
            ui.message(QStringLiteral("В файле \"%1\" недопустимое название \"%2\": %3.\r\n"
                                      "Категории не изменены.")
                           .arg(*path, name, why),
                       QStringLiteral("Импорт справочников"), MessageKind::Warning);
            return false;
        }
    }
    Database::Operation op(db);
    op.describe(
        QStringLiteral("импорт категорий расходов из файла «%1»").arg(QFileInfo(*path).fileName()));
    // Expense records are not touched: their codes now name the imported
    // categories and subcategories that receive the same codes.
    unCat.clear(op);
    cat.clear(op);
    const QString caption = QStringLiteral("Импорт справочников");
    const qint64 total = static_cast<qint64>(blocks.size());
    qint64 done = 0;
    for (const ImportedCategory& block : blocks) {
        const int32_t code = addCategory(db);
        // The row of the code just made by addCategory is looked up and given the block's name.
        cat.setValue(op, *cat.findCode(code), F::Cat::Name, block.name.left(250));
        for (const QString& sub : block.subcategories) {
            // A subcategory that addSubcategory does not make is skipped; the rest of its block is
            // still added.
            if (auto made = addSubcategory(db, code)) {
                unCat.setValue(op, *unCat.findCode(*made), F::UnCat::Name, sub.left(250));
            }
        }
        // Progress is reported every 256 categories, and once more at the full count after the
        // commit, so the last report always shows the end.
        if (++done % 256 == 0) ui.progress(caption, done, total);
    }
    op.commit();
    ui.progress(caption, total, total);
    return true;
}

}  // namespace velmara
