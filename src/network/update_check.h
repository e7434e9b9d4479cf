// SPDX-License-Identifier: GPL-3.0-or-later
// The check for a newer version: the automatic one after start (at most once
// per kUpdateCheckDays), the one the person asks for, and the update from a
// file the person picked.
//
// The list and the installer are fetched without blocking the event loop:
// the window keeps painting, the installer's download announces its
// progress and can be cancelled, and both are bounded in size and time. The
// installer is written as it arrives into a download folder of its own
// (never the program's folder or its data, see update_download.h), takes a
// name there that no existing file has, and is handed to the desktop's open
// action only when its SHA-256 matches the list; the person is told of
// every failure of a download he agreed to, and the automatic check never
// bothers him with a server out of reach. Owns its fetch; the interaction,
// the options and the clock outlive it.
#pragma once

#include <QObject>
#include <QString>
#include <QTemporaryFile>
#include <QUrl>

#include <memory>

#include "network/network_settings.h"
#include "network/update_list.h"
#include "network/web_fetch.h"

namespace velmara {

class Clock;
struct Options;
class UserInteraction;

class UpdateCheck : public QObject {
    Q_OBJECT

  public:
    enum class Outcome {
        NoNewVersion,  // the list offers nothing new
        Unreachable,   // the list could not be fetched (error() tells why)
        Refused,       // a new version that cannot be taken safely (told)
        Offered,       // a new version was offered (declined, failed or taken)
    };
    Q_ENUM(Outcome)

    UpdateCheck(UserInteraction& ui, Options& options, const Clock& clock, QString programPath,
                const NetworkSettings& settings, QObject* parent = nullptr);

    // The check itself; `finished` tells how it ended. `quiet`: the
    // automatic check, which tells nothing when the list is unusable.
    void StartUpdate(bool quiet);
    // The automatic check: StartUpdate when it is due; false when it is not.
    bool CheckUpdate();
    bool running() const { return stage_ != Stage::Idle; }
    // Why the last list could not be fetched, for the person.
    const QString& error() const { return error_; }
    // Gives the running download up.
    void cancel() { fetch_.cancel(); }

    // Update from a file: the person picks an installer and it is opened
    // where it lies. True when the program is now to close.
    static bool updateFromFile(UserInteraction& ui, const QString& programPath);

  signals:
    // The installer's download runs (true) or has ended (false).
    void downloading(bool running);
    void progress(qint64 received, qint64 total);
    void finished(velmara::UpdateCheck::Outcome outcome);
    // The installer is opened: the program is to close now.
    void closeRequested();

  private:
    enum class Stage { Idle, List, Installer };
    void listFetched(const FetchResult& r);
    void installerFetched(const FetchResult& r);
    void end(Outcome outcome);

    UserInteraction& ui_;
    Options& options_;
    const Clock& clock_;
    QString programPath_;
    const NetworkSettings& settings_;
    WebFetch fetch_;
    Stage stage_ = Stage::Idle;
    bool quiet_ = false;
    QUrl installer_;
    QString sha256_;
    QString folder_;
    std::unique_ptr<QTemporaryFile> part_;
    QString error_;
};

}  // namespace velmara
