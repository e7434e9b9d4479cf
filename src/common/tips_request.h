// SPDX-License-Identifier: GPL-3.0-or-later
// The request that shows the tips dialog TdlgSovet ("Информация").
//
// The tips are asked for at the end of the start and from the expense
// page's tips button, both of which sit below the part that owns the tips
// dialog; so the request lives here, where every part can name it. The
// dialog hands nothing back.
#pragma once

namespace velmara {

struct TipsRequest {
    struct Result {};
    static constexpr const char* dialogClass = "TdlgSovet";
};

}  // namespace velmara
