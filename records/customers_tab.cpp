// The tab "Zákazníci": the customer list, its search, and the customers added, edited and removed.
#include "data/base/dates.h"
#include "data/base/errors.h"
#include "data/base/status_words.h"
#include "data/db/searches.h"
#include "data/lending/reservations.h"
#include "data/library/loan_settings.h"
#include "data/mail/mail.h"
#include "records/records_window.h"
#include "ui/guard.h"
#include "ui/message_boxes.h"
#include "ui_records_window.h"

#include <optional>

namespace {

// The column list that both save buttons reload with. Deleting reloads with SELECT * instead.
const QString kAllCustomerColumns =
    QStringLiteral("SELECT ID_Osoby, Trida, Prijmeni, Jmeno, Bydliste, Datum_Naroz, Email, SMTP, Dluhy, Kod");

// The quoted name of a customer in the questions: "Surname First name".
QString quotedName(const Query& row)
{
    // Takes any Query, so it serves both the list's current row and the row read into qrUpravy.
    return QLatin1Char('"') + row.text(QStringLiteral("Prijmeni")) + QLatin1Char(' ') +
           row.text(QStringLiteral("Jmeno")) + QLatin1Char('"');
}

} // namespace

void TFParametry::connectCustomersTab()
{
    onEvent(ui->Button1, &QPushButton::clicked, this, &TFParametry::Button1Click);
    onEvent(ui->Button2, &QPushButton::clicked, this, &TFParametry::Button2Click);
    onEvent(ui->Button7, &QPushButton::clicked, this, &TFParametry::Button7Click);
    onEvent(ui->Edit7, &QLineEdit::textChanged, this, &TFParametry::Edit7Change);
}

// Closes before replacing the SQL, then reopens, so the new statement takes effect.
void TFParametry::reloadCustomers(const QStringList& sql)
{
    Query1.close();
    Query1.setSql(sql);
    Query1.open();
}

// An empty result swaps the grid for Label7 and disables every edit and all three buttons.
// allowFirstRecord then gets the edits and Button7, the insert button.
void TFParametry::Query1AfterOpen()
{
    const bool found = !Query1.isEmpty();
    ui->DBGrid1->setVisible(found);
    ui->Label7->setVisible(!found);
    const std::initializer_list<QWidget*> edits = {ui->edPrijmeni,      ui->edJmeno, ui->edBydliste, ui->edTrida,
                                                   ui->edDatumNarozeni, ui->edEmail, ui->Edit1,      ui->edKod};
    for (QWidget* w : edits)
        w->setEnabled(found);
    for (QWidget* w : {ui->Button1, ui->Button2, ui->Button7})
        w->setEnabled(found);
    if (!found) allowFirstRecord(QStringLiteral("zakaznici"), edits, ui->Button7);
}

// Edit1 shows the SMTP column, which neither save button in this tab writes.
void TFParametry::Query1AfterScroll()
{
    fillCustomerEdits();
    showValue(ui->Edit1, Query1.text(QStringLiteral("SMTP")));
}

void TFParametry::fillCustomerEdits()
{
    showValue(ui->edPrijmeni, Query1.text(QStringLiteral("Prijmeni")));
    showValue(ui->edJmeno, Query1.text(QStringLiteral("Jmeno")));
    showValue(ui->edEmail, Query1.text(QStringLiteral("Email")));
    showValue(ui->edTrida, Query1.text(QStringLiteral("Trida")));
    showValue(ui->edBydliste, Query1.text(QStringLiteral("Bydliste")));
    showValue(ui->edDatumNarozeni, Query1.text(QStringLiteral("Datum_Naroz")));
    showValue(ui->edKod, Query1.text(QStringLiteral("Kod")));
}

// A date that parseDate cannot read moves the focus to the field and is reported. The nullopt then
// stops the caller before any question is asked.
std::optional<QDate> TFParametry::checkedBirthDate()
{
    try {
        return parseDate(ui->edDatumNarozeni->text());
    } catch (const ConversionError&) {
        ui->edDatumNarozeni->setFocus();
        msg::error(QStringLiteral("Formát data je chybný!"));
        return std::nullopt;
    }
}

// There are three outcomes. An empty address passes as an empty string. A valid address passes
// trimmed. A bad one is reported with the reason from emailAddressProblem and gives nullopt.
std::optional<QString> TFParametry::checkedEmail()
{
    const QString email = ui->edEmail->text().trimmed();
    if (email.isEmpty()) return email;
    if (const QString problem = emailAddressProblem(email); !problem.isEmpty()) {
        ui->edEmail->setFocus();
        msg::error(QStringLiteral("E-mail \"%1\" není platná adresa: %2. Zadejte jednu adresu, například "
                                  "jan.novak@skola.cz.")
                       .arg(email, problem));
        return std::nullopt;
    }
    return email;
}

