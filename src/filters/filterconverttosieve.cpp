#include "filters/filterconverttosieve.h"

#include "filters/filterconverttosieveresultdialog.h"
#include "filters/mailfilter.h"

#include "zvi18n/zvlocalizedstring.h"
#include "zvwidgets/zvinputdialog.h"

#include <QPointer>

using namespace Travik;

namespace
{
// A filter's Sieve text as comment lines. Inside a comment nothing may end
// the line early or be an octet a hash comment refuses (CR, NUL), so every
// control character but the tab becomes a blank and every line break starts
// a new comment line. Empty lines stay empty.
QString commentedOut(const QString &code)
{
    QString text = code;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines) {
        if (line.isEmpty()) {
            continue;
        }
        for (QChar &c : line) {
            if (c.unicode() < 0x20 && c != QLatin1Char('\t')) {
                c = QLatin1Char(' ');
            }
        }
        line.prepend(QLatin1String("# "));
    }
    return lines.join(QLatin1Char('\n'));
}

// Why a filter is not an active rule of the script; empty when it is one.
QString inactiveReason(const MailFilter &filter)
{
    if (!filter.isEnabled()) {
        return zvTr("This filter is disabled; it is kept here as a comment and does not run.");
    }
    if (!filter.applyOnInbound()) {
        return zvTr("This filter does not apply to incoming mail; it is kept here as a comment and does not run.");
    }
    return {};
}
}

class TRAVIK_NO_EXPORT FilterConvertToSieve::Private
{
public:
    QList<MailFilter *> filters;
};

FilterConvertToSieve::FilterConvertToSieve(const QList<MailFilter *> &filters)
    : d(std::make_unique<Private>())
{
    d->filters = filters;
}

FilterConvertToSieve::~FilterConvertToSieve() = default;

QString FilterConvertToSieve::script() const
{
    if (d->filters.isEmpty()) {
        return {};
    }
    QStringList required;
    QString code;
    for (const MailFilter *filter : std::as_const(d->filters)) {
        if (!filter) {
            continue;
        }
        const QString reason = inactiveReason(*filter);
        if (reason.isEmpty()) {
            filter->generateSieveScript(required, code);
        } else {
            // The extensions of a rule that is only a comment are not
            // required: a server without them must still take the script.
            QStringList unused;
            QString inactive;
            filter->generateSieveScript(unused, inactive);
            code += QLatin1String("\n# ") + reason + commentedOut(inactive);
        }
        code += QLatin1Char('\n');
    }
    QString script;
    for (const QString &extension : std::as_const(required)) {
        script += QStringLiteral("require \"%1\";\n").arg(extension);
    }
    return script + code;
}

void FilterConvertToSieve::convertAndShow()
{
    QPointer<FilterConvertToSieveResultDialog> dialog = new FilterConvertToSieveResultDialog;
    dialog->setScriptText(script());
    ZvDialogRunner::exec(dialog);
    delete dialog;
}
