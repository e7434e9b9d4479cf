// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/ui/user_choice.h"

#include <QComboBox>

#include <algorithm>
#include <vector>

#include "store/schema.h"
#include "store/table.h"

namespace velmara {

void fillUserChoice(QComboBox* box, const Table& users) {
    std::vector<Row> rows = users.allRows();
    // The stable sort keeps the table's row order among users with equal Codes. A row with no Code
    // sorts as 0, so it comes before code 1.
    std::stable_sort(rows.begin(), rows.end(), [&users](Row a, Row b) {
        return users.intOr(a, F::Users::Code, 0) < users.intOr(b, F::Users::Code, 0);
    });
    box->clear();
    for (Row r : rows)
        box->addItem(users.text(r, F::Users::Name), users.intOr(r, F::Users::Code, 0));
}

}  // namespace velmara
