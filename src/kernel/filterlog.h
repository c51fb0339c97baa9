#pragma once

#include "travik_export.h"

#include <QObject>
#include <QStringList>

#include <memory>

namespace Travik
{
/**
 * The process-wide, in-memory log of what filtering did to each message.
 *
 * Entries are pieces of HTML: writers escape embedded message text with
 * recode() and add their own markup. Every entry but a separator line gets
 * the local time as "[hh:mm:ss] " in front. The log is off until switched on;
 * while it is off nothing is recorded. When the entries together grow past
 * the size limit, the oldest ones are dropped until the log is back to 90 %
 * of the limit. Use from the GUI thread only.
 */
class TRAVIK_EXPORT FilterLog : public QObject
{
    Q_OBJECT
public:
    enum ContentType {
        SeparatorLines = 1,
        CallerKindTwo = 2,
        RuleMatches = 4,
        CallerKindEight = 8,
        ActionSteps = 16,
    };

    ~FilterLog() override;

    // The log, created on first use once the application object exists and
    // deleted with it.
    static FilterLog *instance();

    bool isLogging() const;
    void setLogging(bool active);

    // Negative: no limit (-1); 0 to 1024: 1024; otherwise the size, in
    // UTF-16 code units over all entries.
    void setMaxLogSize(long size);
    long maxLogSize() const;

    void setContentTypeEnabled(ContentType contentType, bool enabled);
    bool isContentTypeEnabled(ContentType contentType) const;

    void add(const QString &logEntry, ContentType contentType);
    void addSeparator();
    void clear();
    QStringList logEntries() const;

    // Writes the log to the library's logging category at debug level.
    void dump();
    // Writes the entries as an HTML file. False when the file cannot be
    // written completely; an earlier file of that name is then left as it was.
    bool saveToFile(const QString &fileName) const;

    static QString recode(const QString &plain);

Q_SIGNALS:
    void logEntryAdded(const QString &logEntry);
    void logShrinked();
    void logStateChanged();

private:
    FilterLog();
    void enforceSizeLimit();

    class FilterLogPrivate;
    std::unique_ptr<FilterLogPrivate> const d;
};
}
