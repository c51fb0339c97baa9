#pragma once

#include "zvsyntaxhighlighting/repository.h"
#include "zvsyntaxhighlighting/zvsyntaxhighlighting_export.h"

#include <QSyntaxHighlighter>

namespace ZvSyntaxHighlighting
{
// Colours a document after a definition with the colours of a theme. Without
// a valid definition or theme the text stays plain.
class ZVSYNTAXHIGHLIGHTING_EXPORT SyntaxHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT
public:
    explicit SyntaxHighlighter(QObject *parent = nullptr);
    explicit SyntaxHighlighter(QTextDocument *document);
    ~SyntaxHighlighter() override;

    void setDefinition(const Definition &definition);
    Definition definition() const;
    void setTheme(const Theme &theme);
    Theme theme() const;

protected:
    void highlightBlock(const QString &text) override;

private:
    Definition m_definition;
    Theme m_theme;
};
}
