/*
 * Reads and writes the catalogue list file, one catalogue a line with six values parted by
 * semicolons, and checks each catalogue before it is kept or written. readCatalogues falls back to
 * defaultCatalogues only when the file does not exist. It turns each line that cannot be a
 * catalogue into a problem line naming the file and line, so one bad line never fails the whole
 * read. writeCatalogues checks every catalogue before anything is written. protocolName and
 * syntaxName serve both ways: they write the names, and the reader compares the text against them.
 */
#include "data/catalogue/catalogues.h"

#include "data/base/errors.h"
#include "data/library/settings_files.h"

#include <QFile>

namespace {

// The most lines readLines is asked for.
constexpr int kMostCatalogues = 100;
// catalogueProblem refuses this character in the name, host and database, so a line written by
// catalogueLine always splits back into exactly six values.
constexpr QChar kSeparator = u';';

// The values go in the order that readCatalogues reads them by index: name, host, port, database,
// protocol, syntax.
QString catalogueLine(const Catalogue& c)
{
    return QStringList{
        c.name, c.host, QString::number(c.port), c.database, protocolName(c.protocol), syntaxName(c.syntax)}
        .join(kSeparator);
}

} // namespace

std::vector<Catalogue> defaultCatalogues()
{
    return {
        {QStringLiteral("Souborný katalog ČR"), QStringLiteral("aleph.nkp.cz"), 9991, QStringLiteral("SKC-UTF"),
         CatalogueProtocol::Z3950, RecordSyntax::Marc21},
        {QStringLiteral("Národní bibliografie"), QStringLiteral("aleph.nkp.cz"), 9991, QStringLiteral("NKC-UTF"),
         CatalogueProtocol::Z3950, RecordSyntax::Marc21},
    };
}

QString protocolName(CatalogueProtocol protocol)
{
    return protocol == CatalogueProtocol::Sru ? QStringLiteral("SRU") : QStringLiteral("Z39.50");
}

QString syntaxName(RecordSyntax syntax)
{
    return syntax == RecordSyntax::MarcXml ? QStringLiteral("MARCXML") : QStringLiteral("MARC21");
}

// Name, host and database are checked in that order, and the first problem is returned; a value of
// only spaces counts as missing, e.g. a host "a;b" gives "Server katalogu nesmí obsahovat
// středník.".
QString catalogueProblem(const Catalogue& c)
{
    const std::pair<QString, QString> values[] = {{QStringLiteral("Název"), c.name},
                                                  {QStringLiteral("Server"), c.host},
                                                  {QStringLiteral("Databáze"), c.database}};
    for (const auto& [label, value] : values) {
        if (value.trimmed().isEmpty()) return QStringLiteral("%1 katalogu chybí.").arg(label);
        if (value.contains(kSeparator)) return QStringLiteral("%1 katalogu nesmí obsahovat středník.").arg(label);
        if (const QString problem = settingsValueProblem(value); !problem.isEmpty())
            return QStringLiteral("%1 katalogu: %2").arg(label, problem);
    }
    if (c.port < 1 || c.port > 65535) return QStringLiteral("Port katalogu musí být číslo od 1 do 65535.");
    return {};
}

CatalogueList readCatalogues()
{
    CatalogueList list;
    // An existing but empty file gives an empty list, not the defaults, so a list emptied on
    // purpose stays empty.
    if (!QFile::exists(kCataloguesFile)) {
        list.catalogues = defaultCatalogues();
        return list;
    }
    const QStringList lines = readLines(kCataloguesFile, kMostCatalogues);
    for (int i = 0; i < lines.size(); ++i) {
        // Blank lines are skipped, but i still counts them, so the number in a problem is the
        // line's place among the lines read.
        if (lines[i].trimmed().isEmpty()) continue;
        const QStringList v = lines[i].split(kSeparator);
        Catalogue c;
        QString problem;
        if (v.size() != 6) {
            problem = QStringLiteral("čekáno šest údajů oddělených středníkem");
        } else {
            bool portOk = false;
            // The protocol and syntax keep their defaults (Z39.50, MARC21) unless the next two
            // lines find the other name exactly.
            c = {v[0].trimmed(), v[1].trimmed(), v[2].trimmed().toInt(&portOk), v[3].trimmed()};
            const QString protocol = v[4].trimmed(), syntax = v[5].trimmed();
            if (protocol == protocolName(CatalogueProtocol::Sru)) c.protocol = CatalogueProtocol::Sru;
            if (syntax == syntaxName(RecordSyntax::MarcXml)) c.syntax = RecordSyntax::MarcXml;
            // Comparing the text with the name of the value it produced catches any text that is
            // neither name: "sru" leaves Z39.50, and "Z39.50" is not "sru", so the line is
            // refused.
            if (!portOk)
                problem = QStringLiteral("port \"%1\" není číslo").arg(v[2].trimmed());
            else if (protocol != protocolName(c.protocol))
                problem = QStringLiteral("protokol \"%1\" není Z39.50 ani SRU").arg(protocol);
            else if (syntax != syntaxName(c.syntax))
                problem = QStringLiteral("formát záznamů \"%1\" není MARC21 ani MARCXML").arg(syntax);
            else
                problem = catalogueProblem(c);
        }
        // A refused third line becomes e.g. "Katalogy.cfg, řádek 3: port \"abc\" není číslo".
        if (problem.isEmpty())
            list.catalogues.push_back(c);
        else
            list.problems << QStringLiteral("%1, řádek %2: %3").arg(kCataloguesFile).arg(i + 1).arg(problem);
    }
    return list;
}

// Every catalogue is checked before writeLines is called, so an AppError leaves the file as it
// was.
void writeCatalogues(const std::vector<Catalogue>& catalogues)
{
    QStringList lines;
    for (const Catalogue& c : catalogues) {
        if (const QString problem = catalogueProblem(c); !problem.isEmpty())
            throw AppError(QStringLiteral("Katalog \"%1\": %2").arg(c.name, problem));
        lines << catalogueLine(c);
    }
    writeLines(kCataloguesFile, lines);
}
