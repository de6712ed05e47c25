// The tab "Média": the media list, its search, and the media added, edited and removed.
#include "data/base/dates.h"
#include "data/base/errors.h"
#include "data/base/isbn.h"
#include "data/base/money.h"
#include "data/base/status_words.h"
#include "data/catalogue/catalogues.h"
#include "data/db/database.h"
#include "data/db/searches.h"
#include "data/lending/reservations.h"
#include "data/library/loan_settings.h"
#include "records/discard_window.h"
#include "records/isbn_lookup_window.h"
#include "records/records_window.h"
#include "ui/guard.h"
#include "ui/message_boxes.h"
#include "ui_records_window.h"

#include <algorithm>
#include <optional>

namespace {

// Wraps a title in straight double quotes for the questions.
QString quotedTitle(const QString& title)
{
    return QLatin1Char('"') + title + QLatin1Char('"');
}

} // namespace

// Enter in the ISBN field starts the same lookup as btnPodleIsbn.
void TFParametry::connectMediaTab()
{
    onEvent(ui->Button5, &QPushButton::clicked, this, &TFParametry::Button5Click);
    onEvent(ui->Button6, &QPushButton::clicked, this, &TFParametry::Button6Click);
    onEvent(ui->Button8, &QPushButton::clicked, this, &TFParametry::Button8Click);
    onEvent(ui->btnVyradit, &QPushButton::clicked, this, &TFParametry::btnVyraditClick);
    onEvent(ui->Edit8, &QLineEdit::textChanged, this, &TFParametry::Edit8Change);
    onEvent(ui->btnPodleIsbn, &QPushButton::clicked, this, &TFParametry::btnPodleIsbnClick);
    onEvent(ui->edISBN, &QLineEdit::returnPressed, this, &TFParametry::btnPodleIsbnClick);
}

// An empty search with false lists every medium.
void TFParametry::reloadMedia()
{
    mediaSearch(Query2, QString(), false); // all media
    Query2.open();
}

// An empty result swaps the grid for Label14 and disables every edit and all four buttons.
// Button8, the insert button, then goes to allowFirstRecord with the edits.
void TFParametry::Query2AfterOpen()
{
    const bool found = !Query2.isEmpty();
    ui->DBGrid2->setVisible(found);
    ui->Label14->setVisible(!found);
    const std::initializer_list<QWidget*> edits = {ui->edNazev,   ui->edAutor,  ui->edDruh,     ui->edZanr,
                                                   ui->edVydal,   ui->edCena,   ui->edKodMedia, ui->edISBN,
                                                   ui->edZiskano, ui->cbNabyti, ui->edRok,      ui->cbKategorie};
    for (QWidget* w : edits)
        w->setEnabled(found);
    for (QWidget* w : {ui->Button5, ui->Button6, ui->Button8, ui->btnVyradit})
        w->setEnabled(found);
    if (!found) allowFirstRecord(QStringLiteral("media"), edits, ui->Button8);
}

void TFParametry::Query2AfterScroll()
{
    fillMediaEdits();
}

void TFParametry::fillMediaEdits()
{
    showValue(ui->edNazev, Query2.text(QStringLiteral("Nazev")));
    showValue(ui->edAutor, Query2.text(QStringLiteral("Autor")));
    showValue(ui->edDruh, Query2.text(QStringLiteral("Druh")));
    showValue(ui->edZanr, Query2.text(QStringLiteral("Zanr")));
    showValue(ui->edVydal, Query2.text(QStringLiteral("Vydal")));
    showValue(ui->edCena, Query2.text(QStringLiteral("Cena")));
    showValue(ui->edKodMedia, Query2.text(QStringLiteral("Kod")));
    showValue(ui->edISBN, Query2.text(QStringLiteral("ISBN")));
    showValue(ui->edZiskano, Query2.text(QStringLiteral("Ziskano")));
    const QString way = Query2.text(QStringLiteral("Nabyti"));
    // An empty stored value selects entry 0, the placeholder that fillStockChoices adds first.
    ui->cbNabyti->setCurrentIndex(way.isEmpty() ? 0 : ui->cbNabyti->findText(way));
    showValue(ui->edRok, Query2.text(QStringLiteral("Rok_Vydani")));
    const QString category = Query2.text(QStringLiteral("Kategorie"));
    ui->cbKategorie->setCurrentIndex(category.isEmpty() ? 0 : ui->cbKategorie->findText(category));
}

