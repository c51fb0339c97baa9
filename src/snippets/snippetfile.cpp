#include "snippets/snippetfile.h"

#include "kernel/travik_debug.h"

#include "zvconfig/zvconfig.h"

#include <QRegularExpression>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace
{
// Rows that the file counts but holds no key for (unnamed snippets, groups
// without entries) are recreated as empty rows, up to this many in the whole
// file: a count that asks for more is damaged, and only the rows the file
// holds are loaded for it. (A bound per count alone would let a thousand
// damaged groups ask for a million rows.)
constexpr qint64 MaxUnlistedRows = 1000;

const QString SnippetPartGroup = u"SnippetPart"_s;
const QString VariablesGroup = u"SavedVariablesPart"_s;

QString groupName(qsizetype index)
{
    return u"SnippetGroup_"_s + QString::number(index);
}

QString indexedKey(const QString &prefix, qsizetype index)
{
    return prefix + QString::number(index);
}

// A count as the file gives it; anything that is not a non-negative number
// counts as 0.
qint64 readCount(const ZvConfigGroup &group, const QString &key)
{
    return std::max<qint64>(0, group.readEntry(key, qint64(0)));
}

// The indices of `names` that match `pattern` (captured plain decimal number,
// no leading zeros), in ascending order. There are never more than the file
// holds names.
QList<qint64> presentIndices(const QStringList &names, const QRegularExpression &pattern)
{
    QList<qint64> indices;
    for (const QString &name : names) {
        const QRegularExpressionMatch match = pattern.match(name);
        if (!match.hasMatch()) {
            continue;
        }
        bool ok = false;
        const qint64 index = match.capturedView(1).toLongLong(&ok);
        if (ok) {
            indices.append(index);
        }
    }
    std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    return indices;
}

// The indices to read: every index the file holds, and besides those the
// counted ones from 0 to count - 1 while the empty rows they add fit in what
// is left of `unlistedBudget`. Indices at or past the count are read too: a
// count that is missing or too low (hand-edited, another version) must not
// make the next save drop what the file holds.
QList<qint64> indicesToRead(qint64 count, const QList<qint64> &present, const char *what, const QString &file,
                            qint64 &unlistedBudget)
{
    const auto firstUncounted = std::lower_bound(present.cbegin(), present.cend(), count);
    const qint64 counted = firstUncounted - present.cbegin();
    const qint64 unlisted = count - counted;
    if (unlisted > unlistedBudget) {
        qCWarning(TRAVIK_LOG) << "Snippet file" << file << "announces" << count << what << "but holds" << counted
                              << "of them; loading those";
        return present;
    }
    unlistedBudget -= unlisted;
    QList<qint64> all;
    all.reserve(count + (present.cend() - firstUncounted));
    for (qint64 i = 0; i < count; ++i) {
        all.append(i);
    }
    all.append(QList<qint64>(firstUncounted, present.cend()));
    return all;
}

const QRegularExpression &groupPattern()
{
    static const QRegularExpression pattern(u"^SnippetGroup_(0|[1-9][0-9]{0,17})$"_s);
    return pattern;
}

const QRegularExpression &snippetKeyPattern()
{
    static const QRegularExpression pattern(
        u"^snippet(?:Name|Text|KeySequence|Keyword|Subject|To|Cc|Bcc|Attachment)_(0|[1-9][0-9]{0,17})$"_s);
    return pattern;
}

const QRegularExpression &variableKeyPattern()
{
    static const QRegularExpression pattern(u"^variable(?:Name|Value)_(0|[1-9][0-9]{0,17})$"_s);
    return pattern;
}

Travik::SnippetFile::Snippet readSnippet(const ZvConfigGroup &group, qint64 j)
{
    Travik::SnippetFile::Snippet snippet;
    snippet.name = group.readEntry(indexedKey(u"snippetName_"_s, j), QString());
    snippet.text = group.readEntry(indexedKey(u"snippetText_"_s, j), QString());
    snippet.keySequence = group.readEntry(indexedKey(u"snippetKeySequence_"_s, j), QString());
    snippet.keyword = group.readEntry(indexedKey(u"snippetKeyword_"_s, j), QString());
    snippet.subject = group.readEntry(indexedKey(u"snippetSubject_"_s, j), QString());
    snippet.to = group.readEntry(indexedKey(u"snippetTo_"_s, j), QString());
    snippet.cc = group.readEntry(indexedKey(u"snippetCc_"_s, j), QString());
    snippet.bcc = group.readEntry(indexedKey(u"snippetBcc_"_s, j), QString());
    snippet.attachment = group.readEntry(indexedKey(u"snippetAttachment_"_s, j), QString());
    return snippet;
}

void writeIfNotEmpty(ZvConfigGroup &group, const QString &prefix, qsizetype j, const QString &value)
{
    if (!value.isEmpty()) {
        group.writeEntry(indexedKey(prefix, j), value);
    }
}

ZvSharedConfig::Ptr openFile(const QString &fileName)
{
    return ZvSharedConfig::openConfig(fileName.isEmpty() ? Travik::SnippetFile::defaultFileName() : fileName,
                                      ZvConfig::CascadeConfig, QStandardPaths::GenericConfigLocation);
}
}

