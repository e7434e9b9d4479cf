// SPDX-License-Identifier: GPL-3.0-or-later
// A proxy on 127.0.0.1 in front of the test POP3 server that misbehaves on
// purpose, the way a network or a server does: it cuts the connection
// before or after a chosen command reaches the server, in the middle of an
// answer, or answers a command with -ERR itself. Everything else passes
// unchanged. Each rule applies the given number of times and is then
// spent, so the next fetch meets a well-behaved server.
#pragma once

#include <QByteArray>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace velmara::test {

class Pop3Proxy {
  public:
    enum class Act {
        CutBefore,    // the command never reaches the server; the connection is cut
        CutAfter,     // the server gets the command; its answer never reaches the client
        CutInAnswer,  // `bytes` of the answer reach the client, then the cut
        Refuse,       // the client gets "-ERR" and the server never hears of it
    };
    struct Rule {
        QByteArray command;  // the start of the command line ("RETR 2", "QUIT")
        Act act;
        qint64 bytes = 0;
        int times = 1;
    };

    explicit Pop3Proxy(int targetPort) : target_(targetPort) {
        listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
        const int one = 1;
        ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a = local(0);
        socklen_t len = sizeof a;
        if (::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            ::listen(listen_, 8) != 0 ||
            ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
            throw std::runtime_error("proxy cannot listen");
        }
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { run(); });
    }
    ~Pop3Proxy() {
        stop_ = true;
        thread_.join();
        ::close(listen_);
    }

    int port() const { return port_; }
    void add(Rule r) {
        std::lock_guard<std::mutex> lock(mutex_);
        rules_.push_back(std::move(r));
    }
    // How many connections were made through the proxy.
    int connections() const { return connections_; }
    // The commands the client sent, in order, over all connections.
    std::vector<QByteArray> commands() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return commands_;
    }

  private:
    static sockaddr_in local(int port) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<uint16_t>(port));
        return a;
    }

    // The rule for a command line, spent by one use; nullptr when none.
    bool take(const QByteArray& line, Rule& out) {
        std::lock_guard<std::mutex> lock(mutex_);
        commands_.push_back(line);
        for (auto it = rules_.begin(); it != rules_.end(); ++it) {
            if (line.toUpper().startsWith(it->command.toUpper())) {
                out = *it;
                if (--it->times <= 0) rules_.erase(it);
                return true;
            }
        }
        return false;
    }

    static bool sendAll(int fd, const char* data, qsizetype n) {
        while (n > 0) {
            const ssize_t w = ::send(fd, data, static_cast<size_t>(n), MSG_NOSIGNAL);
            if (w <= 0) return false;
            data += w;
            n -= w;
        }
        return true;
    }

    void run() {
        while (!stop_) {
            pollfd p{listen_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            const int client = ::accept(listen_, nullptr, nullptr);
            if (client < 0) continue;
            ++connections_;
            const int server = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in a = local(target_);
            if (::connect(server, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
                relay(client, server);
            }
            ::close(server);
            ::close(client);
        }
    }

    // One connection, until either side ends it or a rule cuts it.
    void relay(int client, int server) {
        QByteArray fromClient;
        qint64 answerBudget = -1;  // bytes of the answer still let through; -1: all
        while (!stop_) {
            pollfd p[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
            if (::poll(p, 2, 50) <= 0) continue;
            char buf[65536];
            if (p[1].revents & (POLLIN | POLLHUP | POLLERR)) {
                const ssize_t n = ::recv(server, buf, sizeof buf, 0);
                if (n <= 0) return;
                qsizetype pass = n;
                if (answerBudget >= 0)
                    pass = static_cast<qsizetype>(std::min<qint64>(n, answerBudget));
                if (pass > 0 && !sendAll(client, buf, pass)) return;
                if (answerBudget >= 0) {
                    answerBudget -= pass;
                    if (answerBudget <= 0) return;  // the cut
                }
            }
            if (p[0].revents & (POLLIN | POLLHUP | POLLERR)) {
                const ssize_t n = ::recv(client, buf, sizeof buf, 0);
                if (n <= 0) return;
                fromClient.append(buf, n);
                qsizetype end;
                while ((end = fromClient.indexOf("\r\n")) >= 0) {
                    const QByteArray line = fromClient.left(end + 2);
                    fromClient.remove(0, end + 2);
                    Rule rule;
                    if (!take(line.trimmed(), rule)) {
                        if (!sendAll(server, line.constData(), line.size())) return;
                        continue;
                    }
                    switch (rule.act) {
                        case Act::CutBefore:
                            return;
                        case Act::Refuse: {
                            const QByteArray no = "-ERR not now\r\n";
                            if (!sendAll(client, no.constData(), no.size())) return;
                            break;
                        }
                        case Act::CutAfter:
                            if (!sendAll(server, line.constData(), line.size())) return;
                            // The server acts on it; its answer is swallowed.
                            waitForAnswer(server);
                            return;
                        case Act::CutInAnswer:
                            if (!sendAll(server, line.constData(), line.size())) return;
                            answerBudget = rule.bytes;
                            if (answerBudget <= 0) {
                                waitForAnswer(server);
                                return;
                            }
                            break;
                    }
                }
            }
        }
    }

    // Reads (and drops) the start of the server's answer, so that the server
    // has acted on the command before the connection goes.
    static void waitForAnswer(int server) {
        pollfd p{server, POLLIN, 0};
        if (::poll(&p, 1, 5000) > 0) {
            char buf[4096];
            ::recv(server, buf, sizeof buf, 0);
        }
    }

    int target_;
    int listen_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    mutable std::mutex mutex_;
    std::vector<Rule> rules_;
    std::vector<QByteArray> commands_;
    std::thread thread_;
};

}  // namespace velmara::test
