/*
 * Keeps a tag list and the text of a line edit in step, in both directions. Typing rebuilds the
 * list from the text, while setSelection() rewrites the text from the list; either way
 * selectionChanged() is emitted with the new list.
 */
#include "ombrelwidgets/tagwidget.h"

#include <QHBoxLayout>
#include <QLineEdit>

namespace Ombrel
{
TagWidget::TagWidget(QWidget *parent)
    : QWidget(parent)
    , m_lineEdit(new QLineEdit(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_lineEdit);
    m_lineEdit->setObjectName(QStringLiteral("tagwidgetlineedit"));
    setFocusProxy(m_lineEdit);
    // textEdited fires for user input only, so the setText() in updateText() does not come back
    // here to be parsed. Typing "work, , home" gives the tags "work" and "home", built from the
    // names alone; the typed text is left untouched.
    connect(m_lineEdit, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_tags.clear();
        const QStringList names = text.split(QLatin1Char(','));
        for (const QString &name : names) {
            if (!name.trimmed().isEmpty()) {
                m_tags.append(Tag(name.trimmed()));
            }
        }
        Q_EMIT selectionChanged(m_tags);
    });
}

TagWidget::~TagWidget() = default;

void TagWidget::setSelection(const Tag::List &tags)
{
    m_tags = tags;
    updateText();
    Q_EMIT selectionChanged(m_tags);
}

Tag::List TagWidget::selection() const
{
    return m_tags;
}

void TagWidget::clearTags()
{
    setSelection({});
}

QLineEdit *TagWidget::lineEdit() const
{
    return m_lineEdit;
}

void TagWidget::updateText()
{
    QStringList names;
    for (const Tag &tag : std::as_const(m_tags)) {
        names.append(tag.name());
    }
    m_lineEdit->setText(names.join(QLatin1String(", ")));
}
}
