#pragma once

#include "zvi18n/zvi18n_export.h"

// Translation calls.
//
// Every user-visible text goes through one of the four calls below, so that a
// message extraction tool finds them by name, e.g.
//   xgettext --keyword=zvTr:1 --keyword=zvTrc:1c,2 --keyword=zvTrp:1,2
//            --keyword=zvTrcp:1c,2,3
//
//   zvTr(text, args...)                         plain text
//   zvTrc(context, text, args...)               text with a translation context
//   zvTrp(singular, plural, n, args...)         plural form chosen by n
//   zvTrcp(context, singular, plural, n, ...)   both
//
// Arguments replace %1, %2, ... in order (QString::arg semantics, applied in
// one pass so that an argument containing "%2" is not substituted again). For
// the plural calls n is %1 and the further arguments start at %2.
//
// The translation domain is taken from TRANSLATION_DOMAIN where the calling
// code defines it. Catalogs are looked up through the application's installed
// QTranslator objects with the domain as Qt translation context; without one
// the source text is used.

#include <QString>
#include <QStringList>

#ifndef TRANSLATION_DOMAIN
#define TRANSLATION_DOMAIN nullptr
#endif

class ZVI18N_EXPORT ZvLocalizedString
{
public:
    ZvLocalizedString() = default;
    ZvLocalizedString(const char *domain, const char *context, const char *text, const char *plural = nullptr);

    // Adds the next argument (%1, %2, ... in order).
    ZvLocalizedString subst(const QString &value) const;
    ZvLocalizedString subst(qint64 value) const;
    // Sets the number that chooses the plural form; it is also the next argument.
    ZvLocalizedString subst(int value) const;
    ZvLocalizedString substNumber(qint64 n) const;

    bool isEmpty() const;
    QString toString() const;
    operator QString() const { return toString(); }

    // The source text in the current language, without arguments substituted.
    static QString translateRaw(const char *domain, const char *context, const char *text, const char *plural, qint64 n);

private:
    const char *m_domain = nullptr;
    const char *m_context = nullptr;
    const char *m_text = nullptr;
    const char *m_plural = nullptr;
    qint64 m_number = -1;
    bool m_hasNumber = false;
    QStringList m_args;
};

namespace ZvI18nPrivate
{
inline QString toArg(const QString &s) { return s; }
inline QString toArg(const char *s) { return QString::fromUtf8(s); }
inline QString toArg(QChar c) { return QString(c); }
template<typename T>
inline QString toArg(T value) requires std::is_arithmetic_v<T>
{
    return QString::number(value);
}
ZVI18N_EXPORT QString substitute(const QString &text, const QStringList &args);
}

template<typename... Args>
inline QString zvTrDomain(const char *domain, const char *context, const char *text, Args &&...args)
{
    return ZvI18nPrivate::substitute(ZvLocalizedString::translateRaw(domain, context, text, nullptr, -1),
                                     QStringList{ZvI18nPrivate::toArg(args)...});
}

template<typename... Args>
inline QString zvTrDomainPlural(const char *domain, const char *context, const char *singular, const char *plural, qint64 n, Args &&...args)
{
    return ZvI18nPrivate::substitute(ZvLocalizedString::translateRaw(domain, context, singular, plural, n),
                                     QStringList{QString::number(n), ZvI18nPrivate::toArg(args)...});
}

#define zvTr(text, ...) zvTrDomain(TRANSLATION_DOMAIN, nullptr, text __VA_OPT__(, ) __VA_ARGS__)
#define zvTrc(context, text, ...) zvTrDomain(TRANSLATION_DOMAIN, context, text __VA_OPT__(, ) __VA_ARGS__)
#define zvTrp(singular, plural, n, ...) zvTrDomainPlural(TRANSLATION_DOMAIN, nullptr, singular, plural, n __VA_OPT__(, ) __VA_ARGS__)
#define zvTrcp(context, singular, plural, n, ...) zvTrDomainPlural(TRANSLATION_DOMAIN, context, singular, plural, n __VA_OPT__(, ) __VA_ARGS__)
// A text marked for extraction but translated later, e.g. in a static table.
#define zvTrNoop(text) text
#define zvTrcNoop(context, text) text
