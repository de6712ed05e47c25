// The look-up by ISBN against real catalogue servers on loopback (yaz-ztest): the records it lists and the form
// they fill, the query it sends (from the server's log), over Z39.50 in MARC 21 and MARCXML and over SRU; and the
// catalogues that fail (nothing listening, listening and never answering, answering garbage), each within its
// bound with a Czech line naming it while the next one is asked; the whole bound and "Zrušit".
#include "data/catalogue/catalogue_lookup.h"
#include "support/catalogue_server.h"
#include "support/marc_records.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

const QString kIsbn = QStringLiteral("978-80-00-05432-2");
const QString kLeader = QStringLiteral("00000nam a2200000 i 4500");

// The four records of the catalogue: a book with 264, one with 260 only, one priced in Kč, one in euros,
// one with diacritics in every field.
QByteArray with264()
{
    return marcXml(kLeader,
                   {"001 cnb000000001", "020    $a978-80-00-05432-2$q(vázáno) :$cKč 299,00",
                    "100 1  $aČapek, Karel,$d1890-1938", "245 10 $aDášeňka, čili, Život štěněte /$cKarel Čapek",
                    "264  1 $aPraha :$bAlbatros,$c2019", "655  7 $ačeské pohádky$2czenas"});
}

QByteArray with260Only()
{
    return marcXml(kLeader, {"020    $a80-00-05432-9$c199 Kč", "100 1  $aNěmcová, Božena,$d1820-1862",
                             "245 10 $aBabička :$bobrazy venkovského života /$cBožena Němcová",
                             "260    $aPraha :$bOdeon,$c1990", "072  7 $a821.162.3-31$xČeská próza$2Konspekt"});
}

QByteArray pricedInEuros()
{
    return marcXml(kLeader, {"020    $a9788000054322$cEUR 12,50", "700 1  $aLada, Josef,$d1887-1957$eilustrátor",
                             "245 00 $aKocour Mikeš", "264  1 $aBratislava :$bSlovart,$c[2021]"});
}

QByteArray diacriticsEverywhere()
{
    return marcXml(kLeader,
                   {"020    $a978-80-00-05432-2$cKč 1 249,50", "100 1  $aŽluťoučký, Kůň,",
                    "245 10 $aŘíšské úpění ďáblových ódy :$bčeská ňadra /$cKůň Žluťoučký",
                    "264  1 $aČeské Budějovice :$bNakladatelství Šťastný Ďábel,$c℗2022", "655  7 $aúžasné příběhy"});
}

struct Found {
    QString nazev, autor, vydal, isbn, cena, zanr, rok, druh;
};

Found found(const FoundRecord& r)
{
    const CatalogueMedium& m = r.medium;
    return {m.nazev, m.autor, m.vydal, m.isbn, m.cena, m.zanr, m.rok, m.druh};
}

// Short bounds keep the failing catalogues' cases short; each is still a bound the look-up must keep.
const LookupBounds kShort{1000, 1000, 15000};

LookupResult lookUp(const std::vector<Catalogue>& catalogues, const QString& isbn = kIsbn,
                    const LookupBounds& bounds = kShort)
{
    std::atomic<bool> cancel = false;
    return lookUpIsbn(catalogues, isbn, cancel, bounds);
}

} // namespace

Q_DECLARE_METATYPE(CatalogueProtocol)
Q_DECLARE_METATYPE(RecordSyntax)

