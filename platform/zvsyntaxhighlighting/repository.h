#pragma once

#include "zvsyntaxhighlighting/zvsyntaxhighlighting_export.h"

#include <QColor>
#include <QString>

namespace ZvSyntaxHighlighting
{
// One language the highlighter knows. Only "Sieve" exists here; a default
// constructed definition is invalid and highlights nothing.
class ZVSYNTAXHIGHLIGHTING_EXPORT Definition
{
public:
    Definition() = default;
    bool isValid() const;
    QString name() const;

private:
    friend class Repository;
    explicit Definition(const QString &name);
    QString m_name;
};

// The colours of the text styles. A default constructed theme is invalid.
class ZVSYNTAXHIGHLIGHTING_EXPORT Theme
{
public:
    enum TextStyle {
        Normal = 0,
        Keyword,
        Attribute, // tagged arguments such as ":contains"
        String,
        DecVal, // numbers
        Comment,
    };

    Theme() = default;
    bool isValid() const;
    QString name() const;
    bool isDark() const;
    QColor textColor(TextStyle style) const;
    QColor backgroundColor() const;

private:
    friend class Repository;
    Theme(const QString &name, bool dark);
    QString m_name;
    bool m_dark = false;
};

// The definitions and themes on offer.
class ZVSYNTAXHIGHLIGHTING_EXPORT Repository
{
public:
    enum DefaultTheme {
        LightTheme,
        DarkTheme,
    };

    Repository() = default;

    Definition definitionForName(const QString &name) const;
    Theme defaultTheme(DefaultTheme type = LightTheme) const;
    Theme theme(const QString &name) const;
};
}
