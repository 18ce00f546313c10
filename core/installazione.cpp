/*
 * Reads installation settings from an INI file in the program's folder, with a built-in default
 * for each. The getters keep no copy and go through leggi at each call; only the forum address is
 * pushed elsewhere, so a later change needs ApplicaImpostazioniInstallazione again.
 */
#include "installazione.h"

#include "gestioneerrore.h"

#include "platform/base/apppaths.h"
#include "platform/ini/inifile.h"

namespace {

const QString Sezione = QStringLiteral("Installazione");

QString leggi(const QString &chiave, const QString &predefinito)
{
    ini::IniFile file;
    file.setFileName(FileImpostazioniInstallazione());
    const QString value = file.readKey(Sezione, chiave);
    // A key present but empty counts as missing, so no setting can be blanked.
    return value.isEmpty() ? predefinito : value;
}

} // namespace

QString FileImpostazioniInstallazione()
{
    return qz::appDir() + QStringLiteral("/installazione.ini");
}

QString PasswordDatabase()
{
    // The password of the database delivered with the program.
    return leggi(QStringLiteral("PasswordDatabase"), QStringLiteral("Kp4mVeq"));
}

QString IndirizzoForum()
{
    return leggi(QStringLiteral("IndirizzoForum"), QStringLiteral("www.quarzel.it/forum"));
}

QString IndirizzoWeb()
{
    return leggi(QStringLiteral("IndirizzoWeb"), QStringLiteral("www.quarzel.it"));
}

void ApplicaImpostazioniInstallazione()
{
    setIndirizzoForum(IndirizzoForum());
}
