// SPDX-License-Identifier: GPL-3.0-or-later
// A real POP3 server for the mail tests: Debian's dovecot (dovecot-pop3d),
// configured in a temporary folder of its own and run in the foreground on
// a free port of 127.0.0.1, with one mail box in maildir form and its
// password in a file. Works as an ordinary user (everything runs as that
// user) and as root (the server's processes and the mail box then belong
// to "nobody"). Stopped when the object goes.
//
// Also a "server" that takes the connection and never answers.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QThread>

#include <arpa/inet.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <thread>

#include "support/temp_folder.h"

namespace velmara::test {

// A port of 127.0.0.1 that nothing listens on just now.
inline int freeLocalPort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    socklen_t len = sizeof a;
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        ::close(s);
        throw std::runtime_error("no free port");
    }
    ::close(s);
    return ntohs(a.sin_port);
}

// The first line the server at `port` sends, empty when none comes in time.
inline QByteArray greetingOf(int port) {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    timeval tv{1, 0};
    ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    QByteArray line;
    if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
        char buf[256];
        const ssize_t n = ::recv(s, buf, sizeof buf, 0);
        if (n > 0) line = QByteArray(buf, n);
        ::send(s, "QUIT\r\n", 6, MSG_NOSIGNAL);
    }
    ::close(s);
    return line;
}

class Pop3TestServer {
  public:
    static constexpr const char* kUser = "velmara";
    static constexpr const char* kPassword = "pochta-42";

    Pop3TestServer() {
        const QString root = dir_.path();
        QDir().mkpath(root + "run");
        QDir().mkpath(root + "state");
        for (const char* sub : {"new", "cur", "tmp"})
            QDir().mkpath(mailDir() + sub);
        writeFile(root + "passwd", QByteArray(kUser) + ":{PLAIN}" + kPassword + "::::::\n");

        QByteArray user, group;
        uid_t uid = ::getuid();
        gid_t gid = ::getgid();
        if (::geteuid() == 0) {
            // The server refuses to give mail to root and drops its rights
            // for the logins: everything belongs to "nobody".
            const passwd* pw = ::getpwnam("nobody");
            if (!pw) throw std::runtime_error("no user nobody");
            uid = pw->pw_uid;
            gid = pw->pw_gid;
            user = "nobody";
        } else {
            const passwd* pw = ::getpwuid(uid);
            if (!pw) throw std::runtime_error("no name for the user");
            user = pw->pw_name;
        }
        const ::group* gr = ::getgrgid(gid);
        if (!gr) throw std::runtime_error("no name for the group");
        group = gr->gr_name;
        uid_ = uid;
        gid_ = gid;

        if (::geteuid() == 0) {
            // The temporary folder is the owner's alone; the server's own
            // processes must get through it.
            ::chmod(root.chopped(1).toLocal8Bit().constData(), 0755);
            giveAway(root);
        }
        // Another test (in another process) may take the free port found
        // before this server binds it: then another port.
        for (int attempt = 1;; ++attempt) {
            port_ = freeLocalPort();
            if (startOn(user, group)) break;
            if (attempt == 5)
                throw std::runtime_error("dovecot did not come up: " + log().toStdString());
        }
    }

    ~Pop3TestServer() {
        if (process_.state() != QProcess::NotRunning) {
            process_.terminate();
            if (!process_.waitForFinished(10000)) {
                process_.kill();
                process_.waitForFinished(5000);
            }
        }
    }

    int port() const { return port_; }
    QString mailDir() const { return dir_.path() + "mail/" + kUser + "/"; }

    // Puts a message into the mail box (lines should end in CR LF).
    void deliver(const QByteArray& message) {
        const QString name = mailDir() + "new/" + QString::number(++delivered_) + ".velmara";
        writeFile(mailDir() + "tmp/x", message);
        QFile::rename(mailDir() + "tmp/x", name);
        if (::geteuid() == 0) {
            const QByteArray n = name.toLocal8Bit();
            if (::chown(n.constData(), uid_, gid_) != 0) throw std::runtime_error("chown");
        }
    }

