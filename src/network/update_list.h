// SPDX-License-Identifier: GPL-3.0-or-later
// The maker's update list and the rules around it: which version it offers,
// where the installer lies, the installer's SHA-256, and when the program
// looks again.
//
// The list is free text with markers "version=[…]", "file=[…]" and
// "sha256=[…]"; the first occurrence of each counts and text around them is
// ignored. A version other than the program's own counts as new, higher or
// lower, so that the maker can also take a broken release back. An
// installer is offered only from an https address and only when the list
// names its SHA-256: a file that cannot be checked is never opened.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QUrl>

#include <optional>

#include "common/build_info.h"

namespace velmara {

// The program's own version.
inline constexpr char kProgramVersion[] = VELMARA_VERSION;
// How many days the automatic check waits after the last check of any kind.
inline constexpr int kUpdateCheckDays = 30;
// The installer's name when its address names no file.
inline constexpr char kDefaultInstallerName[] = "vlf.exe";

struct UpdateList {
    std::optional<QString> version;
    std::optional<QString> file;
    std::optional<QString> sha256;
};

// The text between `marker` and the next "]"; nullopt when the marker or its
// closing "]" is missing.
std::optional<QString> markerText(const QString& text, const QString& marker);
UpdateList parseUpdateList(const QString& text);

enum class UpdateVerdict {
    NoNewVersion,  // no version marker, or the program's own version
    NoInstaller,   // a new version without an installer address
    Insecure,      // the installer's address is not https
    NoChecksum,    // no SHA-256, or not 64 hexadecimal digits
    Offer,
};
UpdateVerdict judgeUpdateList(const UpdateList& list);
// What the person is told when a new version cannot be taken (the verdicts
// after NoNewVersion but for Offer).
QString refusalMessage(UpdateVerdict verdict);

// Whole days since 30 December 1899: the form the last check is stored in.
int dayNumber(QDate day);
// The automatic check runs when at least kUpdateCheckDays have passed.
bool updateDue(int lastUpdateDate, QDate today);

// The name the installer is known by: the last part of its address with
// only letters, digits, ".", "-" and "_" kept (at most 64 of them), or
// kDefaultInstallerName when nothing usable is left. The download folder
// puts "velmara-update-" before it (update_download.h).
QString installerFileName(const QUrl& address);

// True when `data` has the SHA-256 written as 64 hex digits in `hex` (any
// letter case).
bool checksumMatches(const QByteArray& data, const QString& hex);

}  // namespace velmara