// Index 0 of each combo is a placeholder, and checkedStockEdits treats only an index above 0 as a
// real choice.
void TFParametry::fillStockChoices()
{
    ui->cbNabyti->addItem(fond::Neuvedeno);
    ui->cbNabyti->addItems(fond::acquisitionWays());
    ui->cbKategorie->addItem(QString());
    ui->cbKategorie->addItems(fond::reportCategories());
}

// Reads the acquisition day, the year, the way and the category, and gives nullopt after reporting
// the first bad field. A blank day becomes today for a new medium and stays an invalid QDate for
// an edit. Year example: "1399" or "abc" is refused, and next year is the highest one accepted.
std::optional<StockEdits> TFParametry::checkedStockEdits(bool newMedium)
{
    StockEdits edits;
    const QString day = ui->edZiskano->text().trimmed();
    if (day.isEmpty()) {
        // A medium added now is acquired now, unless the day is typed.
        if (newMedium) edits.acquired = today();
    } else {
        try {
            edits.acquired = parseDate(day);
        } catch (const ConversionError&) {
            ui->edZiskano->setFocus();
            msg::error(QStringLiteral("Získáno: napište den, měsíc a celý rok, např. %1, nebo nechte prázdné.")
                           .arg(formatDate(today())));
            return std::nullopt;
        }
    }
    const QString year = ui->edRok->text().trimmed();
    if (!year.isEmpty()) {
        bool ok = false;
        const int number = year.toInt(&ok);
        if (!ok || number < 1400 || number > today().year() + 1) {
            ui->edRok->setFocus();
            msg::error(QStringLiteral("Rok vydání: napište rok čtyřmi číslicemi (1400 až %1), nebo nechte prázdné.")
                           .arg(today().year() + 1));
            return std::nullopt;
        }
        edits.year = number;
    }
    if (ui->cbNabyti->currentIndex() > 0) edits.way = ui->cbNabyti->currentText();
    if (ui->cbKategorie->currentIndex() > 0) edits.category = ui->cbKategorie->currentText();
    return edits;
}

// A blank field gives an empty string. A readable ISBN gives the form isbn13 returns. Anything
// else is reported with isbnProblem's text and gives nullopt.
std::optional<QString> TFParametry::checkedIsbn()
{
    const QString typed = ui->edISBN->text();
    if (typed.trimmed().isEmpty()) return QString();
    if (const std::optional<QString> isbn = isbn13(typed)) return isbn;
    ui->edISBN->setFocus();
    msg::error(isbnProblem(typed));
    return std::nullopt;
}

std::optional<QString> TFParametry::checkedPrice()
{
    // Read as Czech writes a price ("1 299", "1.299,-", "99,90 Kč"), in whole Kč.
    const PriceReading price = readPrice(ui->edCena->text());
    // readPrice leaves kc empty either when the price is out of range or when it cannot be read;
    // the message tells which.
    if (!price.kc) {
        ui->edCena->setFocus();
        msg::error(price.outOfRange ? outOfRange(kCena) : QStringLiteral("Cena: Formát čísla je chybný!"));
        return std::nullopt;
    }
    return QString::number(*price.kc);
}

// Binds every shared field. An empty way, category or ISBN, a missing year and an invalid
// acquisition day go in as NULL. Title, author, kind, genre, publisher and price always go in as
// text, even when empty. ParKod, ParIdMedia and ParStav are left to the caller.
void TFParametry::bindMediumEdits(Query& q, const QString& price, const QString& isbn, const StockEdits& stock)
{
    const auto textOrNull = [&q](const char* name, const QString& value) {
        if (value.isEmpty())
            q.setNull(QString::fromLatin1(name));
        else
            q.setText(QString::fromLatin1(name), value);
    };
    if (stock.acquired.isValid())
        q.setDate(QStringLiteral("ParZiskano"), stock.acquired);
    else
        q.setNull(QStringLiteral("ParZiskano"));
    textOrNull("ParNabyti", stock.way);
    if (stock.year)
        q.setInt(QStringLiteral("ParRok"), *stock.year);
    else
        q.setNull(QStringLiteral("ParRok"));
    textOrNull("ParKategorie", stock.category);
    if (isbn.isEmpty())
        q.setNull(QStringLiteral("ParIsbn"));
    else
        q.setText(QStringLiteral("ParIsbn"), isbn);
    q.setText(QStringLiteral("ParNazev"), ui->edNazev->text());
    q.setText(QStringLiteral("ParAutor"), ui->edAutor->text());
    q.setText(QStringLiteral("ParDruh"), ui->edDruh->text());
    q.setText(QStringLiteral("ParZanr"), ui->edZanr->text());
    q.setText(QStringLiteral("ParVydal"), ui->edVydal->text());
    q.setText(QStringLiteral("ParCena"), price);
}

