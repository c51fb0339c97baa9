#pragma once

#include "travik_export.h"

#include <QMetaType>
#include <QString>

namespace Travik
{
/**
 * A snippet as the composer receives it for insertion: its subject and text
 * with the variables already replaced, and the addresses and attachment list
 * as stored.
 */
struct TRAVIK_EXPORT SnippetInfo {
    SnippetInfo() = default;
    SnippetInfo(const QString &subject, const QString &text, const QString &to, const QString &cc,
                const QString &bcc, const QString &attachment)
        : subject(subject)
        , text(text)
        , to(to)
        , cc(cc)
        , bcc(bcc)
        , attachment(attachment)
    {
    }

    QString subject;
    QString text;
    QString to;
    QString cc;
    QString bcc;
    QString attachment;

    bool operator==(const SnippetInfo &other) const = default;
};
}

Q_DECLARE_METATYPE(Travik::SnippetInfo)
