/*
 * Reports Return and Enter together with the current text and, when trapping is on, stops the key
 * after its normal handling.
 */
#include "zvwidgets/zvlineedit.h"

#include <QKeyEvent>

ZvLineEdit::ZvLineEdit(QWidget *parent)
    : QLineEdit(parent)
{
}

ZvLineEdit::ZvLineEdit(const QString &text, QWidget *parent)
    : QLineEdit(text, parent)
{
}

ZvLineEdit::~ZvLineEdit() = default;

void ZvLineEdit::setTrapReturnKey(bool trap)
{
    m_trapReturnKey = trap;
}

bool ZvLineEdit::trapReturnKey() const
{
    return m_trapReturnKey;
}

void ZvLineEdit::keyPressEvent(QKeyEvent *event)
{
    const bool isReturn = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (isReturn) {
        // Sent before the base class acts, so it precedes returnPressed() and does not depend on a
        // validator accepting the text.
        Q_EMIT returnKeyPressed(text());
    }
    QLineEdit::keyPressEvent(event);
    if (isReturn && m_trapReturnKey) {
        // QLineEdit ignores Return so that it reaches the dialog; keep it here.
        event->accept();
    }
}
