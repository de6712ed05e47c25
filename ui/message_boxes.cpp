/*
 * Every message box of the program goes through show. show either hands the kind and text to a
 * seam set by setSeam, or builds a modal QMessageBox over the active modal window, or else over
 * the active window. Confirmations get OK and Cancel and answer whether exec returned OK; every
 * other kind has only OK. The seam is a single static function object, replaced by each setSeam
 * call.
 */
#include "ui/message_boxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>

namespace msg {
namespace {

Seam& seam()
{
    static Seam s;
    return s;
}

bool show(Kind kind, const QString& text, Default button = Default::Ok, const QString& details = {})
{
    // A set seam answers in place of the user and receives only the kind and the text; the default
    // button and the details never reach it.
    if (seam()) return seam()(kind, text);
    QWidget* parent =
        QApplication::activeModalWidget() ? QApplication::activeModalWidget() : QApplication::activeWindow();
    QMessageBox box(parent);
    switch (kind) {
    case Kind::Error:
        box.setIcon(QMessageBox::Critical);
        box.setWindowTitle(QStringLiteral("Chyba"));
        break;
    case Kind::Information:
        box.setIcon(QMessageBox::Information);
        box.setWindowTitle(QStringLiteral("Informace"));
        break;
    case Kind::Confirmation:
        box.setIcon(QMessageBox::Question);
        box.setWindowTitle(QStringLiteral("Potvrzení"));
        break;
    case Kind::Plain:
        box.setWindowTitle(QApplication::applicationDisplayName());
        break;
    }
    box.setStandardButtons(kind == Kind::Confirmation ? QMessageBox::Ok | QMessageBox::Cancel : QMessageBox::Ok);
    box.setDefaultButton(button == Default::Ok ? QMessageBox::Ok : QMessageBox::Cancel);
    // The text carries data (names, titles, engine errors): it is shown as it is, never read as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    if (!details.isEmpty()) {
        box.setDetailedText(details);
        // Its button in Czech whatever translations are installed.
        for (QAbstractButton* b : box.buttons())
            if (box.buttonRole(b) == QMessageBox::ActionRole) b->setText(QStringLiteral("Podrobnosti…"));
    }
    // A path or a name in it can be selected and copied.
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    return box.exec() == QMessageBox::Ok;
}

} // namespace

void error(const QString& text)
{
    show(Kind::Error, text);
}
void error(const QString& text, const QString& details)
{
    show(Kind::Error, text, Default::Ok, details);
}
bool confirm(const QString& text, const QString& details, Default button)
{
    return show(Kind::Confirmation, text, button, details);
}
void information(const QString& text)
{
    show(Kind::Information, text);
}
bool confirm(const QString& text, Default button)
{
    return show(Kind::Confirmation, text, button);
}
void plain(const QString& text)
{
    show(Kind::Plain, text);
}

void showException(const std::exception& e)
{
    // what() is read as UTF-8, so Czech text in exception messages shows correctly.
    error(QString::fromUtf8(e.what()));
}

void setSeam(Seam s)
{
    seam() = std::move(s);
}

QString kindName(Kind kind)
{
    switch (kind) {
    case Kind::Error:
        return QStringLiteral("error");
    case Kind::Information:
        return QStringLiteral("information");
    case Kind::Confirmation:
        return QStringLiteral("confirmation");
    case Kind::Plain:
        return QStringLiteral("plain");
    }
    // Reached only for a value outside the enumerators, which gets an empty name.
    return {};
}

} // namespace msg
