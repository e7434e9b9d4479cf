// SPDX-License-Identifier: GPL-3.0-or-later
#include "reports/report_sheet.h"

#include <cmath>

#include "reports/report_lookups.h"
#include "store/database.h"

namespace velmara {

ReportSheet::ReportSheet(const Database& db, const ReportInfo& report, const ReportParams& params)
    : db_(db), params_(params), title_(report.title), suffix_(moneySuffix(params.currency)) {
    out_.chart = report.chart;
}

QString ReportSheet::userLine() const {
    if (params_.allUsers) return QStringLiteral("По всем пользователям");
    return QStringLiteral("Пользователь: ") +
           UserNames(db_.table(TableId::Users)).nameOrEmpty(params_.userCode);
}

QString ReportSheet::stampLine() const {
    return QStringLiteral("Дата/время создания отчета: ") +
           creationStamp(params_.now, params_.formats);
}

QString ReportSheet::intervalStartLine() const {
    return QStringLiteral("Начало интервала: ") + date(params_.from);
}

QString ReportSheet::intervalEndLine() const {
    return QStringLiteral("Конец интервала: ") + date(params_.to);
}

void ReportSheet::header(std::initializer_list<QString> lines) {
    line(QStringLiteral("<===== Отчет ====>"));
    line();
    line(QStringLiteral("Тип отчета: ") + title_);
    for (const QString& l : lines)
        line(l);
    line();
}

void ReportSheet::progress(int n, int count) const {
    if (!params_.progress || count <= 0) return;
    // The percent is rounded to nearest: n = 2 of count = 3 gives 67. Nothing is told without a
    // callback, or when count is zero or less.
    params_.progress(static_cast<int>(std::lround(n * 100.0 / count)));
}

}  // namespace velmara
