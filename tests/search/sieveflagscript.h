#pragma once

// The script that tells which of several patterns select a message: one
// block per pattern giving the message the flag "p<index>". Shared by the
// tests that run it through a Sieve interpreter and by the benchmark that
// counts what it costs one.

#include "search/searchpattern.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace SieveFlagScript
{
// The require line for the extensions, in the order given.
inline QString requireLine(const QStringList &extensions)
{
    QStringList quoted;
    for (const QString &extension : extensions) {
        quoted.append(QLatin1Char('"') + extension + QLatin1Char('"'));
    }
    return QStringLiteral("require [") + quoted.join(QStringLiteral(", ")) + QStringLiteral("];\n");
}

// A flag is no action, so the interpreter's limit on actions is not reached
// however many patterns select a message.
inline QString scriptOf(const QList<Travik::SearchPattern> &patterns)
{
    QStringList required = {QStringLiteral("imap4flags")};
    QString body;
    for (qsizetype i = 0; i < patterns.size(); ++i) {
        QString code;
        patterns.at(i).generateSieveScript(required, code);
        body += code + QStringLiteral(")\n{\n    addflag \"p%1\";\n}\n").arg(i);
    }
    return requireLine(required) + body;
}
}
