// SPDX-License-Identifier: GPL-3.0-or-later
// What the three parts of FileStore share about a table file: the SQL that
// names its table and columns, the declared kinds of its fields, the text of
// a day, the message of a damaged file and the durable syncing of a new one.
// Reading (file_read.cpp), committing (file_commit.cpp) and maintenance
// (file_maintenance.cpp) each use some of it; nothing outside the store does.
#pragma once

#include <QString>

#include <cstdint>

#include "common/status.h"
#include "store/schema.h"
#include "store/sqlite.h"

namespace velmara::tablefile {

// The file that the commit connection opens as its main database.
extern const QString kMainFile;

QString declaredType(FieldType t);
QString quoted(const QString& name);
// CREATE TABLE for the table's stored fields, in order.
QString createSql(const TableSchema& s, const QString& schemaPrefix = QString());
// The stored fields' names, quoted, comma-separated.
QString columnList(const TableSchema& s);
QString fileLabel(const QString& path);
// The refusal of a file that is damaged or not one of ours, naming it.
Status damaged(const QString& path, const QString& detail);

// "yyyy-MM-dd" of a Julian day into `out` (16 bytes); returns the length.
int formatDay(int32_t julian, char* out);
// A "yyyy-MM-dd" of exactly `n` bytes as a Julian day, and its year and
// month when asked; false when it is no date of the Gregorian calendar.
bool parseDay(const unsigned char* s, int n, int32_t* julian, int* year = nullptr,
              int* month = nullptr);

// Makes a new, still empty file a table file of format `version`: the
// application id, the version, the room for page checksums that the current
// format keeps (before anything is written: SQLite sets the room of a file
// only while it is empty) and the table. `unjournaled`: the file is seen
// only once complete (renamed into place), so it needs no journal and is
// synced once at the end by the caller.
Status initNewFile(sql::Connection& db, const TableSchema& s, int version, bool unjournaled);
// The bytes the open file reserves at the end of each page.
int reservedBytes(sql::Connection& db, const char* schema = "main");

// fsync of one file; false when it cannot be opened or synced.
bool fsyncPath(const QString& path);
// Removes a file and its rollback journal.
void removeWithCompanions(const QString& path);

}  // namespace velmara::tablefile
