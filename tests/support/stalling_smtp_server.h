#pragma once
// A misbehaving SMTP server on loopback, on a thread of its own so that it keeps its pace while the test's
// thread waits in a send: it never answers, answers every line late, goes silent once a message has been
// handed over, or refuses the recipient.
#include <QSemaphore>
#include <QString>
#include <QThread>
#include <atomic>

class StallingSmtpServer : public QThread {
  public:
    enum class Mode {
        Silent,           // takes the connection and never says a word
        Slow,             // answers each line after a second
        SilentAfterData,  // answers until the message has been handed over, then nothing (QUIT neither)
        RefusesRecipient, // answers RCPT with 550
    };
    // Listens on a free loopback port before it returns.
    explicit StallingSmtpServer(Mode mode);
    ~StallingSmtpServer() override;

    // "127.0.0.1:PORT", as the settings hold a server.
    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(port_.load()); }
    // Connections taken so far.
    int connections() const { return connections_.load(); }

  protected:
    void run() override;

  private:
    Mode mode_;
    std::atomic<int> port_ = 0;
    std::atomic<int> connections_ = 0;
    QSemaphore listening_;
};
