#pragma once

#include <QList>
#include <QString>

// One Italian municipality of the list offered by the municipality pickers.
struct Comune
{
    QString Nome;
    QString Provincia; // two-letter code
    QString CAP;       // a city with a code per district has its generic code (Roma 00100)
    QString Campo4;    // cadastral code
    QString Campo5;    // ISTAT code
};

// Fills Elenco with the municipalities compiled into the program, in Italian
// alphabetical order, replacing what it held. Raises std::runtime_error when the
// list cannot be read.
void get_ElencoComuni(QList<Comune> &Elenco);

// The picker's item: Nome + " (" + Provincia + ") CAP " + CAP.
QString VoceComune(const Comune &comune);

// What the picker writes into its three boxes for the item text T.
struct ParteVoceComune
{
    QString Citta;
    QString Provincia;
    QString CAP;
};

// Takes an item apart: the town up to the first " (", the province from there to
// the next ") ", the postal code from the 10 characters after the first "CAP ",
// each without surrounding blanks. A piece that cannot be cut out stays empty.
ParteVoceComune ScomponiVoceComune(const QString &T);
