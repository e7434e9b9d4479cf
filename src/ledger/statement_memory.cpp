// SPDX-License-Identifier: GPL-3.0-or-later
#include "ledger/statement_memory.h"

#include "store/database.h"
#include "store/record_codes.h"


namespace velmara {

namespace FI = F::ImpFitId;
namespace CL = F::ImpCsv;

// Reads every tbImpFitId row of the account and gathers its ids into a set; rows with an empty id
// are skipped, so an empty id never counts as booked.
QSet<QString> bookedFitIds(const Database& db, int account) {
    const Table& t = db.table(TableId::ImpFitId);
    QSet<QString> ids;
    for (Row r : t.rowsWhere(FI::CountPoint, Value(account))) {
        const QString id = t.text(r, FI::FitId);
        if (!id.isEmpty()) ids.insert(id);
    }
    return ids;
}

void rememberFitId(Operation& op, int account, const QString& fitId, Ledger kind,
                   int32_t recordCode, QDate date) {
    // The kind is stored as a number: 1 for expenses and 2 for any other ledger.
    createRecord(op, TableId::ImpFitId,
                 {{FI::CountPoint, account},
                  {FI::FitId, fitId},
                  {FI::Kind, kind == Ledger::Expenses ? 1 : 2},
                  {FI::RecCode, recordCode},
                  {FI::Date, date}});
}

std::optional<CsvLayout> rememberedCsvLayout(const Database& db, const QString& shape) {
    const Table& t = db.table(TableId::ImpCsv);
    std::optional<CsvLayout> found;
    // When several rows hold the same shape, the last one whose text parses as a layout wins; rows
    // that do not parse are passed over.
    for (Row r : t.rowsWhere(CL::Shape, Value(shape))) {
        if (auto l = CsvLayout::fromText(t.text(r, CL::Layout))) found = l;
    }
    return found;
}

void rememberCsvLayout(Operation& op, const QString& shape, const CsvLayout& layout) {
    Table& t = op.db().table(TableId::ImpCsv);
    const std::vector<Row> rows = t.rowsWhere(CL::Shape, Value(shape));
    // An existing row is overwritten in place and every further row of the shape is removed, so
    // afterwards the shape has exactly one row.
    if (!rows.empty()) {
        t.setValue(op, rows.front(), CL::Layout, layout.toText());
        for (size_t i = 1; i < rows.size(); ++i)
            t.remove(op, rows[i]);
        return;
    }
    createRecord(op, TableId::ImpCsv, {{CL::Shape, shape}, {CL::Layout, layout.toText()}});
}

}  // namespace velmara