class TestCatalogueLookup : public QObject {
    Q_OBJECT
  private slots:
    // The server's four records come back in its order, each mapped by the table; the query asks for both forms
    // of the ISBN, and each protocol and record syntax carries the same records.
    void recordsOfACatalogue_data()
    {
        QTest::addColumn<CatalogueProtocol>("protocol");
        QTest::addColumn<RecordSyntax>("syntax");
        QTest::addColumn<QString>("query"); // as the server's log shows it
        // clang-format off
        QTest::newRow("Z39.50, MARC 21") << CatalogueProtocol::Z3950 << RecordSyntax::Marc21 << "RPN @attrset Bib-1 @or @attr 1=7 9788000054322 @attr 1=7 8000054329";
        QTest::newRow("Z39.50, MARCXML") << CatalogueProtocol::Z3950 << RecordSyntax::MarcXml << "RPN @attrset Bib-1 @or @attr 1=7 9788000054322 @attr 1=7 8000054329";
        QTest::newRow("SRU") << CatalogueProtocol::Sru << RecordSyntax::MarcXml << "bath.isbn=9788000054322 or bath.isbn=8000054329";
        // clang-format on
    }
    void recordsOfACatalogue()
    {
        QFETCH(CatalogueProtocol, protocol);
        QFETCH(RecordSyntax, syntax);
        QFETCH(QString, query);
        CatalogueServer server;
        QVERIFY2(server.running(), qPrintable(server.error()));
        server.setRecord(1, with264());
        server.setRecord(2, with260Only());
        server.setRecord(3, pricedInEuros());
        server.setRecord(4, diacriticsEverywhere());

        const LookupResult result = lookUp({server.catalogue("Školní katalog", protocol, syntax)});
        QVERIFY2(result.notes.isEmpty(), qPrintable(result.notes.join('\n')));
        QCOMPARE(result.records.size(), size_t(4));
        QVERIFY(!server.logLineWith(query).isEmpty());
        for (const FoundRecord& r : result.records)
            QCOMPARE(r.catalogue, QString("Školní katalog"));

        const Found first = found(result.records[0]);
        QCOMPARE(first.nazev, QString("Dášeňka, čili, Život štěněte"));
        QCOMPARE(first.autor, QString("Karel Čapek"));
        QCOMPARE(first.vydal, QString("Albatros"));
        QCOMPARE(first.isbn, QString("9788000054322"));
        QCOMPARE(first.cena, QString("299"));
        QCOMPARE(first.zanr, QString("české pohádky"));
        QCOMPARE(first.rok, QString("2019"));
        QCOMPARE(first.druh, QString("Kniha"));

        const Found second = found(result.records[1]);
        QCOMPARE(second.nazev, QString("Babička : obrazy venkovského života"));
        QCOMPARE(second.autor, QString("Božena Němcová"));
        QCOMPARE(second.vydal, QString("Odeon"));
        QCOMPARE(second.isbn, QString("9788000054322")); // an ISBN-10 kept in its ISBN-13 form
        QCOMPARE(second.cena, QString("199"));
        QCOMPARE(second.zanr, QString("Česká próza"));
        QCOMPARE(second.rok, QString("1990"));

        const Found third = found(result.records[2]);
        QCOMPARE(third.nazev, QString("Kocour Mikeš"));
        QCOMPARE(third.autor, QString("Josef Lada")); // the first 700 where there is no 100
        QCOMPARE(third.cena, QString());              // euros are no price in Kč
        QCOMPARE(third.rok, QString("2021"));

        const Found fourth = found(result.records[3]);
        QCOMPARE(fourth.nazev, QString("Říšské úpění ďáblových ódy : česká ňadra"));
        QCOMPARE(fourth.autor, QString("Kůň Žluťoučký"));
        QCOMPARE(fourth.vydal, QString("Nakladatelství Šťastný Ďábel"));
        QCOMPARE(fourth.cena, QString("1250"));
        QCOMPARE(fourth.zanr, QString("úžasné příběhy"));
        QCOMPARE(fourth.rok, QString("2022"));
    }

    // Catalogues that give nothing are passed over, each with a line naming it, and the next one is asked: one where
    // nothing listens, one that takes the connection and never answers, one that answers with bytes that are no
    // MARC, one that has no record; the last one answers.
    void failingCataloguesAreNamedAndPassedOver()
    {
        SilentListener silent;
        CatalogueServer garbage(CatalogueServer::Records::AsStored);
        QVERIFY2(garbage.running(), qPrintable(garbage.error()));
        garbage.setRecord(1, "Toto není záznam MARC, ale chybová stránka.");
        CatalogueServer empty; // yaz-ztest finds records, but has none to hand out
        QVERIFY2(empty.running(), qPrintable(empty.error()));
        CatalogueServer good;
        QVERIFY2(good.running(), qPrintable(good.error()));
        good.setRecord(1, with264());

        Catalogue closed = good.catalogue("Zavřený");
        closed.port = closedPort();
        Catalogue mute = good.catalogue("Mlčící");
        mute.port = silent.port();
        const LookupResult result = lookUp({closed, mute, garbage.catalogue("Zmatený"), empty.catalogue("Prázdný"),
                                            good.catalogue("Souborný katalog ČR")});
        QCOMPARE(result.records.size(), size_t(1));
        QCOMPARE(result.records[0].catalogue, QString("Souborný katalog ČR"));
        QCOMPARE(result.records[0].medium.nazev, QString("Dášeňka, čili, Život štěněte"));
        const QStringList expected = {
            QString("Zavřený (127.0.0.1:%1): spojení se nepodařilo navázat (katalog je nedostupný, nebo síť školy port "
                    "%1 blokuje).")
                .arg(closed.port),
            QString("Mlčící (127.0.0.1:%1): katalog neodpověděl do 1 s.").arg(mute.port),
            QString("Zmatený (127.0.0.1:%1): katalog odpověděl záznamy, které nejsou ve formátu MARC.")
                .arg(garbage.port()),
            QString("Prázdný (127.0.0.1:%1): záznamy katalogu nelze získat.").arg(empty.port()),
        };
        QCOMPARE(result.notes, expected);
    }

