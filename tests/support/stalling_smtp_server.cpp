/*
 * Runs a small SMTP responder in its own thread and event loop. The constructor starts the thread
 * and blocks until run() has chosen a port, so address() is valid as soon as the constructor
 * returns. run() accepts connections and answers each line according to the mode, and the
 * destructor ends the loop and joins the thread. port_ and connections_ are atomics because the
 * test's thread reads them while this thread writes them.
 */
#include "support/stalling_smtp_server.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <memory>

StallingSmtpServer::StallingSmtpServer(Mode mode) : mode_(mode)
{
    start();
    // Blocks until run() has released the semaphore after listening, so port_ is never read as 0.
    listening_.acquire();
}

StallingSmtpServer::~StallingSmtpServer()
{
    // quit ends exec(), and wait keeps the server and its sockets on this thread until the thread
    // has finished.
    quit();
    wait();
}

void StallingSmtpServer::run()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    port_ = server.serverPort();
    listening_.release();

    const auto reply = [this](QTcpSocket* socket, const QByteArray& line) {
        // In Slow mode each reply is a separate one-second timer with the socket as context, so
        // replies keep their order and are dropped if the socket goes away first.
        if (mode_ == Mode::Slow)
            QTimer::singleShot(1000, socket, [socket, line] { socket->write(line); });
        else
            socket->write(line);
    };
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&] {
        QTcpSocket* socket = server.nextPendingConnection();
        ++connections_;
        if (mode_ == Mode::Silent) return;
        // Per-connection state lives in shared pointers, so the copies captured by the readyRead
        // lambda all share it.
        auto inData = std::make_shared<bool>(false);
        auto silent = std::make_shared<bool>(false);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [=, this] {
            while (socket->canReadLine()) {
                const QByteArray line = socket->readLine();
                if (*silent) continue;
                if (*inData) {
                    // Only a line that is exactly ".\r\n" ends the message data.
                    if (line != ".\r\n") continue;
                    *inData = false;
                    if (mode_ == Mode::SilentAfterData) {
                        *silent = true;
                        continue;
                    }
                    reply(socket, "250 OK\r\n");
                    continue;
                }
                // The first four characters, uppercased, decide the reply: "rcpt to:<x>" gives
                // "RCPT"; MAIL, RSET, NOOP and other unknown commands get "250 OK".
                const QByteArray command = line.left(4).toUpper();
                if (command == "EHLO" || command == "HELO") {
                    reply(socket, "250 stalling\r\n");
                } else if (command == "RCPT" && mode_ == Mode::RefusesRecipient) {
                    reply(socket, "550 5.1.1 No such user\r\n");
                } else if (command == "DATA") {
                    *inData = true;
                    reply(socket, "354 End data with <CR><LF>.<CR><LF>\r\n");
                } else if (command == "QUIT") {
                    reply(socket, "221 Bye\r\n");
                } else {
                    reply(socket, "250 OK\r\n");
                }
            }
        });
        // The greeting is also delayed in Slow mode; in Silent mode the return above skips it, so
        // the client waits for a greeting that never comes.
        reply(socket, "220 stalling ESMTP\r\n");
    });
    exec();
}
