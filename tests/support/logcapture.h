#pragma once

#include <QList>
#include <QLoggingCategory>
#include <QString>

// Records the library's log lines ("org.zarvo.pim.travik", debug lines
// included), or those of another category ("default" for plain qWarning()
// and the like), while it lives; every message still reaches the previous
// handler. One capture at a time.
//
//   LogCapture log;
//   ... code that logs ...
//   QCOMPARE(log.count(QtWarningMsg, u"text"_s), 1);
class LogCapture
{
public:
    struct Line {
        QtMsgType type;
        QString text;
    };

    explicit LogCapture(const char *category = "org.zarvo.pim.travik")
        : m_category(category)
    {
        current() = this;
        QLoggingCategory::setFilterRules(QStringLiteral("org.zarvo.pim.travik.debug=true"));
        m_previous = qInstallMessageHandler(&LogCapture::handler);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        QLoggingCategory::setFilterRules(QString());
        current() = nullptr;
    }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    const QList<Line> &lines() const
    {
        return m_lines;
    }
    // Lines of that type whose text is exactly `text`.
    int count(QtMsgType type, const QString &text) const
    {
        int n = 0;
        for (const Line &line : m_lines) {
            n += line.type == type && line.text == text;
        }
        return n;
    }
    // Lines of that type whose text contains `part`.
    int countContaining(QtMsgType type, const QString &part) const
    {
        int n = 0;
        for (const Line &line : m_lines) {
            n += line.type == type && line.text.contains(part);
        }
        return n;
    }
    void clear()
    {
        m_lines.clear();
    }

private:
    static LogCapture *&current()
    {
        static LogCapture *capture = nullptr;
        return capture;
    }
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        LogCapture *capture = current();
        if (capture && context.category && qstrcmp(context.category, capture->m_category) == 0) {
            capture->m_lines.append({type, text});
        }
        if (capture && capture->m_previous) {
            capture->m_previous(type, context, text);
        }
    }

    const char *const m_category;
    QList<Line> m_lines;
    QtMessageHandler m_previous = nullptr;
};
