/*
 * The constructor builds one rich-text document listing the unsent reminders under a bold heading
 * with the day and their count, and shows it in the dialog's text box. The print button previews
 * that same document and the copy button puts its plain text on the clipboard, so what is shown,
 * printed and copied are one text.
 */
#include "ui/unsent_reminders_window.h"

#include "data/base/dates.h"
#include "data/mail/mail.h"
#include "ui/guard.h"
#include "ui/printing.h"
#include "ui_unsent_reminders_window.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// One paragraph: a bold caption (when there is one) and the text on one line, a line break or other control
// character stored in it shown as a space.
void addParagraph(QTextCursor& cursor, const QString& caption, QString text)
{
    // Goes character by character so each control character becomes exactly one space and the text
    // keeps its length.
    for (QChar& c : text)
        if (hasControlCharacter(QString(c))) c = QLatin1Char(' ');
    // Each call starts a new block; an empty caption and text give a blank paragraph.
    cursor.insertBlock();
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    if (!caption.isEmpty()) cursor.insertText(caption + QLatin1Char(' '), bold);
    // The empty format drops the caption's bold for the text.
    cursor.insertText(text, QTextCharFormat());
}

} // namespace

TFNeodeslane::TFNeodeslane(const QList<UnsentReminder>& unsent, const QDate& day, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFNeodeslane>())
{
    ui->setupUi(this);
    document_ = new QTextDocument(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    QTextCursor cursor(document_);
    QTextCharFormat heading;
    heading.setFontWeight(QFont::Bold);
    // The heading is 1.3 times the document's default point size.
    heading.setFontPointSize(document_->defaultFont().pointSizeF() * 1.3);
    cursor.insertText(QStringLiteral("Neodeslané upomínky %1 (%2)").arg(formatDate(day)).arg(unsent.size()), heading);
    for (const UnsentReminder& u : unsent) {
        // A blank paragraph separates each reminder from what comes before it.
        addParagraph(cursor, {}, {});
        addParagraph(cursor, QStringLiteral("Adresa:"), u.reminder.address);
        addParagraph(cursor, QStringLiteral("Předmět:"), u.reminder.subject);
        addParagraph(cursor, {}, u.reminder.body);
        addParagraph(cursor, QStringLiteral("Neodesláno:"), u.reason);
    }
    ui->Memo1->setDocument(document_);

    onEvent(ui->btnTisk, &QPushButton::clicked, this, &TFNeodeslane::btnTiskClick);
    onEvent(ui->btnKopirovat, &QPushButton::clicked, this, &TFNeodeslane::btnKopirovatClick);
    connect(ui->btnZavrit, &QPushButton::clicked, this, &QDialog::accept);
}

TFNeodeslane::~TFNeodeslane() = default;

void TFNeodeslane::btnTiskClick()
{
    previewDocument(*document_, windowTitle(), this);
}

void TFNeodeslane::btnKopirovatClick()
{
    QGuiApplication::clipboard()->setText(document_->toPlainText());
}