// Checks run in the order price, ISBN, code, stock fields. The question names the title as stored
// in Query2, not as edited. The UPDATE runs inside writeWithCode with the medium's own ID, and the
// list is reloaded only when it was written.
void TFParametry::Button5Click()
{
    const std::optional<QString> price = checkedPrice();
    if (!price) return;
    const std::optional<QString> isbn = checkedIsbn();
    if (!isbn) return;
    const std::optional<QString> code = typedCode(ui->edKodMedia);
    if (!code) return;
    const std::optional<StockEdits> stock = checkedStockEdits(false);
    if (!stock) return;
    if (!msg::confirm(QStringLiteral("Opravdu chcete provedené změny v položce ") +
                      quotedTitle(Query2.text(QStringLiteral("Nazev"))) + QStringLiteral(" uložit?")))
        return;
    const int32_t id = Query2.integer(QStringLiteral("ID_Media"));
    const bool written = writeWithCode(*code, ui->edKodMedia, CodeHolder::Kind::Medium, id, [&] {
        Query& q = qrUpravy;
        q.close();
        q.setSql({QStringLiteral("UPDATE media"),
                  QStringLiteral("SET Nazev = :ParNazev, Autor = :ParAutor, Druh = :ParDruh, Zanr = :ParZanr,"
                                 " Vydal = :ParVydal, Cena = :ParCena, Kod = :ParKod, ISBN = :ParIsbn,"
                                 " Ziskano = :ParZiskano, Nabyti = :ParNabyti, Rok_Vydani = :ParRok,"
                                 " Kategorie = :ParKategorie"),
                  QStringLiteral("WHERE ID_Media = :ParIdMedia")});
        bindMediumEdits(q, *price, *isbn, *stock);
        q.setText(QStringLiteral("ParKod"), *code);
        q.setInt(QStringLiteral("ParIdMedia"), id);
        q.exec();
    });
    if (!written) return;
    reloadMedia();
}

void TFParametry::Button6Click()
{
    // recordCount counts the list as it is now, so a search narrowed to one medium also refuses
    // deletion.
    if (Query2.recordCount() == 1) {
        msg::error(QStringLiteral("V tabulce musí zůstat alespoň jeden záznam"));
        return;
    }
    Query& q = qrUpravy;
    // The medium as stored decides, not the list's copy of it.
    q.close();
    q.setSql({QStringLiteral("SELECT * FROM media WHERE ID_Media = :ParIdMedia")});
    q.setInt(QStringLiteral("ParIdMedia"), Query2.integer(QStringLiteral("ID_Media")));
    q.open();
    const bool lent = q.text(QStringLiteral("Stav")) == stav::Vypujceno;
    const bool discarded = q.text(QStringLiteral("Stav")) == stav::Vyrazeno;
    const QString title = q.text(QStringLiteral("Nazev"));
    q.close();
    if (lent)
        msg::error(QStringLiteral("Medium je momentálně zapůjčeno"));
    else if (discarded)
        msg::error(QStringLiteral("Vyřazené médium zůstává v úbytkovém seznamu, smazat ho nelze."));
    else {
        // A hold on it, or the reservations of its title when it is the last copy, go with it (the library's
        // trigger): the question says which.
        const QStringList reservations = reservationsEndedByRemovingMedium(Query2.integer(QStringLiteral("ID_Media")));
        if (msg::confirm(
                QStringLiteral("Opravdu chcete vyřadit položku ") + quotedTitle(title) +
                QStringLiteral(" z databáze medií?") +
                (reservations.isEmpty() ? QString() : QStringLiteral("\n\n") + reservations.join(QLatin1Char('\n'))))) {
            q.setSql({QStringLiteral("DELETE FROM media WHERE ID_Media = :ParIdMedia")});
            q.exec();
            if (!reservations.isEmpty()) holdFreeCopies(readLoanSettings().holdDays);
        }
    }
    // Every outcome ends here, refused and cancelled ones included. Query2 is reloaded with all
    // media, so the Edit8 search no longer filters the list.
    Query2.close();
    Query2.setSql({QStringLiteral("SELECT * FROM media")});
    Query2.open();
}

