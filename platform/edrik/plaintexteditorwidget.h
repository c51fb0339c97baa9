#pragma once

#include "edrik/edrik_export.h"

#include <QWidget>

class QPlainTextEdit;

namespace Edrik
{
// A multi-line plain-text editor as one widget. The editor itself is reachable
// through editor() for what this wrapper does not forward (cursor, fonts).
class EDRIK_EXPORT PlainTextEditorWidget : public QWidget
{
    Q_OBJECT
public:
    explicit PlainTextEditorWidget(QWidget *parent = nullptr);
    ~PlainTextEditorWidget() override;

    QPlainTextEdit *editor() const;

    QString toPlainText() const;
    void setPlainText(const QString &text);
    void clear();
    bool isReadOnly() const;
    void setReadOnly(bool readOnly);

Q_SIGNALS:
    void textChanged();

private:
    QPlainTextEdit *m_editor;
};
}
