#include "ui/message_boxes.h"

#include <QApplication>
#include <QMessageBox>

namespace msg {
namespace {

Seam& seam()
{
    static Seam s;
    return s;
}

bool show(Kind kind, const QString& text)
{
    if (seam()) return seam()(kind, text);
    QWidget* parent = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : QApplication::activeWindow();
    switch (kind) {
    case Kind::Error:
        return QMessageBox::critical(parent, QStringLiteral("Chyba"), text) == QMessageBox::Ok;
    case Kind::Information:
        return QMessageBox::information(parent, QStringLiteral("Informace"), text) == QMessageBox::Ok;
    case Kind::Confirmation:
        return QMessageBox::question(parent, QStringLiteral("Potvrzení"), text, QMessageBox::Ok | QMessageBox::Cancel,
                                     QMessageBox::Ok) == QMessageBox::Ok;
    case Kind::Plain: {
        QMessageBox box(QMessageBox::NoIcon, QApplication::applicationDisplayName(), text, QMessageBox::Ok, parent);
        return box.exec() == QMessageBox::Ok;
    }
    }
    return false;
}

} // namespace

void error(const QString& text) { show(Kind::Error, text); }
void information(const QString& text) { show(Kind::Information, text); }
bool confirm(const QString& text) { return show(Kind::Confirmation, text); }
void plain(const QString& text) { show(Kind::Plain, text); }

void showException(const std::exception& e) { error(QString::fromUtf8(e.what())); }

void setSeam(Seam s) { seam() = std::move(s); }

QString kindName(Kind kind)
{
    switch (kind) {
    case Kind::Error: return QStringLiteral("error");
    case Kind::Information: return QStringLiteral("information");
    case Kind::Confirmation: return QStringLiteral("confirmation");
    case Kind::Plain: return QStringLiteral("plain");
    }
    return {};
}

} // namespace msg
