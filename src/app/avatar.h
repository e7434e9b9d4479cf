// SPDX-License-Identifier: GPL-3.0-or-later
// The user picture shown above the page buttons.
#pragma once

#include <QString>

namespace velmara {

struct Session;

// SetAvatar: takes a picture file (.gif, .jpg, .jpeg, .png or .bmp, any
// letter case) as the user's picture: copies it to ProgramPath + "avatar" +
// extension (lower case) and remembers that name. Another kind of file gets
// "Такой тип файлов не поддерживается!" and changes nothing. Returns the
// path of the copy, or an empty text.
QString SetAvatar(Session& s, const QString& fileName);

}  // namespace velmara
