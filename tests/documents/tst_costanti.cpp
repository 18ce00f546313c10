/*
 * Pins the two-way mapping between the stored Italian texts and the numeric codes for direction,
 * document type and payment position. A code outside its range gives an empty text, while an
 * unknown text falls back to a default: Ingresso, Fattura or Nessuna. Matching is exact, so case
 * and stray blanks matter.
 */
#include "documents/costanti.h"

#include <gtest/gtest.h>

TEST(Costanti, DirectionTexts)
{
    EXPECT_EQ(get_NomeProprieta(Ingresso), "Ingresso");
    EXPECT_EQ(get_NomeProprieta(Uscita), "Uscita");
    EXPECT_EQ(get_NomeProprieta(2), "");
    EXPECT_EQ(get_NomeProprieta(-1), "");

    EXPECT_EQ(get_CodiceProprieta("Uscita"), Uscita);
    // Every text other than "Uscita" reads as incoming.
    for (const char *t : {"Ingresso", "", "USCITA", "uscita", "Uscita ", " Uscita", "Ingresso "})
        EXPECT_EQ(get_CodiceProprieta(QString::fromUtf8(t)), Ingresso) << t;
}

TEST(Costanti, DocumentTypeNames)
{
    struct Case
    {
        qint32 code;
        const char *name;
    };
    const Case table[] = {
        {0, "Fattura"},           {1, "Fattura accompagnatoria"},
        {2, "Fattura differita"}, {3, "DDT"},
        {4, "Contratto"},         {5, "Nota di credito"},
        {6, "Nota di debito"},    {7, "Preventivo"},
    };
    // One table drives both directions, so a name changed on one side alone fails here.
    for (const Case &c : table) {
        EXPECT_EQ(get_NomeTipoDocumento(c.code), QString::fromUtf8(c.name));
        EXPECT_EQ(get_CodiceTipoDocumento(QString::fromUtf8(c.name)), c.code) << c.name;
    }
    // The codes end at 7, so 8 and -1 are the nearest values outside the range.
    EXPECT_EQ(get_NomeTipoDocumento(8), "");
    EXPECT_EQ(get_NomeTipoDocumento(-1), "");
    for (const char *t : {"fattura", "PREVENTIVO", "Preventivo ", "", "Ricevuta fiscale", "ddt"})
        EXPECT_EQ(get_CodiceTipoDocumento(QString::fromUtf8(t)), Fattura) << t;
}

TEST(Costanti, PositionTexts)
{
    EXPECT_EQ(get_Parziale(), "parziale");
    EXPECT_EQ(get_Saldata(), "saldata");
    EXPECT_EQ(get_NonSaldata(), "non saldata");
    EXPECT_EQ(get_NomePosizione(Nessuna), "");
    EXPECT_EQ(get_NomePosizione(4), "");
    EXPECT_EQ(get_NomePosizione(-1), "");
    EXPECT_EQ(get_CodicePosizione("non saldata"), NonSaldata);
    for (const char *t : {"Saldata", "", "saldata ", "nonsaldata", "Parziale"})
        EXPECT_EQ(get_CodicePosizione(QString::fromUtf8(t)), Nessuna) << t;
}

TEST(Costanti, CodesSurviveTheRoundTrip)
{
    for (qint32 c : {0, 1})
        EXPECT_EQ(get_CodiceProprieta(get_NomeProprieta(c)), c);
    for (qint32 c = 0; c <= 7; ++c)
        EXPECT_EQ(get_CodiceTipoDocumento(get_NomeTipoDocumento(c)), c);
    // Nessuna survives too: its text is empty, and an empty text reads back as Nessuna.
    for (qint32 c = 0; c <= 3; ++c)
        EXPECT_EQ(get_CodicePosizione(get_NomePosizione(c)), c);
    // The reverse trip loses an unknown text, which comes back as the default name.
    EXPECT_EQ(get_NomeProprieta(get_CodiceProprieta("Entrata")), "Ingresso");
}
