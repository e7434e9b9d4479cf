// SPDX-License-Identifier: GPL-3.0-or-later
// One report while it is written: its title, the texts its lines share (the
// header, money and dates in the person's formats) and what it hands back.
#pragma once

#include <QString>
#include <QStringList>

#include <initializer_list>
#include <optional>

#include "reports/report.h"
#include "reports/report_format.h"

namespace velmara {

class ReportSheet {
  public:
    ReportSheet(const Database& db, const ReportInfo& report, const ReportParams& params);

    const Database& db() const { return db_; }
    const ReportParams& params() const { return params_; }
    // T: the report's title.
    const QString& title() const { return title_; }

    // F(x) and the currency word.
    QString money(ReportAmount x) const { return moneyText(x, params_.formats.decSep()) + suffix_; }
    QString moneyOnly(ReportAmount x) const { return moneyText(x, params_.formats.decSep()); }
    const QString& suffix() const { return suffix_; }
    // D(d); an empty date is an empty text.
    QString date(QDate d) const { return params_.formats.formatDate(d); }

    // The header lines.
    QString userLine() const;   // HU
    QString stampLine() const;  // HD
    QString intervalStartLine() const;
    QString intervalEndLine() const;
    // "<===== Отчет ====>", an empty line, "Тип отчета: " + T, `lines`, an
    // empty line.
    void header(std::initializer_list<QString> lines);

    void line(const QString& text = QString()) { out_.lines << text; }
    void titleLine(const QString& text) { out_.titleLines << text; }
    void point(double value, const QString& label, std::optional<uint32_t> color = std::nullopt) {
        out_.points.push_back(ChartPoint{value, label, color});
    }
    // Tells the progress n of count (n 1-based), where the report tells it.
    void progress(int n, int count) const;

    ReportResult take() { return std::move(out_); }

  private:
    const Database& db_;
    const ReportParams& params_;
    QString title_;
    QString suffix_;
    ReportResult out_;
};

}  // namespace velmara
