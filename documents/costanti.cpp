/*
 * Converts the documents' numeric codes to the texts stored in the database and back. The text
 * getters hold each direction and payment position once, so that both ways of the conversion share
 * one spelling, while the document types share a table indexed by code.
 */
#include "costanti.h"

#include <array>

namespace {

// Built at the first call and then kept. The place of a name in the array is its code, so the
// order must follow CodiceTipoDocumento.
const std::array<QString, 8> &nomiTipoDocumento()
{
    static const std::array<QString, 8> nomi = {
        QStringLiteral("Fattura"),           QStringLiteral("Fattura accompagnatoria"),
        QStringLiteral("Fattura differita"), QStringLiteral("DDT"),
        QStringLiteral("Contratto"),         QStringLiteral("Nota di credito"),
        QStringLiteral("Nota di debito"),    QStringLiteral("Preventivo"),
    };
    return nomi;
}

} // namespace

QString get_Ingresso()
{
    return QStringLiteral("Ingresso");
}

QString get_Uscita()
{
    return QStringLiteral("Uscita");
}

QString get_Saldata()
{
    return QStringLiteral("saldata");
}

QString get_NonSaldata()
{
    return QStringLiteral("non saldata");
}

QString get_Parziale()
{
    return QStringLiteral("parziale");
}

QString get_NomeProprieta(qint32 Codice)
{
    switch (Codice) {
    case Ingresso:
        return get_Ingresso();
    case Uscita:
        return get_Uscita();
    default:
        return QString();
    }
}

CodiceProprieta get_CodiceProprieta(const QString &Nome)
{
    return Nome == get_Uscita() ? Uscita : Ingresso;
}

QString get_NomeTipoDocumento(qint32 Codice)
{
    // Checked before the indexing, which has no bounds test of its own: -1 and 8 give empty text,
    // 7 gives "Preventivo".
    if (Codice < Fattura || Codice > Preventivo)
        return QString();
    return nomiTipoDocumento()[Codice];
}

CodiceTipoDocumento get_CodiceTipoDocumento(const QString &Nome)
{
    const auto &nomi = nomiTipoDocumento();
    // "DDT" matches at the fourth pass and gives 3.
    for (qint32 codice = Fattura; codice <= Preventivo; ++codice) {
        if (Nome == nomi[codice])
            return CodiceTipoDocumento(codice);
    }
    return Fattura;
}

QString get_NomePosizione(qint32 Codice)
{
    switch (Codice) {
    case Parziale:
        return get_Parziale();
    case Saldata:
        return get_Saldata();
    case NonSaldata:
        return get_NonSaldata();
    default:
        return QString();
    }
}

CodicePosizione get_CodicePosizione(const QString &Nome)
{
    if (Nome == get_Parziale())
        return Parziale;
    if (Nome == get_Saldata())
        return Saldata;
    if (Nome == get_NonSaldata())
        return NonSaldata;
    return Nessuna;
}
