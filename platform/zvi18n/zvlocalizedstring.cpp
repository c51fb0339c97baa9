/*
 * Collects a message's source text, arguments and plural number, then turns them into the final
 * string. Each subst call returns an extended copy, so calls are chained and their order decides
 * which placeholder an argument fills. toString() translates first and substitutes afterwards, so
 * the lookup uses the text with %1 still in it.
 */
#include "zvi18n/zvlocalizedstring.h"

#include <QCoreApplication>

// Only the pointers are kept, so the strings must outlive this object and its copies.
ZvLocalizedString::ZvLocalizedString(const char *domain, const char *context, const char *text, const char *plural)
    : m_domain(domain)
    , m_context(context)
    , m_text(text)
    , m_plural(plural)
{
}

ZvLocalizedString ZvLocalizedString::subst(const QString &value) const
{
    ZvLocalizedString copy(*this);
    copy.m_args.append(value);
    return copy;
}

ZvLocalizedString ZvLocalizedString::subst(qint64 value) const
{
    return subst(QString::number(value));
}

ZvLocalizedString ZvLocalizedString::subst(int value) const
{
    ZvLocalizedString copy = subst(QString::number(value));
    // The first int picks the plural form: after subst(3).subst(5) the number is 3, and 5 is just
    // %2. substNumber() replaces the number regardless.
    if (!copy.m_hasNumber) {
        copy.m_hasNumber = true;
        copy.m_number = value;
    }
    return copy;
}

ZvLocalizedString ZvLocalizedString::substNumber(qint64 n) const
{
    ZvLocalizedString copy = subst(QString::number(n));
    copy.m_hasNumber = true;
    copy.m_number = n;
    return copy;
}

bool ZvLocalizedString::isEmpty() const
{
    return !m_text || !*m_text;
}

QString ZvLocalizedString::toString() const
{
    if (isEmpty()) {
        return {};
    }
    return ZvI18nPrivate::substitute(translateRaw(m_domain, m_context, m_text, m_plural, m_hasNumber ? m_number : -1), m_args);
}

QString ZvLocalizedString::translateRaw(const char *domain, const char *context, const char *text, const char *plural, qint64 n)
{
    if (!text) {
        return {};
    }
    // -1 also stands for no number set, so it takes the singular; 0 takes the plural.
    const bool usePlural = plural && n != 1 && n != -1;
    const char *source = usePlural ? plural : text;
    if (QCoreApplication::instance()) {
        // Installed translators are keyed by domain; the context disambiguates.
        const QString translated = QCoreApplication::translate(domain ? domain : "", source, context);
        if (!translated.isEmpty()) {
            return translated;
        }
    }
    return QString::fromUtf8(source);
}

QString ZvI18nPrivate::substitute(const QString &text, const QStringList &args)
{
    if (args.isEmpty()) {
        return text;
    }
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('%') && i + 1 < text.size() && text.at(i + 1).isDigit()) {
            qsizetype j = i + 1;
            int number = 0;
            while (j < text.size() && text.at(j).isDigit() && number < 100) {
                number = number * 10 + text.at(j).digitValue();
                ++j;
            }
            // With two arguments %2 is replaced, while %12 reads as 12 and stays in the text.
            if (number >= 1 && number <= args.size()) {
                result += args.at(number - 1);
                // Resumes after the last digit, since the loop itself adds one to i.
                i = j - 1;
                continue;
            }
        }
        result += c;
    }
    return result;
}
