#pragma once

#include "travik_export.h"

#include <QList>
#include <QMap>
#include <QString>

#include <memory>

class ZvConfig;

namespace Travik
{
/**
 * Reading and writing the composer's snippet file, away from any model or
 * widget, so that the file can be checked (and fed with damaged input) on its
 * own. The snippet model turns the content into rows and back.
 *
 * The file is untrusted input: the counts it announces are bounded by the
 * groups and keys it really holds, so a damaged count costs nothing, and what
 * it holds past a missing or low count is read all the same.
 */
namespace SnippetFile
{
// One snippet row; a row with an empty name is kept in place but written
// without any key of its own.
struct TRAVIK_EXPORT Snippet {
    QString name;
    QString text;
    QString keySequence; // portable text form
    QString keyword;
    QString subject;
    QString to;
    QString cc;
    QString bcc;
    QString attachment;

    bool operator==(const Snippet &other) const = default;
};

struct TRAVIK_EXPORT Group {
    QString name;
    QList<Snippet> snippets;

    bool operator==(const Group &other) const = default;
};

struct TRAVIK_EXPORT Content {
    QList<Group> groups;
    QMap<QString, QString> variables; // token with its dollar signs -> value

    bool operator==(const Content &other) const = default;
};

// The default file, in the user's generic configuration directory.
TRAVIK_EXPORT QString defaultFileName();

// Reads the file (an empty name is the default file; a relative name lies in
// the generic configuration directory, an absolute one is used as it is). A
// missing file is empty content.
TRAVIK_EXPORT Content read(const QString &fileName);
TRAVIK_EXPORT Content read(const ZvConfig &config);

// Replaces everything the file holds by the content. Returns whether the file
// was written; on failure the earlier file is left as it was.
TRAVIK_EXPORT bool write(const QString &fileName, const Content &content);
}
}
