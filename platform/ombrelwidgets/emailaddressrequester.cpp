/*
 * Wraps one line edit in a widget and passes its text through unparsed and unchecked. The line
 * edit holds the only copy of the text, so a change made through lineEdit() shows in text() as
 * well.
 */
#include "ombrelwidgets/emailaddressrequester.h"

#include <QHBoxLayout>
#include <QLineEdit>

using namespace Ombrel;

EmailAddressRequester::EmailAddressRequester(QWidget *parent)
    : QWidget(parent)
    , m_lineEdit(new QLineEdit(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins({});
    m_lineEdit->setObjectName(QStringLiteral("addresslineedit"));
    m_lineEdit->setClearButtonEnabled(true);
    layout->addWidget(m_lineEdit);
    // Focus given to this widget goes to the line edit.
    setFocusProxy(m_lineEdit);
    // Fires for setText() and clear() too, not just for typing.
    connect(m_lineEdit, &QLineEdit::textChanged, this, &EmailAddressRequester::textChanged);
}

EmailAddressRequester::~EmailAddressRequester() = default;

QString EmailAddressRequester::text() const
{
    return m_lineEdit->text();
}

void EmailAddressRequester::setText(const QString &text)
{
    m_lineEdit->setText(text);
}

void EmailAddressRequester::clear()
{
    m_lineEdit->clear();
}

QLineEdit *EmailAddressRequester::lineEdit() const
{
    return m_lineEdit;
}
