#include "desk/return_dialog.h"

#include "data/accrual.h"
#include "data/conversions.h"
#include "data/dates.h"
#include "data/return_fines.h"
#include "data/status_words.h"
#include "desk/main_window.h"
#include "ui/guard.h"
#include "ui/message_boxes.h"
#include "ui/window_size.h"
#include "ui_main_window.h"
#include "ui_return_dialog.h"

TFVratit::TFVratit(TFHlavni* desk) : QDialog(desk), ui(std::make_unique<Ui::TFVratit>()), desk_(desk)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    onEvent(ui->Button1, &QPushButton::clicked, this, &TFVratit::Button1Click);
    onEvent(ui->Button2, &QPushButton::clicked, this, &TFVratit::Button2Click);
    onEvent(ui->ComboBox1, &QComboBox::currentTextChanged, this, &TFVratit::ComboBox1Change);
    fixWindowSize(this, 198, 140);
}

TFVratit::~TFVratit() = default;

void TFVratit::Button2Click()
{
    reject();
}

void TFVratit::ComboBox1Change()
{
    const bool damaged = ui->ComboBox1->currentText() == stav::Poskozeno;
    ui->GroupBox1->setEnabled(damaged);
    ui->Edit1->setEnabled(damaged);
}

void TFVratit::QrUpravy2NactiDluhy()
{
    Query& q = desk_->qrUpravy2;
    q.close();
    q.setSql({QStringLiteral("SELECT dluhy FROM zakaznici"), QStringLiteral("WHERE Id_Osoby = :ParIdOsoby")});
    q.setInt(QStringLiteral("ParIdOsoby"), idOsoby_);
    q.open();
    AktualniDluh = toInt(q.text(QStringLiteral("Dluhy")));
    q.close();
}

void TFVratit::QrUpravy2PrepisDluhy()
{
    Query& q = desk_->qrUpravy2;
    q.close();
    q.setSql(
        {QStringLiteral("UPDATE zakaznici SET dluhy = :ParDluhy"), QStringLiteral("WHERE Id_Osoby = :ParIdOsoby")});
    q.setInt(QStringLiteral("ParDluhy"), AktualniDluh);
    q.setInt(QStringLiteral("ParIdOsoby"), idOsoby_);
    q.exec();
}

void TFVratit::Button1Click()
{
    const int32_t idVypujcky = desk_->Query3.integer(QStringLiteral("ID_Vypujcky"));
    const QDate returned = desk_->form()->DTP2->date();

    // The debt, the loan and the medium are written together or not at all: a failure leaves everything as
    // it was and the dialog open, so a retry cannot charge the customer twice.
    Transaction transaction;

    qrUpravit.close();
    qrUpravit.setSql({QStringLiteral("SELECT historie.ID_Vypujcky, historie.Datum_Pujc, historie.Datum_Vrac,"
                                     " historie.Ma_Vratit, historie.ID_Media, historie.ID_Osoby, media.ID_media,"
                                     " media.cena, historie.Stav, historie.Pokuta"),
                      QStringLiteral("FROM historie LEFT JOIN media ON historie.ID_Media = media.ID_Media"),
                      QStringLiteral("WHERE historie.Id_vypujcky = :ParIdVypujcky")});
    qrUpravit.setInt(QStringLiteral("ParIdVypujcky"), idVypujcky);
    qrUpravit.open();

    Query& loan = desk_->qrUpravy;
    loan.close();
    loan.setSql({QStringLiteral("SELECT historie.ID_Vypujcky, historie.Datum_Pujc, historie.Datum_Vrac,"
                                " historie.Ma_Vratit, historie.ID_Media, historie.ID_Osoby, zakaznici.ID_Osoby,"
                                " zakaznici.dluhy, historie.Stav, historie.Pokuta"),
                 QStringLiteral("FROM historie LEFT JOIN zakaznici ON historie.ID_osoby = zakaznici.ID_osoby"),
                 QStringLiteral("WHERE historie.Id_vypujcky = :ParIdVypujcky")});
    loan.setInt(QStringLiteral("ParIdVypujcky"), idVypujcky);
    loan.open();
    // The loan must still be out; otherwise nothing is written, and the desk reads its lists again when the
    // dialog has closed.
    if (loan.isEmpty() || !stav::isOpenLoan(loan.text(QStringLiteral("Stav")))) {
        const QString title = desk_->Query3.text(QStringLiteral("Nazev"));
        const QString changed = loan.isEmpty() ? QStringLiteral("Výpůjčka média \"%1\" už v databázi není.").arg(title)
                                               : QStringLiteral("Výpůjčka média \"%1\" už byla vrácena (stav \"%2\").")
                                                     .arg(title, loan.text(QStringLiteral("Stav")));
        qrUpravit.close();
        loan.close();
        transaction.rollback();
        msg::error(changed);
        reject();
        return;
    }
    idOsoby_ = loan.integer(QStringLiteral("ID_Osoby"));

    const QDate due = parseDate(loan.text(QStringLiteral("Ma_Vratit")));
    const int64_t late = lateDays(due, today());
    // The late days that the starts have not charged: none, unless the desk has stayed open past midnight.
    const QDate chargedThrough = readChargedThrough(desk_->qrUpravy2);
    const int64_t uncharged = chargedThrough.isValid() ? accrualDays(due, today(), chargedThrough) : 0;
    const ReturnOutcome outcome = returnOutcome(ui->ComboBox1->currentText(), late, desk_->DenniPrirustekDluhu,
                                                ui->Edit1->text(), qrUpravit.text(QStringLiteral("cena")), uncharged);
    if (outcome.chargesDebt) {
        QrUpravy2NactiDluhy();
        AktualniDluh = raisedDebt(AktualniDluh, outcome.debtIncrease + outcome.unchargedLateness);
        QrUpravy2PrepisDluhy();
    }

    Query& writes = desk_->qrUpravy2;
    writes.close();
    writes.setSql(
        {QStringLiteral("UPDATE historie SET Datum_Vrac = :ParDatumVrac, Stav = :ParStav, Pokuta = :ParPokuta"),
         QStringLiteral("WHERE ID_vypujcky = :ParIdVypujcky")});
    writes.setDate(QStringLiteral("ParDatumVrac"), returned);
    writes.setText(QStringLiteral("ParStav"), outcome.status);
    writes.setInt64(QStringLiteral("ParPokuta"), outcome.fine);
    writes.setInt(QStringLiteral("ParIdVypujcky"), loan.integer(QStringLiteral("ID_Vypujcky")));
    writes.exec();
    writes.setSql({outcome.destroyed ? QStringLiteral("UPDATE media SET Stav = 'Zničeno'")
                                     : QStringLiteral("UPDATE media SET Stav = 'Nepůjčeno'"),
                   QStringLiteral("WHERE ID_MEDIA = :ParIdMedia")});
    writes.setInt(QStringLiteral("ParIdMedia"), qrUpravit.integer(QStringLiteral("ID_Media")));
    writes.exec();
    transaction.commit();
    qrUpravit.close();
    loan.close();
    accept();
}

void TFHlavni::openReturnDialog()
{
    FVratit = new TFVratit(this);
    showModal(*FVratit);
    // Nothing of a closed dialog is used again.
    delete FVratit;
    FVratit = nullptr;
    refreshLists();
}