namespace Travik::SnippetFile
{
QString defaultFileName()
{
    return u"quelbysnippetrc"_s;
}

Content read(const QString &fileName)
{
    const ZvSharedConfig::Ptr config = openFile(fileName);
    return read(*config);
}

Content read(const ZvConfig &config)
{
    Content content;
    const QString file = config.filePath();

    qint64 unlistedBudget = MaxUnlistedRows;
    const qint64 groupCount = readCount(config.group(SnippetPartGroup), u"snippetGroupCount"_s);
    const QList<qint64> groups =
        indicesToRead(groupCount, presentIndices(config.groupList(), groupPattern()), "groups", file, unlistedBudget);
    for (qint64 i : groups) {
        const ZvConfigGroup group = config.group(groupName(i));
        Group read;
        read.name = group.readEntry(u"Name"_s, QString());
        const qint64 snippetCount = readCount(group, u"snippetCount"_s);
        const QList<qint64> rows = indicesToRead(snippetCount, presentIndices(group.keyList(), snippetKeyPattern()),
                                                 "snippets", file, unlistedBudget);
        read.snippets.reserve(rows.size());
        for (qint64 j : rows) {
            read.snippets.append(readSnippet(group, j));
        }
        content.groups.append(read);
    }

    const ZvConfigGroup variables = config.group(VariablesGroup);
    // A variable without any key is no variable: only the listed ones count,
    // and all of them, whatever "variablesCount" says, so that a save keeps
    // them.
    const QList<qint64> entries = presentIndices(variables.keyList(), variableKeyPattern());
    for (qint64 k : entries) {
        content.variables.insert(variables.readEntry(indexedKey(u"variableName_"_s, k), QString()),
                                 variables.readEntry(indexedKey(u"variableValue_"_s, k), QString()));
    }
    return content;
}

bool write(const QString &fileName, const Content &content)
{
    const ZvSharedConfig::Ptr config = openFile(fileName);
    const QStringList existing = config->groupList();
    for (const QString &name : existing) {
        config->deleteGroup(name);
    }

    ZvConfigGroup part = config->group(SnippetPartGroup);
    part.writeEntry(u"snippetGroupCount"_s, qint64(content.groups.size()));
    for (qsizetype i = 0; i < content.groups.size(); ++i) {
        const Group &source = content.groups.at(i);
        ZvConfigGroup group = config->group(groupName(i));
        group.writeEntry(u"Name"_s, source.name);
        group.writeEntry(u"snippetCount"_s, qint64(source.snippets.size()));
        for (qsizetype j = 0; j < source.snippets.size(); ++j) {
            const Snippet &snippet = source.snippets.at(j);
            if (snippet.name.isEmpty()) {
                continue;
            }
            group.writeEntry(indexedKey(u"snippetName_"_s, j), snippet.name);
            writeIfNotEmpty(group, u"snippetText_"_s, j, snippet.text);
            writeIfNotEmpty(group, u"snippetKeySequence_"_s, j, snippet.keySequence);
            writeIfNotEmpty(group, u"snippetKeyword_"_s, j, snippet.keyword);
            writeIfNotEmpty(group, u"snippetSubject_"_s, j, snippet.subject);
            writeIfNotEmpty(group, u"snippetTo_"_s, j, snippet.to);
            writeIfNotEmpty(group, u"snippetCc_"_s, j, snippet.cc);
            writeIfNotEmpty(group, u"snippetBcc_"_s, j, snippet.bcc);
            writeIfNotEmpty(group, u"snippetAttachment_"_s, j, snippet.attachment);
        }
    }

    ZvConfigGroup variables = config->group(VariablesGroup);
    variables.writeEntry(u"variablesCount"_s, qint64(content.variables.size()));
    qsizetype k = 0;
    for (auto it = content.variables.cbegin(); it != content.variables.cend(); ++it, ++k) {
        variables.writeEntry(indexedKey(u"variableName_"_s, k), it.key());
        variables.writeEntry(indexedKey(u"variableValue_"_s, k), it.value());
    }

    if (config->sync()) {
        return true;
    }
    qCWarning(TRAVIK_LOG) << "Could not write the snippet file" << config->filePath();
    // The file stays as it was; the unwritten changes must not be retried by
    // the configuration's destructor behind the caller's back.
    config->setReadOnly(true);
    return false;
}
}