    // The messages still in the mail box.
    int messagesLeft() const {
        int n = 0;
        for (const char* sub : {"new", "cur"}) {
            n += static_cast<int>(QDir(mailDir() + sub).entryList(QDir::Files).size());
        }
        return n;
    }

    QString log() const { return QString::fromUtf8(readFile(dir_.path() + "dovecot.log")); }

  private:
    // Writes the configuration for port_ and starts the server; false when
    // it ended without answering there.
    bool startOn(const QByteArray& user, const QByteArray& group) {
        const QString root = dir_.path();
        const QByteArray r = root.toUtf8();
        QByteArray conf;
        conf += "base_dir = " + r + "run\n";
        conf += "state_dir = " + r + "state\n";
        conf += "log_path = " + r + "dovecot.log\n";
        conf += "instance_name = velmara-test-" + QByteArray::number(port_) + "\n";
        conf += "protocols = pop3\nlisten = 127.0.0.1\nssl = no\n";
        conf += "disable_plaintext_auth = no\nauth_mechanisms = plain login\n";
        conf += "auth_failure_delay = 0\n";
        conf += "default_internal_user = " + user + "\n";
        conf += "default_internal_group = " + group + "\n";
        conf += "default_login_user = " + user + "\n";
        conf += "first_valid_uid = 1\nfirst_valid_gid = 1\n";
        conf += "mail_location = maildir:" + r + "mail/%u\n";
        conf += "passdb {\n  driver = passwd-file\n  args = scheme=PLAIN username_format=%u " + r +
                "passwd\n}\n";
        conf += "userdb {\n  driver = static\n  args = uid=" + QByteArray::number(uid_) +
                " gid=" + QByteArray::number(gid_) + " home=" + r + "mail/%u\n}\n";
        conf += "service anvil {\n  chroot =\n}\n";
        conf +=
            "service pop3-login {\n  chroot =\n  inet_listener pop3 {\n"
            "    address = 127.0.0.1\n    port = " +
            QByteArray::number(port_) + "\n  }\n  inet_listener pop3s {\n    port = 0\n  }\n}\n";
        writeFile(root + "dovecot.conf", conf);

        const QString program = QFile::exists("/usr/sbin/dovecot")
                                    ? QStringLiteral("/usr/sbin/dovecot")
                                    : QStringLiteral("dovecot");
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start(program,
                       {QStringLiteral("-F"), QStringLiteral("-c"), root + "dovecot.conf"});
        if (!process_.waitForStarted(10000)) {
            throw std::runtime_error("dovecot (dovecot-pop3d) did not start: " +
                                     process_.errorString().toStdString());
        }
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!greetingOf(port_).startsWith("+OK")) {
            if (process_.state() == QProcess::NotRunning) return false;
            if (std::chrono::steady_clock::now() > until) {
                throw std::runtime_error("dovecot did not come up: " + log().toStdString());
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        // The greeting may have come from another server that holds the
        // port; this one then ends at once, not finding it free.
        return !process_.waitForFinished(200);
    }

    void giveAway(const QString& path) {
        const QByteArray p = path.toLocal8Bit();
        if (::chown(p.constData(), uid_, gid_) != 0) throw std::runtime_error("chown");
        QDir d(path);
        for (const QString& e : d.entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
            const QString child = d.filePath(e);
            if (QFileInfo(child).isDir()) {
                giveAway(child);
            } else if (::chown(child.toLocal8Bit().constData(), uid_, gid_) != 0) {
                throw std::runtime_error("chown");
            }
        }
    }

    TempFolder dir_;
    int port_ = 0;
    uid_t uid_ = 0;
    gid_t gid_ = 0;
    int delivered_ = 0;
    QProcess process_;
};

// Listens on a free port of 127.0.0.1 and never accepts: the connection is
// made (by the system) and no greeting ever comes.
class SilentServer {
  public:
    SilentServer() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd_, 8) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
            throw std::runtime_error("cannot listen");
        }
        port_ = ntohs(a.sin_port);
    }
    ~SilentServer() { ::close(fd_); }
    int port() const { return port_; }

  private:
    int fd_ = -1;
    int port_ = 0;
};

}  // namespace velmara::test