    // A catalogue that has no record for the ISBN says so, and the next one is asked. (yaz-ztest finds as many
    // records for a CQL query as a hash of its text gives: for this ISBN's query, none.)
    void catalogueWithoutTheRecord()
    {
        CatalogueServer server;
        QVERIFY2(server.running(), qPrintable(server.error()));
        server.setRecord(1, with264());
        const LookupResult result =
            lookUp({server.catalogue("Bez záznamu", CatalogueProtocol::Sru), server.catalogue("Se záznamem")},
                   "978-80-00-00014-5");
        QCOMPARE(
            result.notes,
            QStringList{QString("Bez záznamu (127.0.0.1:%1): záznam s ISBN 9788000000145 nemá.").arg(server.port())});
        QCOMPARE(result.records.size(), size_t(1));
        QCOMPARE(result.records[0].catalogue, QString("Se záznamem"));
    }

    // Every catalogue failing leaves the notes and no record; the whole look-up keeps its bound, and the
    // catalogues it had no time for are named.
    void wholeBoundStopsTheAsking()
    {
        SilentListener first, second, third;
        auto at = [](const QString& name, int port) {
            return Catalogue{name, QStringLiteral("127.0.0.1"), port, QStringLiteral("Default")};
        };
        const LookupResult result =
            lookUp({at("První", first.port()), at("Druhý", second.port()), at("Třetí", third.port())}, kIsbn,
                   LookupBounds{1000, 1000, 1500});
        QVERIFY(result.records.empty());
        QCOMPARE(result.notes.size(), 3);
        QCOMPARE(result.notes[0], QString("První (127.0.0.1:%1): katalog neodpověděl do 1 s.").arg(first.port()));
        QCOMPARE(result.notes[1],
                 QString("Druhý (127.0.0.1:%1): hledání přerušeno, celé smí trvat nejvýše 2 s.").arg(second.port()));
        QCOMPARE(result.notes[2], QString("Třetí (127.0.0.1:%1): nedotázán, čas hledání vypršel.").arg(third.port()));
    }

    // An ISBN that is not valid asks no catalogue (one asked would add its line).
    void invalidIsbnAsksNothing()
    {
        const Catalogue closed{"Zavřený", QStringLiteral("127.0.0.1"), closedPort(), QStringLiteral("Default")};
        const LookupResult result = lookUp({closed}, QStringLiteral("978-80-00-05432-1"));
        QVERIFY(result.records.empty());
        QCOMPARE(result.notes, QStringList{"\"978-80-00-05432-1\" není platné ISBN."});
    }

    // "Zrušit" while a catalogue keeps silent: the look-up finishes at once, cancelled, and nothing of the
    // abandoned asking arrives afterwards.
    void cancelWhileACatalogueIsSilent()
    {
        SilentListener silent;
        IsbnLookup lookup;
        QSignalSpy asking(&lookup, &IsbnLookup::asking);
        QSignalSpy finished(&lookup, &IsbnLookup::finished);
        lookup.start(
            {{QStringLiteral("Mlčící"), QStringLiteral("127.0.0.1"), silent.port(), QStringLiteral("Default")}}, kIsbn,
            LookupBounds{60000, 60000, 60000});
        QVERIFY(asking.wait(10000));
        QCOMPARE(asking.first().first().toString(), QString("Mlčící"));
        QVERIFY(finished.isEmpty());
        lookup.cancel();
        QCOMPARE(finished.size(), 1);
        QVERIFY(lookup.result().cancelled);
        QVERIFY(!lookup.running());
    }

    // The thread's answer reaches the window's thread.
    void lookupOnItsThread()
    {
        CatalogueServer server;
        QVERIFY2(server.running(), qPrintable(server.error()));
        server.setRecord(1, with264());
        IsbnLookup lookup;
        QSignalSpy finished(&lookup, &IsbnLookup::finished);
        lookup.start({server.catalogue("Katalog")}, kIsbn);
        QVERIFY(finished.wait(20000));
        QCOMPARE(lookup.result().records.size(), size_t(1));
        QCOMPARE(lookup.result().records[0].medium.autor, QString("Karel Čapek"));
    }
};

QTEST_GUILESS_MAIN(TestCatalogueLookup)
#include "test_catalogue_lookup.moc"
