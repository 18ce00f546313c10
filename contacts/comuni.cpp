#include "comuni.h"

#include "core/errormode.h"
#include "core/funzioni.h"

#include <QFile>

#include <stdexcept>

// The list lives in a resource of this static library, which the linker keeps only
// when asked for it. Q_INIT_RESOURCE must stand outside any namespace.
static void caricaRisorsa()
{
    Q_INIT_RESOURCE(comuni);
}

namespace {

// Position (from 1) of the first Cercato in Testo at or after Inizio; 0 when absent.
int posizione(const QString &Testo, const QString &Cercato, int Inizio = 1)
{
    if (Inizio > Testo.size())
        return 0;
    return int(Testo.indexOf(Cercato, Inizio - 1)) + 1;
}

// Lunghezza characters from position Inizio (from 1); a negative length is an invalid call.
QString sottotesto(const QString &Testo, int Inizio, int Lunghezza)
{
    if (Inizio < 1 || Lunghezza < 0)
        throw db::DbError(db::err::InvalidCall,
                          QStringLiteral("Chiamata di routine o argomento non validi"));
    return Testo.mid(Inizio - 1, Lunghezza);
}

} // namespace

void get_ElencoComuni(QList<Comune> &Elenco)
{
    caricaRisorsa();
    QFile file(QStringLiteral(":/contacts/comuni.tsv"));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("the municipality list cannot be read");
    const QString testo = QString::fromUtf8(file.readAll());

    QList<Comune> elenco;
    elenco.reserve(8000);
    for (QStringView riga : QStringView(testo).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QList<QStringView> campi = riga.split(QLatin1Char('\t'));
        if (campi.size() != 5)
            throw std::runtime_error("the municipality list is damaged");
        elenco.append({campi[0].toString(), campi[1].toString(), campi[2].toString(),
                       campi[3].toString(), campi[4].toString()});
    }
    Elenco = std::move(elenco);
}

QString VoceComune(const Comune &comune)
{
    return comune.Nome + QLatin1String(" (") + comune.Provincia + QLatin1String(") CAP ") +
           comune.CAP;
}

ParteVoceComune ScomponiVoceComune(const QString &T)
{
    ErrorMode onError(OnError::Ignore);
    ParteVoceComune parti;
    int a = 0;
    int b = 0;
    onError.run([&] { a = posizione(T, QStringLiteral(" (")) + 2; });
    onError.run([&] { b = posizione(T, QStringLiteral(") "), a); });
    onError.run([&] { parti.Citta = TrimBlanks(sottotesto(T, 1, a - 2)); });
    onError.run([&] { parti.Provincia = TrimBlanks(sottotesto(T, a, b - a)); });
    onError.run([&] {
        const int c = posizione(T, QStringLiteral("CAP "));
        parti.CAP = TrimBlanks(sottotesto(T, c + 4, 10));
    });
    return parti;
}
