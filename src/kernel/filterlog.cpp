/*
 * Keeps log entries in memory with a running total of their lengths. add() ignores an entry while
 * logging is off or its type is masked out; otherwise it appends and announces the entry, then
 * calls enforceSizeLimit(), which removes entries from the front. setMaxLogSize() runs the same
 * trimming. Entries are taken as finished HTML: message text has to pass through recode() before
 * add(), as saveToFile() writes entries unescaped.
 */
#include "kernel/filterlog.h"
#include "kernel/filterlog_p.h"

#include "kernel/travik_debug.h"

#include <QSaveFile>
#include <QtCore/qapplicationstatic.h>
#include <QTime>

using namespace Qt::Literals::StringLiterals;

namespace
{
constexpr long DefaultMaxLogSize = 512 * 1024;
constexpr int AllContentTypes = Travik::FilterLog::SeparatorLines | Travik::FilterLog::CallerKindTwo
    | Travik::FilterLog::RuleMatches | Travik::FilterLog::CallerKindEight | Travik::FilterLog::ActionSteps;
}

namespace Travik
{
class TRAVIK_NO_EXPORT FilterLog::FilterLogPrivate
{
public:
    QStringList mLogEntries;
    qint64 mMaxLogSize = DefaultMaxLogSize;
    // Sum of the lengths of mLogEntries, time prefixes included. Whatever changes the list must
    // change this too, since trimming is decided by it.
    qint64 mCurrentLogSize = 0;
    int mAllowedTypes = AllContentTypes;
    bool mLogging = false;
};

FilterLog::FilterLog()
    : d(std::make_unique<FilterLogPrivate>())
{
}

FilterLog::~FilterLog() = default;

namespace
{
// The process-wide log; it ends with the application.
struct FilterLogHolder {
    // A pointer because FilterLog's constructor is private: the holder starts empty and
    // instance(), a member, fills it.
    std::unique_ptr<FilterLog> log;
};
Q_APPLICATION_STATIC(FilterLogHolder, s_filterLog)
}

FilterLog *FilterLog::instance()
{
    std::unique_ptr<FilterLog> &log = s_filterLog->log;
    if (!log) {
        log.reset(new FilterLog);
    }
    return log.get();
}

void resetFilterLogForTests()
{
    FilterLog *log = FilterLog::instance();
    const QSignalBlocker blocker(log);
    log->setLogging(false);
    // Emptied before the limit is set, so that setMaxLogSize() finds nothing to trim.
    log->clear();
    log->setMaxLogSize(DefaultMaxLogSize);
    for (const FilterLog::ContentType type :
         {FilterLog::SeparatorLines, FilterLog::CallerKindTwo, FilterLog::RuleMatches, FilterLog::CallerKindEight, FilterLog::ActionSteps}) {
        log->setContentTypeEnabled(type, true);
    }
}

bool FilterLog::isLogging() const
{
    return d->mLogging;
}

void FilterLog::setLogging(bool active)
{
    d->mLogging = active;
    Q_EMIT logStateChanged();
}

void FilterLog::setMaxLogSize(long size)
{
    if (size < 0) {
        size = -1;
    } else if (size < 1024) {
        // Below this the log would be trimmed after nearly every entry.
        size = 1024;
    }
    d->mMaxLogSize = size;
    Q_EMIT logStateChanged();
    enforceSizeLimit();
}

long FilterLog::maxLogSize() const
{
    return long(d->mMaxLogSize);
}

void FilterLog::setContentTypeEnabled(ContentType contentType, bool enabled)
{
    if (enabled) {
        d->mAllowedTypes |= contentType;
    } else {
        // Clears just this type's bit: with all types allowed (31), disabling RuleMatches (4)
        // leaves 27.
        d->mAllowedTypes &= ~contentType;
    }
    Q_EMIT logStateChanged();
}

bool FilterLog::isContentTypeEnabled(ContentType contentType) const
{
    return d->mAllowedTypes & contentType;
}

void FilterLog::add(const QString &logEntry, ContentType contentType)
{
    if (!d->mLogging || !(d->mAllowedTypes & contentType)) {
        return;
    }
    QString entry = logEntry;
    // Relies on the enum's values: SeparatorLines (1) is the one type below CallerKindTwo (2) and
    // so gets no time.
    if (contentType >= CallerKindTwo) {
        entry = u'[' + QTime::currentTime().toString(Qt::TextDate) + u"] "_s + logEntry;
    }
    d->mLogEntries.append(entry);
    Q_EMIT logEntryAdded(entry);
    d->mCurrentLogSize += entry.length();
    // An entry longer than the limit is itself dropped here, after the older ones, though
    // listeners have already received it.
    enforceSizeLimit();
}

void FilterLog::addSeparator()
{
    add(u"------------------------------"_s, SeparatorLines);
}

void FilterLog::clear()
{
    d->mLogEntries.clear();
    d->mCurrentLogSize = 0;
}

QStringList FilterLog::logEntries() const
{
    return d->mLogEntries;
}

void FilterLog::enforceSizeLimit()
{
    if (d->mMaxLogSize < 0 || d->mCurrentLogSize <= d->mMaxLogSize) {
        return;
    }
    qCDebug(TRAVIK_LOG) << "Filter log: memory limit reached, starting to discard old items, size =" << d->mCurrentLogSize;
    // Goes a tenth below the limit so that not every further entry trims again. With a limit of
    // 1024 the loop stops at 921 or less: ten entries of 103 make 1030, and dropping two gives
    // 927, then 824.
    while (double(d->mCurrentLogSize) > d->mMaxLogSize * 0.9) {
        if (d->mLogEntries.isEmpty()) {
            qCDebug(TRAVIK_LOG) << "Filter log: size reduction disaster!";
            // Nothing is left to remove though the count is still high: clear() zeroes the count,
            // which ends the loop.
            clear();
        } else {
            d->mCurrentLogSize -= d->mLogEntries.constFirst().length();
            d->mLogEntries.removeFirst();
            qCDebug(TRAVIK_LOG) << "Filter log: new size =" << d->mCurrentLogSize;
        }
    }
    Q_EMIT logShrinked();
}

void FilterLog::dump()
{
    qCDebug(TRAVIK_LOG) << "----- starting filter log -----";
    for (const QString &entry : std::as_const(d->mLogEntries)) {
        qCDebug(TRAVIK_LOG) << entry;
    }
    qCDebug(TRAVIK_LOG) << "------ end of filter log ------";
}

bool FilterLog::saveToFile(const QString &fileName) const
{
    QByteArray html = "<html>\n<body>\n<meta http-equiv=\"content-type\" content=\"text/html; charset=UTF-8\">\n";
    for (const QString &entry : std::as_const(d->mLogEntries)) {
        html += "<p>" + entry.toUtf8() + "</p>\n";
    }
    html += "</body>\n</html>\n";

    // Written through a temporary file, unbuffered so that a short write is
    // seen: a failed save reports false and leaves an earlier file intact.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        return false;
    }
    // write() returns -1 on an error, so this comparison catches that as well as a short count.
    if (file.write(html) != html.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

QString FilterLog::recode(const QString &plain)
{
    return plain.toHtmlEscaped();
}
}
