#pragma once
// Failures are exceptions: they end the handler in which they arise and reach the default error box.
#include <QByteArray>
#include <QString>
#include <exception>

class AppError : public std::exception {
  public:
    explicit AppError(QString message) : message_(std::move(message)), utf8_(message_.toUtf8()) {}
    const char* what() const noexcept override { return utf8_.constData(); }
    const QString& message() const { return message_; }

  private:
    QString message_;
    QByteArray utf8_;
};

// A text that does not convert to a number or a date.
class ConversionError : public AppError {
    using AppError::AppError;
};

// A file that cannot be opened, read or written.
class FileError : public AppError {
    using AppError::AppError;
};

// An error of the database engine, carrying the engine's text and, where the engine gave one, its result code.
class DbError : public AppError {
  public:
    explicit DbError(QString message, int engineCode = 0) : AppError(std::move(message)), engineCode_(engineCode) {}
    int engineCode() const { return engineCode_; }

  private:
    int engineCode_;
};
