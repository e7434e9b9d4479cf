// SPDX-License-Identifier: GPL-3.0-or-later
// The layout file velmara.ini.
//
// Input: the bytes of the file.
// Invariants checked:
//   - reading never crashes; keys outside [MainForm] are not taken;
//   - what was read, saved and read again is the same layout.
#include "fuzz_check.h"
#include "scratch_file.h"
#include "settings/ini_file.h"

using namespace velmara;

namespace {

bool sameLayout(const IniLayout& a, const IniLayout& b) {
    return a.pPlanRashHeight == b.pPlanRashHeight && a.grdPlanRashColumns == b.grdPlanRashColumns &&
           a.grdDohodPlanColumns == b.grdDohodPlanColumns &&
           a.tbRashPlanIndexFieldNames == b.tbRashPlanIndexFieldNames &&
           a.tbDohodPlanIndexFieldNames == b.tbDohodPlanIndexFieldNames;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const QString path = fuzz::scratchPath("velmara.ini");
    static const QString saved = fuzz::scratchPath("velmara-saved.ini");
    const QByteArray bytes = fuzz::bytesOf(data, size);
    fuzz::writeScratch(path, bytes);
    const IniLayout layout = LoadIni(path);
    // Section names are matched without regard to letter case ("[MaInForm]").
    if (!bytes.toLower().contains("mainform")) {
        FUZZ_CHECK(sameLayout(layout, IniLayout{}));
    }
    FUZZ_CHECK(SaveIni(saved, layout));
    FUZZ_CHECK(sameLayout(LoadIni(saved), layout));
    return 0;
}
