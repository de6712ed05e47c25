/*
 * Builds MARC test records from cataloguer-style field strings. marcXml turns one record into
 * MARCXML, and marcCollection joins such records into one collection. iso2709 pipes a collection
 * through yaz-marcdump, while iso2709In writes YAZ's line format and pipes it through iconv and
 * then yaz-marcdump. Every path through an external tool returns an empty array when the tool does
 * not start, outlives its wait (5 s to start, 60 s to finish) or exits non-zero, so callers must
 * test for empty.
 */
#include "support/marc_records.h"

#include <QProcess>

namespace {

QString escaped(const QString& text)
{
    return text.toHtmlEscaped();
}

} // namespace

QByteArray marcXml(const QString& leader, const QStringList& fields)
{
    QString xml = QStringLiteral("<record xmlns=\"http://www.loc.gov/MARC21/slim\">\n  <leader>%1</leader>\n")
                      .arg(escaped(leader));
    for (const QString& f : fields) {
        // Field layout by position: tag at 0–2, a separator at 3, then a control field's text from
        // 4, or a data field's indicators at 4 and 5 and its subfields from 7. For "245 10 $aTitle
        // /$cAuthor" the tag is "245", ind1 "1", ind2 "0", and f.mid(7) is "$aTitle /$cAuthor".
        const QString tag = f.left(3);
        // Any tag starting "00" is written as a control field, with no indicators or subfields.
        if (tag.startsWith(QLatin1String("00"))) {
            xml += QStringLiteral("  <controlfield tag=\"%1\">%2</controlfield>\n").arg(tag, escaped(f.mid(4)));
            continue;
        }
        xml += QStringLiteral("  <datafield tag=\"%1\" ind1=\"%2\" ind2=\"%3\">").arg(tag, f.mid(4, 1), f.mid(5, 1));
        // Splitting on '$' gives "aTitle /" and "cAuthor", so code "a" with text "Title /"; a '$'
        // inside subfield text would therefore start a new subfield.
        for (const QString& s : f.mid(7).split(QLatin1Char('$'), Qt::SkipEmptyParts))
            xml += QStringLiteral("<subfield code=\"%1\">%2</subfield>").arg(s.left(1), escaped(s.mid(1)));
        xml += QStringLiteral("</datafield>\n");
    }
    return (xml + QStringLiteral("</record>\n")).toUtf8();
}

QByteArray marcCollection(const QList<QByteArray>& records)
{
    QByteArray xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<collection xmlns=\"http://www.loc.gov/MARC21/slim\">\n";
    // The record is taken by value, so replace works on a copy; its own namespace declaration is
    // dropped because the enclosing collection element already declares it.
    for (QByteArray r : records)
        xml += r.replace(" xmlns=\"http://www.loc.gov/MARC21/slim\"", "");
    return xml + "</collection>\n";
}

QByteArray iso2709(const QByteArray& collection, IsoCharset charset)
{
    QProcess dump;
    QStringList arguments = {QStringLiteral("-i"), QStringLiteral("marcxml"), QStringLiteral("-o"),
                             QStringLiteral("marc")};
    QByteArray input = collection;
    if (charset == IsoCharset::Marc8) {
        arguments << QStringLiteral("-f") << QStringLiteral("utf-8") << QStringLiteral("-t") << QStringLiteral("marc8")
                  << QStringLiteral("-l") << QStringLiteral("9=32");
        // Decomposing to NFD first hands yaz's UTF-8 to MARC-8 conversion each combining mark as a
        // character of its own.
        input = QString::fromUtf8(collection).normalized(QString::NormalizationForm_D).toUtf8();
    } else {
        // The -l option overwrites leader position 9, so the output leader declares the character
        // set actually written.
        arguments << QStringLiteral("-l") << QStringLiteral("9=97");
    }
    arguments << QStringLiteral("/dev/stdin");
    dump.start(QStringLiteral("yaz-marcdump"), arguments);
    if (!dump.waitForStarted(5000)) return {};
    dump.write(input);
    // Closing stdin gives yaz-marcdump its end of input; without it the tool would keep reading
    // and the 60 s wait would expire.
    dump.closeWriteChannel();
    if (!dump.waitForFinished(60000) || dump.exitCode() != 0) return {};
    return dump.readAllStandardOutput();
}

namespace {

// Runs a tool on the bytes and hands back what it writes; empty when it fails.
QByteArray piped(const QString& program, const QStringList& arguments, const QByteArray& input)
{
    QProcess tool;
    tool.start(program, arguments);
    if (!tool.waitForStarted(5000)) return {};
    tool.write(input);
    tool.closeWriteChannel();
    if (!tool.waitForFinished(60000) || tool.exitCode() != 0) return {};
    return tool.readAllStandardOutput();
}

} // namespace

QByteArray iso2709In(const QList<QPair<QString, QStringList>>& records, const QString& iconvCharset)
{
    // The line format: the leader, then a line for each field ("245 10 $a Babička : $b obrazy"), an empty line
    // after each record.
    QString lines;
    for (const auto& [leader, fields] : records) {
        lines += leader + QLatin1Char('\n');
        for (const QString& f : fields) {
            if (f.left(3).startsWith(QLatin1String("00"))) {
                lines += f + QLatin1Char('\n');
                continue;
            }
            // The first seven characters keep tag, indicators and spacing; each subfield becomes
            // "$code text ", so "245 10 $aTitle /$cAuthor" becomes "245 10 $a Title / $c Author"
            // after trimming.
            QString line = f.left(7);
            for (const QString& sub : f.mid(7).split(QLatin1Char('$'), Qt::SkipEmptyParts))
                line += QStringLiteral("$%1 %2 ").arg(sub.left(1), sub.mid(1));
            lines += line.trimmed() + QLatin1Char('\n');
        }
        // The empty line ends the record in the line format.
        lines += QLatin1Char('\n');
    }
    const QByteArray converted =
        piped(QStringLiteral("iconv"),
              {QStringLiteral("-f"), QStringLiteral("UTF-8"), QStringLiteral("-t"), iconvCharset}, lines.toUtf8());
    // When iconv fails, for instance on a character the target set lacks, the function stops here
    // and yaz-marcdump never runs.
    if (converted.isEmpty()) return {};
    return piped(QStringLiteral("yaz-marcdump"),
                 {QStringLiteral("-i"), QStringLiteral("line"), QStringLiteral("-o"), QStringLiteral("marc"),
                  QStringLiteral("/dev/stdin")},
                 converted);
}