// Adds a medium with the same price, ISBN and stock checks as saving, but no typed-code check.
// newCode supplies the code, the ID passed is 0, and the status starts as Nepujceno.
void TFParametry::Button8Click()
{
    const std::optional<QString> price = checkedPrice();
    if (!price) return;
    const std::optional<QString> isbn = checkedIsbn();
    if (!isbn) return;
    const std::optional<StockEdits> stock = checkedStockEdits(true);
    if (!stock) return;
    if (!msg::confirm(QStringLiteral("Opravdu chcete vložit médium ") + quotedTitle(ui->edNazev->text()) +
                      QStringLiteral(" do databáze?")))
        return;
    const QString code = newCode(ui->edKodMedia, Query2);
    const bool written = writeWithCode(code, ui->edKodMedia, CodeHolder::Kind::Medium, 0, [&] {
        Query& q = qrUpravy;
        q.close();
        q.setSql({QStringLiteral("INSERT INTO media (Nazev, Autor, Druh, Zanr, Vydal, Cena, Stav, Kod, ISBN, Ziskano,"
                                 " Nabyti, Rok_Vydani, Kategorie)"),
                  QStringLiteral("VALUES (:ParNazev, :ParAutor, :ParDruh, :ParZanr, :ParVydal, :ParCena, :ParStav,"
                                 " :ParKod, :ParIsbn, :ParZiskano, :ParNabyti, :ParRok, :ParKategorie)")});
        bindMediumEdits(q, *price, *isbn, *stock);
        q.setText(QStringLiteral("ParStav"), stav::Nepujceno);
        bindNewCode(q, code);
        q.exec();
    });
    if (!written) return;
    reloadMedia();
}

// Refuses a medium already discarded or on loan, going by the status in the list's current row.
// Otherwise it opens TFVyradit. After a discard, the list is reloaded and moved back onto the same
// medium.
void TFParametry::btnVyraditClick()
{
    const int32_t id = Query2.integer(QStringLiteral("ID_Media"));
    const QString status = Query2.text(QStringLiteral("Stav"));
    if (status == stav::Vyrazeno) {
        msg::error(QStringLiteral("Médium už je vyřazené."));
        return;
    }
    if (status == stav::Vypujceno) {
        msg::error(QStringLiteral("Médium je vypůjčené: vyřadit ho lze až po jeho vrácení."));
        return;
    }
    TFVyradit discard(id, Query2.text(QStringLiteral("Nazev")), this);
    if (discard.exec() != QDialog::Accepted) return;
    reloadMedia();
    Query2.locate(QStringLiteral("ID_Media"), id);
}

void TFParametry::Edit8Change()
{
    // Each change of the search text rebuilds Query2's search and reopens it.
    mediaSearch(Query2, ui->Edit8->text(), false);
    Query2.open();
}

// Checks the typed ISBN before asking any catalogue. Lines of the catalogue list that could not be
// read are passed on to be shown in the dialog. Closing without a choice leaves every field as it
// was.
void TFParametry::btnPodleIsbnClick()
{
    const QString typed = ui->edISBN->text().trimmed();
    if (typed.isEmpty()) {
        ui->edISBN->setFocus();
        msg::error(QStringLiteral("Napište nebo naskenujte ISBN do pole ISBN."));
        return;
    }
    if (!isbn13(typed)) {
        ui->edISBN->setFocus();
        msg::error(isbnProblem(typed));
        return;
    }
    const CatalogueList list = readCatalogues();
    TFPodleIsbn lookup(list.catalogues, typed, list.problems, this);
    if (lookup.exec() != QDialog::Accepted || !lookup.chosen()) return;
    const CatalogueMedium& found = *lookup.chosen();
    // What the record lacks stays empty, so that nothing of the medium shown before is taken for it.
    const std::pair<QLineEdit*, QString> fields[] = {
        {ui->edNazev, found.nazev}, {ui->edAutor, found.autor}, {ui->edDruh, found.druh},
        {ui->edZanr, found.zanr},   {ui->edVydal, found.vydal}, {ui->edCena, found.cena},
        {ui->edISBN, found.isbn},   {ui->edRok, found.rok},     {ui->edZiskano, QString()}};
    for (const auto& [edit, value] : fields)
        showValue(edit, value);
    // The category where the record gives one; a new medium is acquired today unless a day is typed.
    ui->cbKategorie->setCurrentIndex(std::max(0, ui->cbKategorie->findText(found.kategorie)));
    // The price is what a catalogue rarely gives: the cursor waits there. One it gives that cannot be read is
    // left out, and said.
    ui->edCena->setFocus();
    if (found.cena.isEmpty() && !found.priceText.isEmpty())
        msg::information(
            QStringLiteral("Cenu \"%1\" ze záznamu katalogu nelze přečíst v Kč; napište ji.").arg(found.priceText));
}
