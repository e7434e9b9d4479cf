// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/ini_file.h"

#include <QHash>

#include "common/text_file.h"

namespace velmara {

namespace {
const QString kSection = QStringLiteral("MainForm");

// Builds indexed keys such as "grdPlanRash.Columns-3" from the base name and the column number.
QString key(const char* base, int i) {
    return QStringLiteral("%1-%2").arg(QLatin1String(base)).arg(i);
}
}  // namespace

IniLayout LoadIni(const QString& path) {
    IniLayout l;
    auto lines = readTextLines(path);
    // An unreadable or missing file returns the defaults untouched.
    if (!lines) return l;
    QHash<QString, QString> values;
    bool inSection = false;
    for (const QString& raw : *lines) {
        const QString line = raw.trimmed();
        // Every bracketed line starts a new section, and only one named MainForm (in any case)
        // turns reading on; a later section turns it off again.
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            inSection = line.mid(1, line.size() - 2).compare(kSection, Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Lines outside the section, without '=', or with '=' first (an empty key) are skipped.
        // Keys are lowercased, so lookups ignore case, and a repeated key keeps its last value.
        if (!inSection || eq <= 0) continue;
        values.insert(line.left(eq).trimmed().toLower(), line.mid(eq + 1).trimmed());
    }
    // A missing or non-numeric value makes toInt fail, so the default stays; for example "abc" for
    // the panel height keeps 330.
    auto readInt = [&](const QString& k, int& target) {
        bool ok = false;
        const int v = values.value(k.toLower()).toInt(&ok);
        if (ok) target = v;
    };
    readInt(QStringLiteral("pPlanRash.Height"), l.pPlanRashHeight);
    for (int i = 0; i < 5; ++i) {
        readInt(key("grdPlanRash.Columns", i), l.grdPlanRashColumns[i]);
        readInt(key("grdDohodPlan.Columns", i), l.grdDohodPlanColumns[i]);
    }
    const QString r = values.value(QStringLiteral("tbrashplan.indexfieldnames"));
    // An empty sort order keeps the default "Code".
    if (!r.isEmpty()) l.tbRashPlanIndexFieldNames = r;
    const QString d = values.value(QStringLiteral("tbdohodplan.indexfieldnames"));
    if (!d.isEmpty()) l.tbDohodPlanIndexFieldNames = d;
    // A missing Geometry key decodes to an empty array, the same as before the first close.
    l.windowGeometry = QByteArray::fromBase64(values.value(QStringLiteral("geometry")).toLatin1());
    return l;
}

// Keys are written in their mixed case; LoadIni lowercases both sides, so the case does not matter
// when reading back.
bool SaveIni(const QString& path, const IniLayout& l) {
    QStringList lines;
    lines << QLatin1Char('[') + kSection + QLatin1Char(']');
    lines << QStringLiteral("pPlanRash.Height=%1").arg(l.pPlanRashHeight);
    for (int i = 0; i < 5; ++i)
        lines << key("grdPlanRash.Columns", i) + QLatin1Char('=') +
                     QString::number(l.grdPlanRashColumns[i]);
    for (int i = 0; i < 5; ++i)
        lines << key("grdDohodPlan.Columns", i) + QLatin1Char('=') +
                     QString::number(l.grdDohodPlanColumns[i]);
    lines << QStringLiteral("tbRashPlan.IndexFieldNames=") + l.tbRashPlanIndexFieldNames;
    lines << QStringLiteral("tbDohodPlan.IndexFieldNames=") + l.tbDohodPlanIndexFieldNames;
    // The Geometry line is left out when there is nothing to store.
    if (!l.windowGeometry.isEmpty())
        lines << QStringLiteral("Geometry=") + QString::fromLatin1(l.windowGeometry.toBase64());
    return writeTextLines(path, lines);
}

}  // namespace velmara
