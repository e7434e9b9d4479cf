// SPDX-License-Identifier: GPL-3.0-or-later
#include "network/update_list.h"

#include <QCryptographicHash>
#include <QRegularExpression>

namespace velmara {

// Only the first occurrence of marker counts, and the value ends at the first ']' after it. For
// example, "x version=[1.2] y" with marker "version=[" yields "1.2".
std::optional<QString> markerText(const QString& text, const QString& marker) {
    const qsizetype at = text.indexOf(marker);
    if (at < 0) return std::nullopt;
    const qsizetype from = at + marker.size();
    const qsizetype end = text.indexOf(QLatin1Char(']'), from);
    if (end < 0) return std::nullopt;
    return text.mid(from, end - from);
}

UpdateList parseUpdateList(const QString& text) {
    UpdateList l;
    // Each marker is searched for in the whole text, so the three may appear in any order.
    l.version = markerText(text, QStringLiteral("version=["));
    l.file = markerText(text, QStringLiteral("file=["));
    l.sha256 = markerText(text, QStringLiteral("sha256=["));
    return l;
}

UpdateVerdict judgeUpdateList(const UpdateList& list) {
    // After trimming, any version text other than the program's own counts as new. A missing
    // version marker means nothing is offered, even when file and sha256 are present.
    if (!list.version || list.version->trimmed() == QLatin1String(kProgramVersion))
        return UpdateVerdict::NoNewVersion;
    if (!list.file || list.file->trimmed().isEmpty()) return UpdateVerdict::NoInstaller;
    const QUrl address(list.file->trimmed());
    if (!address.isValid() ||
        address.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0 ||
        address.host().isEmpty())
        return UpdateVerdict::Insecure;
    // Built once for every call. Exactly 64 hex digits are needed, the 32 bytes of a SHA-256
    // digest, with no other characters allowed.
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{64}$"));
    if (!list.sha256 || !hex.match(list.sha256->trimmed()).hasMatch())
        return UpdateVerdict::NoChecksum;
    return UpdateVerdict::Offer;
}

QString refusalMessage(UpdateVerdict verdict) {
    const QString head = QStringLiteral("Вышла новая версия программы, но ");
    // NoNewVersion and Offer need no message and fall through to an empty string.
    switch (verdict) {
        case UpdateVerdict::NoInstaller:
            return head + QStringLiteral("в списке обновлений не указан адрес файла обновления.");
        case UpdateVerdict::Insecure:
            return head + QStringLiteral(
                              "файл обновления предлагается не по защищенному адресу "
                              "(https). Обновление не загружено.");
        case UpdateVerdict::NoChecksum:
            return head + QStringLiteral(
                              "в списке обновлений нет контрольной суммы файла "
                              "(sha256). Непроверенный файл не будет открыт.");
        case UpdateVerdict::NoNewVersion:
        case UpdateVerdict::Offer:
            break;
    }
    return QString();
}

int dayNumber(QDate day) {
    // For example, 1 January 1900 gives 2. An invalid date gives 0, because daysTo returns 0 for
    // it.
    return static_cast<int>(QDate(1899, 12, 30).daysTo(day));
}

bool updateDue(int lastUpdateDate, QDate today) {
    // Widened to qint64 so the subtraction cannot overflow int. A stored day later than today
    // gives a negative difference, so the check is not due.
    return static_cast<qint64>(dayNumber(today)) - lastUpdateDate >= kUpdateCheckDays;
}

QString installerFileName(const QUrl& address) {
    QString name;
    // Characters other than ASCII letters, digits, '.', '-' and '_' are dropped, not replaced. For
    // example, "my setup (2).exe" becomes "mysetup2.exe".
    for (const QChar c : address.fileName(QUrl::FullyDecoded)) {
        const char16_t u = c.unicode();
        const bool plain = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') ||
                           (u >= '0' && u <= '9') || u == '.' || u == '-' || u == '_';
        if (plain) name += c;
    }
    // Leading dots are removed; for example, "..x.exe" becomes "x.exe".
    while (name.startsWith(u'.'))
        name.remove(0, 1);
    // The 64-character limit applies after filtering, so an address with many dropped characters
    // still keeps up to 64 usable ones.
    name.truncate(64);
    if (name.isEmpty()) return QString::fromLatin1(kDefaultInstallerName);
    return name;
}

// Unlike digestMatches, this hashes the whole buffer itself before comparing.
bool checksumMatches(const QByteArray& data, const QString& hex) {
    const QByteArray want = QByteArray::fromHex(hex.trimmed().toLatin1());
    if (want.size() != 32) return false;
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256) == want;
}

}  // namespace velmara
