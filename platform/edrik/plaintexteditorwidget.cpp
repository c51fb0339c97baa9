/*
 * Wraps a QPlainTextEdit in a plain widget that passes text, read-only state and change signals
 * through to it. The text lives only in the inner editor, so changes made through editor() and
 * through the wrapper act on the same content.
 */
#include "edrik/plaintexteditorwidget.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace Edrik
{
PlainTextEditorWidget::PlainTextEditorWidget(QWidget *parent)
    : QWidget(parent)
    , m_editor(new QPlainTextEdit(this))
{
    auto *layout = new QVBoxLayout(this);
    // Empty margins let the editor fill the widget, so it lines up like a bare editor in the
    // surrounding layout.
    layout->setContentsMargins({});
    layout->addWidget(m_editor);
    m_editor->setObjectName(QStringLiteral("plaintexteditor"));
    // The editor takes the focus meant for the widget, so that a buddy label
    // or setFocus() lands where the user types.
    setFocusProxy(m_editor);
    // Also fires for setPlainText() and clear(), not just for typing.
    connect(m_editor, &QPlainTextEdit::textChanged, this, &PlainTextEditorWidget::textChanged);
}

PlainTextEditorWidget::~PlainTextEditorWidget() = default;

QPlainTextEdit *PlainTextEditorWidget::editor() const
{
    return m_editor;
}

QString PlainTextEditorWidget::toPlainText() const
{
    return m_editor->toPlainText();
}

void PlainTextEditorWidget::setPlainText(const QString &text)
{
    m_editor->setPlainText(text);
}

void PlainTextEditorWidget::clear()
{
    m_editor->clear();
}

bool PlainTextEditorWidget::isReadOnly() const
{
    return m_editor->isReadOnly();
}

void PlainTextEditorWidget::setReadOnly(bool readOnly)
{
    m_editor->setReadOnly(readOnly);
}
}