// Checks run in the order birth date, e-mail, code, and the first failure ends the click before
// the question. writeWithCode gets the customer's own ID and runs the UPDATE inside it. Dluhy and
// SMTP are left as stored.
void TFParametry::Button1Click()
{
    const std::optional<QDate> born = checkedBirthDate();
    if (!born) return;
    const std::optional<QString> email = checkedEmail();
    if (!email) return;
    const std::optional<QString> code = typedCode(ui->edKod);
    if (!code) return;
    if (!msg::confirm(QStringLiteral("Opravdu chcete provedené změny u zákazníka ") + quotedName(Query1) +
                      QStringLiteral(" uložit?")))
        return;
    const int32_t id = Query1.integer(QStringLiteral("ID_Osoby"));
    const bool written = writeWithCode(*code, ui->edKod, CodeHolder::Kind::Customer, id, [&] {
        Query& q = qrUpravy;
        q.close();
        q.setSql({QStringLiteral("UPDATE zakaznici"),
                  QStringLiteral("SET Prijmeni = :ParPrijmeni, Jmeno = :ParJmeno, Bydliste = :ParBydliste,"
                                 " Email = :ParEmail, Trida = :ParTrida, Datum_Naroz = :ParDatumNaroz, Kod = :ParKod"),
                  QStringLiteral("WHERE ID_Osoby = :ParIdOsoby")});
        q.setText(QStringLiteral("ParPrijmeni"), ui->edPrijmeni->text());
        q.setText(QStringLiteral("ParJmeno"), ui->edJmeno->text());
        q.setText(QStringLiteral("ParBydliste"), ui->edBydliste->text());
        q.setText(QStringLiteral("ParEmail"), *email);
        q.setText(QStringLiteral("ParTrida"), ui->edTrida->text());
        q.setDate(QStringLiteral("ParDatumNaroz"), *born);
        q.setText(QStringLiteral("ParKod"), *code);
        q.setInt(QStringLiteral("ParIdOsoby"), id);
        q.exec();
    });
    // A failed write keeps the edits as typed and leaves the list as it was.
    if (!written) return;
    reloadCustomers({kAllCustomerColumns, QStringLiteral("FROM zakaznici")});
}

void TFParametry::Button2Click()
{
    // recordCount counts the rows the list holds now, so a search narrowed to one customer also
    // refuses deletion.
    if (Query1.recordCount() == 1) {
        msg::error(QStringLiteral("V tabulce musí zůstat alespoň jeden záznam"));
        return;
    }
    const int32_t id = Query1.integer(QStringLiteral("ID_Osoby"));
    Query& q = qrUpravy;
    // The checks and the question look at the customer as stored.
    q.close();
    q.setSql({QStringLiteral("SELECT Prijmeni, Jmeno, Dluhy FROM zakaznici WHERE ID_Osoby = :ParIdOsoby")});
    q.setInt(QStringLiteral("ParIdOsoby"), id);
    q.open();
    const bool owes = q.integer(QStringLiteral("Dluhy")) > 0;
    const QString name = quotedName(q);
    q.close();
    if (owes) {
        msg::error(QStringLiteral("Zákazník má nesplacené dluhy"));
        return;
    }
    // Any historie row of this customer with status Vypujceno or Nevraceno blocks the removal.
    q.setText(QStringLiteral("ParVypujceno"), stav::Vypujceno);
    q.setText(QStringLiteral("ParNevraceno"), stav::Nevraceno);
    const bool lent =
        q.readInteger(
             {QStringLiteral("SELECT ID_Vypujcky FROM historie"),
              QStringLiteral("WHERE ID_Osoby = :ParIdOsoby AND (Stav = :ParVypujceno OR Stav = :ParNevraceno)")})
            .has_value();
    if (lent) {
        msg::error(QStringLiteral("Zákazník má vypůjčena média"));
        return;
    }
    // His reservations go with him (the library's trigger): the question says which.
    const QStringList reservations = reservationsEndedByRemovingPupil(id);
    if (!msg::confirm(
            QStringLiteral("Opravdu chcete vyřadit zákazníka ") + name + QStringLiteral(" z databáze?") +
            (reservations.isEmpty() ? QString() : QStringLiteral("\n\n") + reservations.join(QLatin1Char('\n')))))
        return;
    q.setSql({QStringLiteral("DELETE FROM zakaznici WHERE ID_Osoby = :ParIdOsoby")});
    q.exec();
    // Free copies are held again only when reservations ended, for the hold days in the loan
    // settings.
    if (!reservations.isEmpty()) holdFreeCopies(readLoanSettings().holdDays);
    reloadCustomers({QStringLiteral("SELECT * FROM zakaznici")});
}

// Adds a customer with the same date and e-mail checks as saving, but no typed-code check. newCode
// supplies the code, writeWithCode gets 0 because there is no ID yet, and Dluhy starts at 0.
void TFParametry::Button7Click()
{
    const std::optional<QDate> born = checkedBirthDate();
    if (!born) return;
    const std::optional<QString> email = checkedEmail();
    if (!email) return;
    if (!msg::confirm(QStringLiteral("Opravdu chcete vložit tohoto zákazníka do databáze?"))) return;
    const QString code = newCode(ui->edKod, Query1);
    const bool written = writeWithCode(code, ui->edKod, CodeHolder::Kind::Customer, 0, [&] {
        Query& q = qrUpravy;
        q.close();
        q.setSql(
            {QStringLiteral("INSERT INTO zakaznici (Trida, Prijmeni, Jmeno, Bydliste, Datum_Naroz, Email, Dluhy, Kod)"),
             QStringLiteral("VALUES (:ParTrida, :ParPrijmeni, :ParJmeno, :ParBydliste, :ParDatumNaroz, :ParEmail, 0,"
                            " :ParKod)")});
        q.setText(QStringLiteral("ParTrida"), ui->edTrida->text());
        q.setText(QStringLiteral("ParPrijmeni"), ui->edPrijmeni->text());
        q.setText(QStringLiteral("ParJmeno"), ui->edJmeno->text());
        q.setText(QStringLiteral("ParBydliste"), ui->edBydliste->text());
        q.setDate(QStringLiteral("ParDatumNaroz"), *born);
        q.setText(QStringLiteral("ParEmail"), *email);
        bindNewCode(q, code);
        q.exec();
    });
    if (!written) return;
    reloadCustomers({kAllCustomerColumns, QStringLiteral("FROM zakaznici")});
}

// Each change of the search text rebuilds Query1's search and reopens it.
void TFParametry::Edit7Change()
{
    customerRecordSearch(Query1, ui->Edit7->text());
    Query1.open();
}
