// SPDX-License-Identifier: GPL-3.0-or-later
#include "ledger/exchange_files.h"

#include <QFile>

#include "common/formats.h"
#include "common/interaction.h"
#include "common/text_codec.h"
#include "common/text_file.h"
#include "ledger/reference_books.h"
#include "store/database.h"

namespace velmara {

QString exportPath(const QString& programPath, Ledger l) {
    return programPath + (l == Ledger::Expenses ? QStringLiteral("rash_export.csv")
                                                : QStringLiteral("dohod_export.csv"));
}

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
            cells << db.lookupText(sc.id, k, r);
        }
        lines << cells.join(QStringLiteral("; "));
    }
    return lines;
}

void exportList(Database& db, UserInteraction& ui, const Formats& formats,
                const QString& programPath, Ledger l, const std::vector<Row>& shown) {
    const QString path = exportPath(programPath, l);
    QString error;
    if (!writeTextLines(path, exportLines(db, formats, l, shown), &error)) {
        throw StoreError(QStringLiteral("Не удалось записать файл \"%1\": %2").arg(path, error));
    }
    ui.openDocument(path);
}

namespace {
QString nameBeforeBracket(const QString& text) {
    const qsizetype bracket = text.indexOf(QLatin1String(" ["));
    return (bracket >= 0 ? text.left(bracket) : text).trimmed();
}
}  // namespace

std::vector<ImportedCategory> parseCategoryImport(const QString& text) {
    std::vector<ImportedCategory> out;
    bool open = false;
    QString all = text;
    all.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    for (const QString& line : all.split(QLatin1Char('\n'))) {
        const qsizetype mark = line.indexOf(QLatin1String("=== "));
        if (mark >= 0) {
            out.push_back({nameBeforeBracket(line.mid(mark + 4)), {}});
            open = true;
        } else if (line.isEmpty()) {
            open = false;
        } else if (open && !line.trimmed().isEmpty()) {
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
    auto path = ui.openFileName(QStringLiteral("Импорт справочников"),
                                QStringLiteral("Текстовые файлы (*.txt);;Все файлы (*)"));
    if (!path) return false;
    QFile f(*path);
    if (!f.open(QIODevice::ReadOnly)) {
        ui.message(
            QStringLiteral("Не удалось прочитать файл \"%1\": %2").arg(*path, f.errorString()),
            QStringLiteral("Ошибка"), MessageKind::Error);
        return false;
    }
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        ui.message(
            QStringLiteral("Не удалось прочитать файл \"%1\": %2").arg(*path, f.errorString()),
            QStringLiteral("Ошибка"), MessageKind::Error);
        return false;
    }
    const std::vector<ImportedCategory> blocks = parseCategoryImport(decodeText(bytes));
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
    Database::Operation op(db);
    // Expense records are not touched: their codes now name the imported
    // categories and subcategories that receive the same codes.
    unCat.clear(op);
    cat.clear(op);
    for (const ImportedCategory& block : blocks) {
        const int32_t code = addCategory(db);
        cat.setValue(op, *cat.findCode(code), F::Cat::Name, block.name.left(250));
        for (const QString& sub : block.subcategories) {
            if (auto made = addSubcategory(db, code)) {
                unCat.setValue(op, *unCat.findCode(*made), F::UnCat::Name, sub.left(250));
            }
        }
    }
    op.commit();
    return true;
}

}  // namespace velmara
