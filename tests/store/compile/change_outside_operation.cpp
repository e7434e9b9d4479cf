// SPDX-License-Identifier: GPL-3.0-or-later
// Must not compile: a table is changed only through an operation. The test
// "TableChangeOutsideAnOperationDoesNotCompile" builds this file and expects
// the compiler to refuse the call below.
#include "store/table.h"

void changeWithoutAnOperation(velmara::Table& t) {
    t.insert({{0, 1}});
}
