// SPDX-License-Identifier: GPL-3.0-or-later
// The layout file velmara.ini beside the program: section "MainForm" with
// the plan page's panel height, grid column widths and sort orders, and the
// main window's place, size and maximised state.
#pragma once

#include <QByteArray>
#include <QString>

#include <array>

namespace velmara {

struct IniLayout {
    int pPlanRashHeight = 330;
    std::array<int, 5> grdPlanRashColumns = {260, 119, 119, 90, 200};
    std::array<int, 5> grdDohodPlanColumns = {260, 119, 119, 90, 200};
    QString tbRashPlanIndexFieldNames = QStringLiteral("Code");
    QString tbDohodPlanIndexFieldNames = QStringLiteral("Code");
    // QWidget::saveGeometry of the main window; empty until the first close.
    // Kept whatever the option that keeps the list filters says.
    QByteArray windowGeometry;
};

// LoadIni: a missing file or key gives the default.
IniLayout LoadIni(const QString& path);
// SaveIni: the keys in their order; false when the file cannot be written.
bool SaveIni(const QString& path, const IniLayout& layout);

}  // namespace velmara
