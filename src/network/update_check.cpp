// SPDX-License-Identifier: GPL-3.0-or-later
#include "network/update_check.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include "common/clock.h"
#include "common/files.h"
#include "common/interaction.h"
#include "common/text_codec.h"
#include "common/text_file.h"
#include "network/update_download.h"
#include "settings/options.h"

namespace velmara {

namespace {
// Used as message titles below; updateFromFile also shows kClosing on its own, before the
// installer it opens.
const QString kInfo = QStringLiteral("Информация");
const QString kError = QStringLiteral("Ошибка");
const QString kClosing = QStringLiteral("Сейчас программа будет закрыта и произведено обновление.");
}  // namespace

// The list and the installer share the one WebFetch, so its finished signal is routed by stage_:
// List goes to listFetched, Installer to installerFetched, and an answer that arrives while Idle
// is dropped.
UpdateCheck::UpdateCheck(UserInteraction& ui, Options& options, const Clock& clock,
                         QString programPath, const NetworkSettings& settings, QObject* parent)
    : QObject(parent),
      ui_(ui),
      options_(options),
      clock_(clock),
      programPath_(std::move(programPath)),
      settings_(settings) {
    connect(&fetch_, &WebFetch::progress, this, &UpdateCheck::progress);
    connect(&fetch_, &WebFetch::finished, this, [this](const FetchResult& r) {
        if (stage_ == Stage::List) {
            listFetched(r);
        } else if (stage_ == Stage::Installer) {
            installerFetched(r);
        }
    });
}

// Starts nothing when a check is running or fewer than kUpdateCheckDays have passed. For example,
// a last check on day 45000 and today as day 45029 give 29, so it is not due; on day 45030 the
// difference is 30, so it is.
bool UpdateCheck::CheckUpdate() {
    if (running() || !updateDue(options_.lastUpdateDate, clock_.today())) return false;
    StartUpdate(true);
    return true;
}

void UpdateCheck::StartUpdate(bool quiet) {
    // A second call while a fetch runs is ignored, so stage_, quiet_ and the shared fetch are
    // never replaced in the middle of a download.
    if (running()) return;
    // The day of the check counts whatever follows, also a failed fetch.
    options_.lastUpdateDate = dayNumber(clock_.today());
    quiet_ = quiet;
    // Cleared here so that error() only ever reports this check's list failure; no later path sets
    // it.
    error_.clear();
    stage_ = Stage::List;
    fetch_.start(settings_.updateListAddress, settings_, QByteArrayLiteral("text/plain, */*"),
                 FetchLimits{settings_.updateListLimit, settings_.totalTimeoutMs});
}

void UpdateCheck::listFetched(const FetchResult& r) {
    // Unreachable is the only outcome that fills error_. The other failures are told through ui_
    // or stay silent.
    if (!r.ok()) {
        error_ = r.error;
        end(Outcome::Unreachable);
        return;
    }
    const UpdateList list = parseUpdateList(decodeText(r.body));
    const UpdateVerdict verdict = judgeUpdateList(list);
    if (verdict == UpdateVerdict::NoNewVersion) {
        end(Outcome::NoNewVersion);
        return;
    }
    if (verdict != UpdateVerdict::Offer) {
        // A refusal is shown only for a check the person asked for; the automatic check ends with
        // Refused and says nothing. The question below is asked in both cases.
        if (!quiet_) ui_.message(refusalMessage(verdict), kError, MessageKind::Warning);
        end(Outcome::Refused);
        return;
    }
    if (!ui_.question(QStringLiteral("Вышла новая версия программы.\r\n"
                                     "Хотите обновиться до последней версии?"),
                      QStringLiteral("Обновление"))) {
        end(Outcome::Offered);
        return;
    }
    // The Offer verdict has already proved that file and sha256 are present, so dereferencing both
    // here is covered by that check.
    installer_ = QUrl(list.file->trimmed());
    sha256_ = list.sha256->trimmed();
    QString error;
    const QString folder = updateDownloadFolder(settings_, programPath_, &error);
    if (folder.isEmpty()) {
        ui_.message(QStringLiteral("Не удалось загрузить обновление:\r\n%1\r\nПрограмма не "
                                   "обновлена.")
                        .arg(error),
                    kError, MessageKind::Error);
        end(Outcome::Offered);
        return;
    }
    // The download goes into a file of its own; it gets its name only when
    // it is whole and its checksum matches.
    part_ = std::make_unique<QTemporaryFile>(folder + QStringLiteral("velmara-update-XXXXXX.part"));
    // When the temporary file cannot be opened, nothing is fetched and no downloading signal is
    // sent.
    if (!part_->open()) {
        ui_.message(QStringLiteral("Не удалось загрузить обновление:\r\nНе удалось создать файл в "
                                   "папке \"%1\".\r\nПрограмма не обновлена.")
                        .arg(QDir::toNativeSeparators(folder)),
                    kError, MessageKind::Error);
        part_.reset();
        end(Outcome::Offered);
        return;
    }
    // Kept so that keepDownload names the file in the same folder that holds part_. A hard link
    // there needs both names on one file system.
    folder_ = folder;
    stage_ = Stage::Installer;
    // Each downloading(true) is paired with the downloading(false) at the top of installerFetched,
    // which runs for every end of this fetch, a cancel included.
    emit downloading(true);
    fetch_.start(installer_, settings_, QByteArrayLiteral("*/*"),
                 FetchLimits{settings_.installerLimit, settings_.installerTotalTimeoutMs},
                 part_.get());
}

void UpdateCheck::installerFetched(const FetchResult& r) {
    emit downloading(false);
    // Whatever follows, the partial file goes unless it is kept below.
    std::unique_ptr<QTemporaryFile> part = std::move(part_);
    if (r.outcome == FetchResult::Outcome::Cancelled) {
        ui_.message(QStringLiteral("Загрузка обновления прервана. Программа не обновлена."), kInfo,
                    MessageKind::Information);
        end(Outcome::Offered);
        return;
    }
    if (!r.ok()) {
        ui_.message(QStringLiteral("Не удалось загрузить обновление:\r\n%1\r\nПрограмма не "
                                   "обновлена.")
                        .arg(r.error),
                    kError, MessageKind::Error);
        end(Outcome::Offered);
        return;
    }
    // r.sha256 is the digest WebFetch computed over every byte it wrote into part_. It is compared
    // with the list's hex text, and on a mismatch no file is kept.
    if (!digestMatches(r.sha256, sha256_)) {
        ui_.message(QStringLiteral("Загруженный файл обновления не совпадает с контрольной "
                                   "суммой из списка обновлений. Файл не сохранен и не будет "
                                   "открыт."),
                    kError, MessageKind::Error);
        end(Outcome::Offered);
        return;
    }
    QString error;
    const QString path = keepDownload(*part, folder_, installerFileName(installer_), &error);
    if (path.isEmpty()) {
        ui_.message(QStringLiteral("Не удалось записать файл обновления в папку \"%1\":\r\n%2")
                        .arg(QDir::toNativeSeparators(folder_), error),
                    kError, MessageKind::Error);
        end(Outcome::Offered);
        return;
    }
    ui_.message(QStringLiteral("Обновление загружено.\r\n") + kClosing, kInfo,
                MessageKind::Information);
    // The current folder becomes the program's before the installer is opened, the same order as
    // in updateFromFile.
    QDir::setCurrent(programPath_);
    ui_.openDocument(path);
    // end runs first, so stage_ is already Idle and finished has reported Offered by the time
    // closeRequested reaches its listeners.
    end(Outcome::Offered);
    emit closeRequested();
}

// Each return of listFetched and installerFetched passes through here. That sets the check back to
// Idle before finished is emitted, so a listener may call StartUpdate again.
void UpdateCheck::end(Outcome outcome) {
    stage_ = Stage::Idle;
    emit finished(outcome);
}

// Static: it uses no state of a check. It returns false for a cancelled dialog, an empty choice or
// a path that is not a regular file, and true once the file has been handed to openDocument.
bool UpdateCheck::updateFromFile(UserInteraction& ui, const QString& programPath) {
    const auto chosen =
        ui.openFileName(QStringLiteral("Обновление из файла"), QStringLiteral("Все файлы (*)"));
    if (!chosen || chosen->isEmpty()) return false;
    const QFileInfo source(*chosen);
    if (!source.isFile()) {
        ui.message(QStringLiteral("Файл \"%1\" не найден.").arg(QDir::toNativeSeparators(*chosen)),
                   kError, MessageKind::Error);
        return false;
    }
    // Opened where it lies: a copy into the program's folder could replace
    // a file of the program that has the same name.
    ui.message(kClosing, kInfo, MessageKind::Information);
    QDir::setCurrent(programPath);
    ui.openDocument(source.absoluteFilePath());
    return true;
}

}  // namespace velmara
