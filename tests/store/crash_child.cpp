// SPDX-License-Identifier: GPL-3.0-or-later
// Helper process of the crash test. Opens the data folder given as the first
// argument and, until it is killed, runs operations that change two or three
// tables together: an expense and the balance of its account, the removal
// of an expense with the money given back, and now and then the save point
// of the accounts file. With a third argument "history", undoes and redoes
// now and then as well. Writes a dot to stdout after every commit.
#include <QCoreApplication>

#include <cstdio>
#include <cstring>
#include <random>

#include "store/database.h"
#include "store/history.h"

using namespace velmara;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 3) return 2;
    Database db(QString::fromLocal8Bit(argv[1]));
    if (!db.loadAll()) return 3;
    std::mt19937 rng(static_cast<unsigned>(std::atoi(argv[2])));
    const bool history = argc > 3 && std::strcmp(argv[3], "history") == 0;
    for (;;) {
        const int op = rng() % 10;
        if (history && op >= 8) {
            try {
                if (op == 8 || !db.history().redo()) db.history().undo();
            } catch (const StoreError&) {
                return 5;  // the history and the data disagree
            }
            std::fputc('.', stdout);
            std::fflush(stdout);
            continue;
        }
        Database::Operation tx(db);
        Table& rash = db.tbRash();
        Table& counts = db.tbCounts();
        if (op < 6 || rash.liveCount() < 30) {
            const Row acc = counts.allRows()[rng() % counts.liveCount()];
            const int accCode = counts.intOr(acc, F::Counts::Code, 0);
            const Money sum = Money::fromRaw(static_cast<int64_t>(rng() % 100000 + 1) * 100);
            rash.insert(tx, {{F::Rash::Code, rash.maxCode() + 1},
                             {F::Rash::CountPoint, accCode},
                             {F::Rash::Summ, sum},
                             {F::Rash::Info, QStringLiteral("тест")}});
            counts.setValue(tx, acc, F::Counts::Sum, counts.money(acc, F::Counts::Sum) - sum);
            if (op == 0) {
                // A third table in the same transaction.
                Table& users = db.tbUsers();
                const Row u = users.allRows()[0];
                users.setValue(tx, u, F::Users::PWD, QString::number(rng()));
            }
        } else if (op < 9) {
            std::vector<Row> mine;
            for (Row r : rash.allRows()) {
                if (rash.intOr(r, F::Rash::Code, 0) > 21) mine.push_back(r);
            }
            if (!mine.empty()) {
                const Row r = mine[rng() % mine.size()];
                const auto acc = counts.findCode(rash.intOr(r, F::Rash::CountPoint, 0));
                counts.setValue(tx, *acc, F::Counts::Sum,
                                counts.money(*acc, F::Counts::Sum) + rash.money(r, F::Rash::Summ));
                rash.remove(tx, r);
            }
        }
        tx.commit();
        if (op == 9 && !db.saveTable(TableId::Counts)) return 4;
        std::fputc('.', stdout);
        std::fflush(stdout);
    }
}
