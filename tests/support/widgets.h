// SPDX-License-Identifier: GPL-3.0-or-later
// Finding a window's controls by their names in tests.
#pragma once

#include <QObject>
#include <QString>

#include <stdexcept>
#include <string>

namespace velmara::test {

// The child control `name` of `root`; a missing control ends the test with
// its name.
template <class T>
T* child(QObject* root, const char* name) {
    T* w = root->findChild<T*>(QString::fromLatin1(name));
    if (!w) throw std::runtime_error(std::string("no control ") + name);
    return w;
}

}  // namespace velmara::test
