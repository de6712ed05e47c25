#pragma once
// A real Z39.50 and SRU server on loopback for the tests: yaz-ztest serving the MARCXML records that a test wrote.
// Its retrieval settings answer as a catalogue does: MARC 21 (element set F) as ISO 2709 converted by the server
// from the stored MARCXML, MARCXML over Z39.50 (element set marcxml) and over SRU (schema marcxml) as stored.
// yaz-ztest finds records for any query (the records 1, 2, … that exist), so what a client asked is read in the
// server's log. A server "as stored" hands out the stored files' bytes even where MARC 21 is asked: a catalogue
// that answers garbage.
#include "data/catalogue/catalogues.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

class CatalogueServer {
  public:
    enum class Records { Converted, AsStored };
    // Starts the server on a free port and waits (at most 10 s) until it listens.
    explicit CatalogueServer(Records records = Records::Converted);
    // Stops the server it started.
    ~CatalogueServer();
    bool running() const { return running_; }
    QString error() const { return error_; }
    int port() const { return port_; }

    // The record that every search finds as its n-th (from 1): a MARCXML <record> element, or any bytes.
    void setRecord(int n, const QByteArray& bytes);

    // The catalogue in the settings that asks this server (database "Default", which yaz-ztest serves).
    Catalogue catalogue(const QString& name, CatalogueProtocol protocol = CatalogueProtocol::Z3950,
                        RecordSyntax syntax = RecordSyntax::Marc21) const;

    // The server's log, read until a line holds `text` (at most 10 s); empty when none did.
    QString logLineWith(const QString& text);

  private:
    QTemporaryDir dir_;
    QProcess process_;
    QString log_;
    int port_ = 0;
    bool running_ = false;
    QString error_;
};

// A port on loopback where something listens and takes connections but never answers (the listening socket is
// never accepted from), and a port where nothing listens.
class SilentListener {
  public:
    SilentListener();
    ~SilentListener();
    int port() const { return port_; }

  private:
    int fd_ = -1;
    int port_ = 0;
};
int closedPort();
